#pragma once

#include <QString>
#include <QStringList>

#include <memory>

#include "programfolder.h"

class QWidget;
class RecentFiles;
class SettingsStore;
class UserDialogs;

// The file dialogs of the file commands and what the program remembers of the user's files:
// the folders the dialogs start in and the libraries last used. Where libraries and MIB files
// were last chosen is remembered between runs (the values "oidpath" and "mibpath" of the
// program's key), as are the recent libraries; the folder of the last partial selection for the
// run only. The network monitor's install folder is read from the monitor's key. Every folder
// ends in a separator.
class FileChooser final {
public:
  // Reads the stored folders: without the program's own key both start at the program folder.
  // settings and dialogs must outlive the chooser; dialogs open over `owner`.
  FileChooser(const ProgramFolder &program, SettingsStore &settings, UserDialogs &dialogs, QWidget *owner);
  ~FileChooser();
  Q_DISABLE_COPY_MOVE(FileChooser)

  // The libraries last opened or saved, newest first.
  const RecentFiles &recentFiles() const { return *m_recentFiles; }
  // Puts a library file first on the list of recent files.
  void addRecentFile(const QString &path);
  // Takes a file off the list of recent files (one that is gone).
  void forgetRecentFile(const QString &path);

  // Empty when the monitor is not installed.
  const QString &monitorFolder() const { return m_monitorFolder; }
  const QString &mibFolder() const { return m_mibFolder; }
  const QString &libraryFolder() const { return m_libraryFolder; }
  const QString &partialFolder() const { return m_partialFolder; }

  // The library file the user chooses to open (its folder is remembered), or an empty text.
  QString libraryToOpen();
  // The library file the user chooses to save to, ".vqlib" added to a name typed without an
  // extension, or an empty text. Nothing is remembered: the save may still fail.
  QString libraryToSave(const QString &caption, const QString &folder, const QString &prefill);
  // Remembers the folder of a library saved under a new name.
  void useLibraryFile(const QString &path);
  // Remembers, for this run, the folder of a partial selection saved.
  void usePartialFile(const QString &path);
  // The MIB files the user chooses to import (their folder is remembered), or none.
  QStringList mibFilesToImport();
  // Remembers the folder of MIB files chosen otherwise (dropped on the window).
  void useMibFiles(const QStringList &files);

  // Creates the program's key with the folders the dialogs start in, unless it exists: once it
  // exists they are read from it (done before anything else is stored under it).
  void keepStartFolders();

private:
  void storeFolder(const QString &valueName, const QString &folder);

  SettingsStore &m_settings;
  UserDialogs &m_dialogs;
  QWidget *m_owner;
  std::unique_ptr<RecentFiles> m_recentFiles;
  QString m_monitorFolder;
  QString m_mibFolder;
  QString m_libraryFolder;
  QString m_partialFolder;
};

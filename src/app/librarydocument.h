#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "programfolder.h"

class LibraryHistory;
class OidEntry;
class OidLibrary;
class QWidget;
class RecentFiles;
class SettingsStore;
class UserDialogs;

// The library being edited and its file: the entries, the file name, whether they changed since
// they were last saved, the history of the changes for undo and redo, the folders and files the
// program remembers between runs (where MIB files and libraries were last chosen, the libraries
// last used, and the network monitor's install folder), and the file commands with their
// dialogs. Errors are shown in the standard error box; what the window shows of the
// document follows the signals.
class LibraryDocument final : public QObject {
  Q_OBJECT

public:
  // Reads the stored folders: without the program's own key both start at the program folder.
  // settings and dialogs must outlive the document; dialogs open over `owner`.
  LibraryDocument(const ProgramFolder &program, SettingsStore &settings, UserDialogs &dialogs,
                  QWidget *owner);
  ~LibraryDocument() override;
  Q_DISABLE_COPY_MOVE(LibraryDocument)

  OidLibrary &library() { return *m_library; }
  const OidLibrary &library() const { return *m_library; }
  const QString &fileName() const { return m_fileName; }
  // Whether the library changed since it was last saved or opened. Undo and redo keep it true to
  // the library: back in the saved state it is false again.
  bool isChanged() const { return m_changed; }
  // Unchanged marks the present state as the saved one.
  void setChanged(bool changed);
  // The undo and redo history of the library; new or opened documents start it afresh.
  LibraryHistory &history() { return *m_history; }
  // The libraries last opened or saved, newest first.
  const RecentFiles &recentFiles() const { return *m_recentFiles; }
  // Puts a library file first on the list of recent files (done by the saves themselves).
  void addRecentFile(const QString &path);
  // Takes a file off the list of recent files (one that is gone).
  void forgetRecentFile(const QString &path);

  // Stored folders, each ending in a separator. The monitor's folder is empty when the monitor
  // is not installed.
  const QString &monitorFolder() const { return m_monitorFolder; }
  const QString &mibFolder() const { return m_mibFolder; }
  const QString &libraryFolder() const { return m_libraryFolder; }
  const QString &partialFolder() const { return m_partialFolder; }

  // "Your latest changes have not been saved yet." with `secondLine`: Yes saves, No drops the
  // changes. True when the command may go on.
  bool askToSave(const QString &secondLine);
  // An empty library without a file name.
  void reset();
  // The library file the user chooses to open (the folder is remembered), or an empty text.
  QString chooseFileToOpen();
  // Reads the file at `path` into the emptied library. False after an error or for a file that
  // is not a library, both shown to the user; the library then holds whatever was read. On
  // success the file becomes the document's, unchanged.
  bool open(const QString &path);
  // Called before the library is saved under a new name, so edits pending in the window count.
  void setBeforeSaveAs(std::function<void()> hook) { m_beforeSaveAs = std::move(hook); }
  // Writes the library to its file, or asks for one (saveAs) when it has none. A save that
  // fails changes neither the file name nor the stored folders.
  bool save();
  bool saveAs();
  // Writes a copy into the monitor's library folder under the file's own name; a library
  // without a file is saved there under a name the user chooses, which becomes its file.
  void saveForMonitor();
  // Writes the entries with their lookup tables to a file the user chooses.
  bool savePartial(const std::vector<OidEntry *> &entries);
  // The MIB files the user chooses to import (their folder is remembered), or none.
  QStringList chooseMibFiles();
  // Remembers the folder of MIB files chosen otherwise (dropped on the window), as
  // chooseMibFiles does.
  void useMibFiles(const QStringList &files);

Q_SIGNALS:
  void fileNameChanged();
  void statusText(const QString &text);
  // isChanged() turned to `changed`.
  void changedStateChanged(bool changed);

private:
  QString chooseFileToSave(const QString &caption, const QString &folder, const QString &prefill);
  bool write(OidLibrary &library, const QString &path);
  void storeFolder(const QString &valueName, const QString &folder);
  void followHistory();

  SettingsStore &m_settings;
  UserDialogs &m_dialogs;
  QWidget *m_owner;
  std::function<void()> m_beforeSaveAs;
  std::unique_ptr<OidLibrary> m_library;
  std::unique_ptr<OidLibrary> m_partialLibrary;
  std::unique_ptr<LibraryHistory> m_history;
  std::unique_ptr<RecentFiles> m_recentFiles;
  QString m_fileName;
  bool m_changed = false;
  QString m_monitorFolder;
  QString m_mibFolder;
  QString m_libraryFolder;
  QString m_partialFolder;
};

// A stored folder as the program uses it: the text unchanged, with a separator appended unless
// it ends in one (so an empty text becomes the root folder).
QString withTrailingSeparator(const QString &folder);

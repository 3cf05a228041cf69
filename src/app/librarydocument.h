#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "programfolder.h"

class OidEntry;
class OidLibrary;
class QWidget;
class SettingsStore;
class UserDialogs;

// The library being edited and its file: the entries, the file name, whether they changed since
// they were last saved, the folders the program remembers between runs (where MIB files and
// libraries were last chosen, and the network monitor's install folder), and the file commands
// with their dialogs. Errors are shown in the standard error box; what the window shows of the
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
  bool isChanged() const { return m_changed; }
  void setChanged(bool changed) { m_changed = changed; }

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

Q_SIGNALS:
  void fileNameChanged();
  void statusText(const QString &text);

private:
  QString chooseFileToSave(const QString &caption, const QString &folder, const QString &prefill);
  bool write(OidLibrary &library, const QString &path);
  void storeFolder(const QString &valueName, const QString &folder);

  SettingsStore &m_settings;
  UserDialogs &m_dialogs;
  QWidget *m_owner;
  std::function<void()> m_beforeSaveAs;
  std::unique_ptr<OidLibrary> m_library;
  std::unique_ptr<OidLibrary> m_partialLibrary;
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

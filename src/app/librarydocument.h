#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class FileChooser;
class LibraryHistory;
class OidEntry;
class OidLibrary;
class QWidget;
class UserDialogs;

// The library being edited and its file: the entries, the file name, whether they changed since
// they were last saved, the history of the changes for undo and redo, and the file commands.
// File names come from a FileChooser, which also remembers the folders and the recent files.
// Errors are shown in the standard error box; what the window shows of the document follows
// the signals.
class LibraryDocument final : public QObject {
  Q_OBJECT

public:
  // files and dialogs must outlive the document; dialogs open over `owner`.
  LibraryDocument(FileChooser &files, UserDialogs &dialogs, QWidget *owner);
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

  // Removes the entries whose name is `name` (wholeName) or starts with it (an agent's or a
  // group's "agent|group|") and that `shown` accepts (all when it is empty: a filter hides the
  // others) as one undo step, "Delete OID", and marks the library changed. Undo selects the
  // first of them again. Returns how many went.
  int deleteEntries(const QString &name, bool wholeName,
                    const std::function<bool(const OidEntry &)> &shown = {});

  // "Your latest changes have not been saved yet." with `secondLine`: Yes saves, No goes on
  // without saving (the library stays changed until the command replaces it). True when the
  // command may go on.
  bool askToSave(const QString &secondLine);
  // An empty library without a file name.
  void reset();
  // Reads the file at `path` into the emptied library. False after an error or for a file that
  // is not a library, both shown to the user; the library then holds whatever was read. On
  // success the file becomes the document's, unchanged.
  bool open(const QString &path);
  // Writes the library to its file, or asks for one (saveAs) when it has none. A save that
  // fails changes neither the file name nor the stored folders. A saved file goes first on the
  // list of recent files. Save As offers the present file name and asks before it replaces an
  // existing file.
  bool save();
  bool saveAs();
  // Writes a copy into the monitor's library folder under the file's own name; a library
  // without a file is saved there under a name the user chooses, which becomes its file.
  void saveForMonitor();
  // Writes the entries with their lookup tables to a file the user chooses.
  bool savePartial(const std::vector<OidEntry *> &entries);

Q_SIGNALS:
  void fileNameChanged();
  void statusText(const QString &text);
  // isChanged() turned to `changed`.
  void changedStateChanged(bool changed);
  // The library is about to be saved under a new name (Save As, Save for the monitor): edits
  // pending in the window are to count. Handled before the file dialog opens.
  void aboutToSaveAs();
  // Save or Save As has written the library (`saved`) or failed; "Saving..." is over.
  void saveEnded(bool saved);

private:
  bool write(OidLibrary &library, const QString &path);
  QString fileToSaveAs();
  void followHistory();

  FileChooser &m_files;
  UserDialogs &m_dialogs;
  QWidget *m_owner;
  std::unique_ptr<OidLibrary> m_library;
  std::unique_ptr<OidLibrary> m_partialLibrary;
  std::unique_ptr<LibraryHistory> m_history;
  QString m_fileName;
  bool m_changed = false;
};

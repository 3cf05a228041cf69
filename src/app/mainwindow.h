#pragma once

#include <QMainWindow>
#include <QPersistentModelIndex>
#include <QString>

#include <functional>
#include <memory>

#include "programfolder.h"

class EntryEditor;
class ImportProgress;
class LibraryTreeView;
class MibImportCommand;
class PartialSelectionBox;
class QAction;
class QLabel;
class SettingsStore;
class OidEntry;
class OidLibrary;
class ImportProgressWindow;
class ImportLogWindow;
class SearchDialog;
class UserDialogs;

// The main window: menus, the tree of the library's entries on the left, the entry editor on
// the right, the partial-selection box under the tree and a status bar. It keeps the document's
// state (the library, its file name, the changed flags, the shown entry) and wires the commands
// to the tree, the editor panel and the dialogs, which are classes of their own. Every question
// and file dialog goes through the UserDialogs it is given; settings through the SettingsStore.
class MainWindow final : public QMainWindow {
  Q_OBJECT

public:
  // What the editor panel shows: an entry of the library, a new entry that does not exist yet,
  // or nothing (disabled).
  enum class EditorMode { Entry, NewEntry, Empty };

  // Builds the window and runs initialize: reads the stored folders and opens commandLineFile
  // when it is not empty. settings and dialogs must outlive the window.
  MainWindow(ProgramFolder program, SettingsStore &settings, UserDialogs &dialogs, QString commandLineFile,
         QWidget *parent = nullptr);
  ~MainWindow() override;
  Q_DISABLE_COPY_MOVE(MainWindow)

  // The program's title and version, and the caption prefix.
  const QString &aboutText() const { return m_aboutText; }
  const QString &captionPrefix() const { return m_captionPrefix; }

  // Document state, read by tests and by the commands of later features.
  OidLibrary &library() { return *m_library; }
  const QString &fileName() const { return m_fileName; }
  bool libraryChanged() const { return m_libraryChanged; }
  void setLibraryChanged(bool changed) { m_libraryChanged = changed; }
  bool entryChanged() const { return m_entryChanged; }
  OidEntry *current() const { return m_current; }
  EditorMode editorMode() const { return m_mode; }
  bool partialActive() const { return m_partialActive; }
  const QString &monitorFolder() const { return m_monitorFolder; }
  const QString &mibFolder() const { return m_mibFolder; }
  const QString &libraryFolder() const { return m_libraryFolder; }
  const QString &partialFolder() const { return m_partialFolder; }
  QString statusText() const;

  LibraryTreeView *tree() const { return m_tree; }
  EntryEditor *editor() const { return m_editor; }
  PartialSelectionBox *partialSelectionBox() const { return m_partialBox; }

  // The import's progress window, once it exists; nullptr before.
  void setProgressWindow(ImportProgress *progress) { m_progress = progress; }

  // The windows of the import and the search, made hidden once the window is built.
  ImportProgressWindow *progressWindow() const { return m_progressWindow; }
  ImportLogWindow *logWindow() const { return m_logWindow; }
  SearchDialog *searchDialog() const { return m_searchDialog; }
  MibImportCommand &importCommand() { return *m_import; }
  bool importRunning() const { return m_importRunning; }
  // The node at which the last search stopped; invalid for none (also after every rebuild).
  QModelIndex searchPosition() const { return m_searchPosition; }

  void initialize();
  void releaseDocument();

  // Tree and editor panel.
  void rebuildTree();
  void showEntry(EditorMode mode, OidEntry *entry = nullptr);
  void storeEntry(OidEntry *target);
  void markEntryChanged();
  void showLookup();
  void selectCurrentNode();
  bool confirmSelectionChange(const QModelIndex &from, const QModelIndex &to);
  void showSelectedNode(const QModelIndex &node);
  void checkNodeClicked(const QModelIndex &node, bool checked);
  void applyChanges();
  void cancelChanges();
  void addEntry();
  void deleteSelected();
  void updateActions();

  // File commands.
  bool askToSaveBeforeProceeding();
  bool askToSaveBeforeExit();
  void newLibrary();
  void openLibrary();
  void openLibraryFile(const QString &path);
  void saveLibrary();
  void saveLibraryAs();
  void saveForMonitor();

  // Partial selection.
  void startPartialSelection();
  void checkAll();
  void checkNone();
  void cancelPartialSelection();
  void savePartialSelection();
  void setSubtreeCheck(const QModelIndex &node, bool checked);
  void updateCounter();

  // Import.
  void importMibFiles();
  void showImportLog();
  void editMibFolders();

  // Search and replace.
  void find();
  void findNext();
  void findPrevious();
  void replace();
  void searchStep(bool forward);
  bool nodeMatches(const QModelIndex &node) const;
  void replaceInEntries();

  void exitProgram();
  void showHelp();
  void showAbout();

  void setStatusText(const QString &text);

protected:
  void closeEvent(QCloseEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void buildWidgets();
  void buildActions();
  void createWindows();
  QAction *makeAction(const char *objectName, const QString &text, void (MainWindow::*handler)());
  void setCaption();
  void scheduleUpdate();
  bool askToSave(const QString &secondLine);
  // Runs a command step and shows an error it raises in the standard error box; false then.
  bool guarded(const std::function<void()> &step);
  void writeLibrary(OidLibrary &library, const QString &path);
  // Stores a folder under the program's own key.
  void storeFolder(const QString &valueName, const QString &folder);
  bool libraryHolds(const OidEntry *entry) const;
  QString libraryFilter() const;

  ProgramFolder m_program;
  SettingsStore &m_settings;
  UserDialogs &m_dialogs;
  QString m_commandLineFile;
  ImportProgress *m_progress = nullptr;
  ImportProgressWindow *m_progressWindow = nullptr;
  ImportLogWindow *m_logWindow = nullptr;
  SearchDialog *m_searchDialog = nullptr;
  std::unique_ptr<MibImportCommand> m_import;
  bool m_importRunning = false;
  QPersistentModelIndex m_searchPosition;

  QString m_aboutText;
  QString m_captionPrefix;
  std::unique_ptr<OidLibrary> m_library;
  std::unique_ptr<OidLibrary> m_partialLibrary;
  QString m_fileName;
  bool m_libraryChanged = false;
  bool m_entryChanged = false;
  OidEntry *m_current = nullptr;
  EditorMode m_mode = EditorMode::Empty;
  bool m_partialActive = false;
  QString m_partialFolder;
  QString m_monitorFolder;
  QString m_mibFolder;
  QString m_libraryFolder;

  LibraryTreeView *m_tree = nullptr;
  EntryEditor *m_editor = nullptr;
  PartialSelectionBox *m_partialBox = nullptr;
  QLabel *m_status = nullptr;
  bool m_updateScheduled = false;

  struct Actions {
    QAction *newFile, *open, *save, *saveAs, *saveToVolq, *partialPrepare, *menuSavePartial, *importMib,
        *showLog, *exit, *add, *remove, *find, *findNext, *findPrevious, *replace, *help, *about, *apply,
        *cancel, *partialAll, *partialNone, *partialCancel, *partialSave;
  } m_actions{};
};

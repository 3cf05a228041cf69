#pragma once

#include <QMainWindow>
#include <QMessageBox>
#include <QString>

#include <memory>

#include "programfolder.h"
#include "treebuilder.h"

class EntryEditor;
class EntryFilter;
class FileDropHandler;
class FilterBox;
class ImportLogWindow;
class ImportProgress;
class ImportProgressWindow;
class LibraryDocument;
class LibraryTreeView;
class MibImportCommand;
class OidEntry;
class PartialSelectionBox;
class QAction;
class QLabel;
class SearchDialog;
class SettingsStore;
class TreeSearch;
class UserDialogs;
class WindowCommands;

// The main window: menus, the filter box over the tree of the library's entries on the left, the
// entry editor on the right (the two in a splitter), the partial-selection box under the tree
// and a status bar. The document (library, file name, changed state, undo history, stored
// folders, recent files) is a LibraryDocument; search, filter, import, the editor panel, the
// place in the tree, dropped files and the dialogs are classes of their own. The window keeps
// what the panel shows and wires the commands to them. Every question and file dialog goes
// through the UserDialogs it is given; settings through the SettingsStore.
class MainWindow final : public QMainWindow {
  Q_OBJECT

public:
  // What the editor panel shows: an entry of the library, a new entry that does not exist yet,
  // or nothing (disabled).
  enum class EditorMode { Entry, NewEntry, Empty };
  using TreePlacement = TreeBuilder::Placement;

  // Builds the window and reads the stored folders. commandLineFile, when not empty, is opened
  // as soon as the event loop runs (after the window is shown). settings and dialogs must
  // outlive the window.
  MainWindow(ProgramFolder program, SettingsStore &settings, UserDialogs &dialogs, QString commandLineFile,
             QWidget *parent = nullptr);
  ~MainWindow() override;
  Q_DISABLE_COPY_MOVE(MainWindow)

  // The program's title and version, and the caption prefix.
  const QString &aboutText() const { return m_aboutText; }
  const QString &captionPrefix() const { return m_captionPrefix; }

  LibraryDocument &document() { return *m_document; }
  // What the editor panel shows and whether it holds edits not applied yet.
  OidEntry *current() const { return m_current; }
  EditorMode editorMode() const { return m_mode; }
  bool entryChanged() const { return m_entryChanged; }
  bool partialActive() const { return m_partialActive; }
  QString statusText() const;
  void setStatusText(const QString &text);

  LibraryTreeView *tree() const { return m_tree; }
  EntryEditor *editor() const { return m_editor; }
  PartialSelectionBox *partialSelectionBox() const { return m_partialBox; }
  ImportProgressWindow *progressWindow() const { return m_progressWindow; }
  ImportLogWindow *logWindow() const { return m_logWindow; }
  FilterBox *filterBox() const { return m_filterBox; }
  const EntryFilter &filter() const { return m_builder->filter(); }
  SearchDialog *searchDialog() const;
  TreeSearch &search() { return *m_search; }
  MibImportCommand &importCommand() { return *m_import; }
  bool importRunning() const { return m_importRunning; }

  // Tree and editor panel. `preferred`: an entry to select after the rebuild.
  void rebuildTree(TreePlacement placement = TreePlacement::KeepPlace, const OidEntry *preferred = nullptr);
  void filterTree(const QString &text);
  void showEntry(EditorMode mode, OidEntry *entry = nullptr);
  void applyChanges();
  void cancelChanges();
  void addEntry();
  void deleteSelected();
  void undo();
  void redo();
  void updateActions();
  // Runs updateActions once the events queued now are handled.
  void scheduleUpdate();

  // File commands.
  void newLibrary();
  void openLibrary();
  bool openLibraryFile(const QString &path);
  void openRecentLibrary(const QString &path);
  void openDroppedLibrary(const QString &path);
  void saveLibrary();
  void saveLibraryAs();
  void saveForMonitor();

  // Partial selection.
  void startPartialSelection();
  void checkAll();
  void checkNone();
  void cancelPartialSelection();
  void savePartialSelection();

  // Import, search and the program.
  void importMibFiles();
  void importFiles(const QStringList &files);
  void importDroppedFiles(const QStringList &files);
  void showImportLog();
  void editMibFolders();
  void findEntry();
  void findNextEntry();
  void findPreviousEntry();
  void replaceInEntries();
  void exitProgram();
  void showHelp();
  void showAbout();

protected:
  void closeEvent(QCloseEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void buildWidgets();
  void setCaption();
  void clearFilter();
  void showTreeCounts();
  void showRestoredLibrary(int focus);
  void openAndRemember(const QString &path);
  void showLookup();
  void storeEntry(OidEntry *target);
  void markEntryChanged();
  void selectCurrentNode();
  // "Data was edited. / Apply the changes?" with Yes, No and Cancel.
  QMessageBox::StandardButton askToApplyEdits();
  bool confirmSelectionChange();
  // Before a command that empties the editor panel: "Data was edited. / Apply the changes?"
  // when it holds edits not applied. Yes applies them (a new entry is stored), No drops them;
  // false for Cancel, which stops the command.
  bool settlePendingEdits();
  void showSelectedNode(const QModelIndex &node);
  void checkNodeClicked(const QModelIndex &node, bool checked);
  void updateCounter();
  void applyPendingEdits();
  bool libraryHolds(const OidEntry *entry) const;

  ProgramFolder m_program;
  SettingsStore &m_settings;
  UserDialogs &m_dialogs;
  std::unique_ptr<LibraryDocument> m_document;
  ImportProgress *m_progress = nullptr;
  ImportProgressWindow *m_progressWindow = nullptr;
  ImportLogWindow *m_logWindow = nullptr;
  std::unique_ptr<TreeSearch> m_search;
  std::unique_ptr<MibImportCommand> m_import;
  std::unique_ptr<TreeBuilder> m_builder;
  FileDropHandler *m_drops = nullptr;
  bool m_importRunning = false;

  QString m_aboutText;
  QString m_captionPrefix;
  bool m_entryChanged = false;
  OidEntry *m_current = nullptr;
  EditorMode m_mode = EditorMode::Empty;
  bool m_partialActive = false;

  FilterBox *m_filterBox = nullptr;
  LibraryTreeView *m_tree = nullptr;
  EntryEditor *m_editor = nullptr;
  PartialSelectionBox *m_partialBox = nullptr;
  QLabel *m_status = nullptr;
  QLabel *m_matches = nullptr;
  bool m_updateScheduled = false;

  std::unique_ptr<WindowCommands> m_commands;
};

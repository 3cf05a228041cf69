#pragma once

#include <QMainWindow>
#include <QString>

#include <map>
#include <memory>

#include "entryfilter.h"
#include "librarytreemodel.h"
#include "mainwindowwidgets.h"
#include "programfolder.h"
#include "treebuilder.h"

class DeviceCommands;
class EditorPanel;
class EntryEditor;
class EntryFilter;
class FileChooser;
class FileDropHandler;
class FilterBox;
class ImportLogWindow;
class ImportProgress;
class ImportProgressWindow;
class LibraryDocument;
class LibraryTreeView;
class MibImportCommand;
class OidEntry;
class QMenu;
class QTimer;
class QUndoCommand;
class PartialSelection;
class PartialSelectionBox;
class SearchDialog;
class SettingsStore;
class TreeSearch;
class UserDialogs;
class WindowCommands;

// The main window: menus, the filter box over the tree of the library's entries on the left, the
// entry editor on the right (the two in a splitter), the partial-selection box under the tree
// and a status bar. The window wires these to the classes that do the work: the document
// (LibraryDocument: library, file name, changed state, undo history), the file dialogs with the
// folders and files they remember (FileChooser), the editor panel's state (EditorPanel), the
// commands (WindowCommands), search, filter, import, the place in the tree, dropped files and
// the dialogs. Which commands are enabled follows the signals of that state. Every question and
// file dialog goes through the UserDialogs it is given; settings through the SettingsStore.
class MainWindow final : public QMainWindow {
  Q_OBJECT

public:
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
  const FileChooser &fileChooser() const { return *m_files; }
  // What the editor panel shows and whether it holds edits not applied yet.
  const EditorPanel &panel() const { return *m_panel; }
  const WindowCommands &commands() const { return *m_commands; }
  QString statusText() const;

  LibraryTreeView *tree() const { return m_ui.tree; }
  EntryEditor *editor() const { return m_ui.editor; }
  PartialSelectionBox *partialSelectionBox() const { return m_ui.partialBox; }
  ImportProgressWindow *progressWindow() const { return m_progressWindow; }
  ImportLogWindow *logWindow() const { return m_logWindow; }
  FilterBox *filterBox() const { return m_ui.filterBox; }
  const EntryFilter &filter() const { return m_builder->filter(); }
  SearchDialog *searchDialog() const;
  TreeSearch &search() { return *m_search; }
  MibImportCommand &importCommand() { return *m_import; }
  DeviceCommands &deviceCommands() { return *m_device; }

  // The tree shows only the entries that meet `condition` besides the filter's text (an empty
  // condition: every entry).
  void setFilterCondition(EntryFilter::Condition condition);
  // Starts partial selection, if it is not on, and ticks the entries that meet `ticked`.
  void tickEntries(const std::function<bool(const OidEntry &)> &ticked);

  // Imports MIB files named on the command line once the event loop runs, after the library
  // named there (if any) is open.
  void importFilesAtStart(const QStringList &files);

  // The tree's context menu for a node: Copy OID, Copy Name, Add OID Here..., Delete, Expand
  // and Collapse All Below. The commands work on the selected node (the menu selects it first).
  void fillTreeMenu(QMenu &menu, const QModelIndex &node);

public Q_SLOTS:
  // Rebuilds the tree after the library changed. `preferred`: an entry to select after the
  // rebuild. The panel never keeps an entry the library has discarded.
  void rebuildTree(TreePlacement placement = TreePlacement::KeepPlace, const OidEntry *preferred = nullptr);
  // Edit > Delete OID: the selected entry, or every entry of the selected group or agent.
  void deleteSelected();
  // File > Import MIB File...: the files the user chooses, imported as one undo step.
  void importMibFiles();
  // Edit > Find Next.
  void findNextEntry();

protected:
  // Exit stores the window's size and place, the splitter and the tree's columns; the first show
  // puts them back.
  void closeEvent(QCloseEvent *event) override;
  void showEvent(QShowEvent *event) override;

private:
  void connectCommands();
  void restoreWindowState();
  void storeWindowState();
  void connectState();
  void openCommandLineFile(const QString &path);
  void setStatusText(const QString &text);
  void setCaption();
  // The caption's "*": the library changed since it was saved, or the panel holds edits.
  void showModifiedMark();
  void followTreeSelection();
  void showTreeMenu(const QPoint &at);
  void filterTree(const QString &text);
  void applyFilter(const QString &text);
  // The count of a filter whose tree waits for a pause in the typing (-1: none).
  void showPendingMatches(int count);
  void clearFilter();
  void showTreeCounts();
  void showRestoredLibrary(int focus);
  void reselectDeletedNode(const QUndoCommand *undone);
  void showPartialMode(bool active);
  void updateCommands();
  void selectCurrentNode();
  void showSelectedNode(const QModelIndex &node);

  // Commands.
  void addEntry();
  // Before another document replaces this one: edits not applied and changes not saved are
  // settled with the user; false when the user cancels.
  bool mayLeaveDocument();
  // Edits not applied and changes not saved, asked about in one question when both are there
  // ("before proceeding", "before exiting"): Yes applies and saves, No leaves both. False when
  // the user cancels or the save does not happen.
  bool settleUnsavedWork(const QString &beforeWhat);
  void newLibrary();
  void openLibrary();
  bool openLibraryFile(const QString &path);
  void openRecentLibrary(const QString &path);
  void openDroppedLibrary(const QString &path);
  void openAndRemember(const QString &path);
  void importDroppedFiles(const QStringList &files);
  void importFiles(const QStringList &files);
  void setImportRunning(bool running);
  void showImportLog();
  void replaceInEntries();
  // Help: the program's page in the desktop's viewer, or a word that there is none.
  void showHelp();
  void showAbout();

  ProgramFolder m_program;
  SettingsStore &m_settings;
  UserDialogs &m_dialogs;
  std::unique_ptr<FileChooser> m_files;
  std::unique_ptr<LibraryDocument> m_document;
  ImportProgress *m_progress = nullptr;
  ImportProgressWindow *m_progressWindow = nullptr;
  ImportLogWindow *m_logWindow = nullptr;
  std::unique_ptr<TreeSearch> m_search;
  std::unique_ptr<MibImportCommand> m_import;
  std::unique_ptr<TreeBuilder> m_builder;
  FileDropHandler *m_drops = nullptr;
  bool m_importRunning = false;
  bool m_windowStateRestored = false;
  QTimer *m_filterPause = nullptr;  // a large tree for the filter waits for a pause in the typing
  // The agent and group nodes deleted, by the undo step that deleted them, and whether they
  // were expanded: undo selects them again as they were.
  struct DeletedNode {
    LibraryTreeModel::NodeKind kind;
    bool expanded;
  };
  std::map<const QUndoCommand *, DeletedNode> m_deletedNodes;

  QString m_aboutText;
  QString m_captionPrefix;

  MainWindowWidgets m_ui;

  std::unique_ptr<EditorPanel> m_panel;
  PartialSelection *m_partial = nullptr;
  WindowCommands *m_commands = nullptr;
  std::unique_ptr<DeviceCommands> m_device;
};

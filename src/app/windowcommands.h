#pragma once

#include <QObject>

#include <array>

class EntryEditor;
class PartialSelectionBox;
class QAction;
class QMainWindow;
class QUndoStack;
class QWidget;
class RecentFiles;

// The main window's commands as actions: their texts with mnemonics, their shortcuts, the menu
// bar, and the buttons of the editor panel and the partial-selection box that trigger them. The
// window connects each action's triggered() to the slot that runs the command and passes the
// state the commands depend on to enableFor() whenever it changes. The actions are children of
// the window, named "newAction", "openAction", ... (see the table in the .cpp file).
class WindowCommands final : public QObject {
  Q_OBJECT

public:
  enum class Command {
    New,
    Open,
    Save,
    SaveAs,
    SaveForMonitor,
    StartPartial,
    SavePartialFromMenu,
    ImportMib,
    UnitsFromClause,
    ShowLog,
    MibFolders,
    Exit,
    Undo,
    Redo,
    Add,
    Delete,
    Find,
    FindNext,
    FindPrevious,
    Replace,
    Help,
    About,
    Apply,
    Cancel,
    CheckAll,
    CheckNone,
    CancelPartial,
    SavePartial,
  };
  static constexpr int kCommandCount = static_cast<int>(Command::SavePartial) + 1;

  // What decides which commands can run.
  struct State {
    bool hasEntries = false;  // the tree shows nodes or the library holds entries
    bool partialActive = false;
    bool entryEdited = false;  // the editor panel holds edits not applied yet
    bool importRunning = false;
    bool canUndo = false;
    bool canRedo = false;
  };

  // The window's widgets the commands are attached to; they must exist and outlive the commands.
  struct Widgets {
    QMainWindow &window;
    EntryEditor &editor;
    PartialSelectionBox &partialBox;
    QWidget &tree;  // Delete's shortcuts work there only
  };

  // Builds the actions, the window's menu bar and the buttons' bindings. The Undo and Redo texts
  // name the step of `history` they take back or repeat; the File menu lists `recentFiles`.
  // Both must outlive the commands.
  WindowCommands(const Widgets &widgets, const QUndoStack &history, const RecentFiles &recentFiles);
  Q_DISABLE_COPY_MOVE(WindowCommands)

  QAction *action(Command command) const { return m_actions[static_cast<std::size_t>(command)]; }
  // Enables each command whose conditions `state` meets and disables the others.
  void enableFor(const State &state);

Q_SIGNALS:
  // A library of the File menu's list of recent libraries was chosen.
  void recentLibraryChosen(const QString &path);

private:
  void createActions(QMainWindow &window);
  void setShortcuts(QWidget &tree);
  void followHistory(const QUndoStack &history);
  void bindButtons(EntryEditor &editor, PartialSelectionBox &partialBox);
  void buildMenus(QMainWindow &window, const RecentFiles &recentFiles);

  std::array<QAction *, kCommandCount> m_actions{};
};

/*
 * Builds the main window's commands as one QAction per Command, using the kNames table for each
 * action's object name and text, with the window as parent. The constructor then adds shortcuts,
 * makes Undo and Redo follow the history's texts, ties the panel buttons to their actions and
 * fills the menu bar. createActions must run first, because every later step reads the actions
 * through action(). Menus, buttons and shortcuts share the same action objects, so enableFor greys
 * a command everywhere at once.
 */
#include "windowcommands.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QUndoStack>

#include <initializer_list>

#include "entryeditor.h"
#include "partialselectionbox.h"
#include "recentfilesmenu.h"

namespace {

using Command = WindowCommands::Command;

// One row of the table; `command` lets createActions check that row i belongs to enum value i.
struct CommandName {
  Command command;
  const char *objectName;
  const char *text;  // with its mnemonic (Alt+letter)
};

// In the order of the enum.
constexpr CommandName kNames[] = {
    {Command::New, "newAction", "&New..."},
    {Command::Open, "openAction", "&Open..."},
    {Command::Save, "saveAction", "&Save Complete Library"},
    {Command::SaveAs, "saveAsAction", "Save Complete Library &As..."},
    {Command::SaveForMonitor, "saveForMonitorAction", "Save for &Volq Network Monitor"},
    {Command::StartPartial, "startPartialAction", "Enable &Partial Selection"},
    {Command::SavePartialFromMenu, "savePartialMenuAction", "Save Pa&rtial Selection As..."},
    {Command::ImportMib, "importMibAction", "&Import MIB File..."},
    {Command::UnitsFromClause, "unitsFromClauseAction", "&Units from the MIB's UNITS Clause"},
    {Command::ShowLog, "showLogAction", "Show Import &Log..."},
    {Command::MibFolders, "mibFoldersAction", "MIB &Folders..."},
    {Command::Exit, "exitAction", "E&xit"},
    {Command::Undo, "undoAction", "&Undo"},
    {Command::Redo, "redoAction", "&Redo"},
    {Command::Add, "addAction", "&Add OID..."},
    {Command::Delete, "deleteAction", "&Delete OID"},
    {Command::Find, "findAction", "&Find..."},
    {Command::FindNext, "findNextAction", "Find &Next"},
    {Command::FindPrevious, "findPreviousAction", "Find &Previous"},
    {Command::Replace, "replaceAction", "R&eplace..."},
    {Command::Help, "helpAction", "&Help..."},
    {Command::About, "aboutAction", "&About"},
    {Command::Apply, "applyAction", "Apply"},
    {Command::Cancel, "cancelAction", "Cancel"},
    {Command::CheckAll, "checkAllAction", "All"},
    {Command::CheckNone, "checkNoneAction", "None"},
    {Command::CancelPartial, "cancelPartialAction", "Cancel"},
    {Command::SavePartial, "savePartialAction", "Save As..."},
};
// This checks only the count, which is kCommandCount = SavePartial + 1 = 28; the order of the rows
// is checked by the Q_ASSERT in createActions.
static_assert(std::size(kNames) == WindowCommands::kCommandCount, "every command has a name");

}  // namespace

// With the window as QObject parent, the commands are deleted together with the window.
WindowCommands::WindowCommands(const Widgets &widgets, const QUndoStack &history,
                               const RecentFiles &recentFiles)
    : QObject(&widgets.window) {
  // Must come first: until it runs every m_actions slot is null.
  createActions(widgets.window);
  setShortcuts(widgets.tree);
  followHistory(history);
  // Apply and Cancel (Esc) work wherever the focus is in the window.
  widgets.window.addAction(action(Command::Apply));
  // An action's shortcut only fires once the action is added to a widget, so Cancel's Escape
  // depends on this line.
  widgets.window.addAction(action(Command::Cancel));
  // Runs after createActions, because each button takes its first enabled state from its action.
  bindButtons(widgets.editor, widgets.partialBox);
  buildMenus(widgets.window, recentFiles);
}

void WindowCommands::createActions(QMainWindow &window) {
  // m_actions has kCommandCount slots, the same as the table's length by the static_assert, so
  // kNames[i] is always in range.
  for (std::size_t i = 0; i < m_actions.size(); ++i) {
    Q_ASSERT(static_cast<std::size_t>(kNames[i].command) == i);
    auto *action = new QAction(QString::fromLatin1(kNames[i].text), &window);
    action->setObjectName(QString::fromLatin1(kNames[i].objectName));
    m_actions[i] = action;
  }
  // An import option beside the import: checked, imports read the units of UNITS clauses.
  action(Command::UnitsFromClause)->setCheckable(true);
}

void WindowCommands::setShortcuts(QWidget &tree) {
  // Ctrl+X and Del delete in the tree only; in a text field they cut and delete text.
  QAction *remove = action(Command::Delete);
  // Both key sequences stay listed in the menu, but clicking the menu item still deletes whatever
  // has the focus.
  remove->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::Key_Delete)});
  // WidgetShortcut fires only while the widget the action was added to has focus, so the next line
  // is what makes the keys work at all.
  remove->setShortcutContext(Qt::WidgetShortcut);
  tree.addAction(remove);
  // The shortcuts below keep the default window context; they fire once buildMenus adds the
  // actions to the menus.
  action(Command::New)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  action(Command::Open)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  action(Command::Save)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  action(Command::SaveAs)->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  action(Command::Exit)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  action(Command::Help)->setShortcut(QKeySequence(Qt::Key_F1));
  // In a text field these undo typing; elsewhere they undo the last change of the library.
  action(Command::Undo)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  // The first sequence of the list is the primary one that the menu displays.
  action(Command::Redo)
      ->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  action(Command::Find)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  action(Command::FindNext)->setShortcut(QKeySequence(Qt::Key_F3));
  action(Command::FindPrevious)->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
  action(Command::Cancel)->setShortcut(QKeySequence(Qt::Key_Escape));
}

// Only the texts follow the stack; for example, an undo text "Delete OID" gives "&Undo Delete
// OID", and an empty text restores "&Undo". The enabled state comes from enableFor.
void WindowCommands::followHistory(const QUndoStack &history) {
  QAction *undo = action(Command::Undo);
  QAction *redo = action(Command::Redo);
  // The action is the connection's context, so the connection ends when the action is destroyed.
  connect(&history, &QUndoStack::undoTextChanged, undo, [undo](const QString &step) {
    undo->setText(step.isEmpty() ? QStringLiteral("&Undo") : QStringLiteral("&Undo ") + step);
  });
  connect(&history, &QUndoStack::redoTextChanged, redo, [redo](const QString &step) {
    redo->setText(step.isEmpty() ? QStringLiteral("&Redo") : QStringLiteral("&Redo ") + step);
  });
}

void WindowCommands::bindButtons(EntryEditor &editor, PartialSelectionBox &partialBox) {
  // A click triggers the action, so button and menu item run the same slot. enabledChanged reports
  // only later changes, so the current state is copied once here.
  const auto bind = [](QPushButton *button, QAction *action) {
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
    connect(action, &QAction::enabledChanged, button, &QPushButton::setEnabled);
    button->setEnabled(action->isEnabled());
  };
  bind(editor.applyButton(), action(Command::Apply));
  bind(editor.cancelButton(), action(Command::Cancel));
  bind(partialBox.allButton(), action(Command::CheckAll));
  bind(partialBox.noneButton(), action(Command::CheckNone));
  bind(partialBox.saveButton(), action(Command::SavePartial));
  bind(partialBox.cancelButton(), action(Command::CancelPartial));
  // Enter in a one-line field applies, as the button does while it is enabled.
  connect(&editor, &EntryEditor::applyRequested, this, [apply = action(Command::Apply)] {
    if (apply->isEnabled()) apply->trigger();
  });
}

void WindowCommands::buildMenus(QMainWindow &window, const RecentFiles &recentFiles) {
  const auto add = [this](QMenu *menu, std::initializer_list<Command> commands) {
    for (const Command command : commands) menu->addAction(action(command));
  };
  QMenuBar *bar = window.menuBar();
  QMenu *file = bar->addMenu(QStringLiteral("&File"));
  add(file, {Command::New, Command::Open});
  auto *recentMenu = new RecentFilesMenu(recentFiles, file);
  // A signal-to-signal connection: the chosen path is re-emitted unchanged as recentLibraryChosen.
  connect(recentMenu, &RecentFilesMenu::fileChosen, this, &WindowCommands::recentLibraryChosen);
  // Filled as the menu opens, so it lists what is remembered now.
  connect(file, &QMenu::aboutToShow, recentMenu, &RecentFilesMenu::refresh);
  file->addMenu(recentMenu);
  add(file, {Command::Save, Command::SaveAs});
  file->addSeparator();
  add(file, {Command::SaveForMonitor});
  file->addSeparator();
  add(file, {Command::StartPartial, Command::SavePartialFromMenu});
  file->addSeparator();
  add(file, {Command::ImportMib, Command::UnitsFromClause, Command::ShowLog, Command::MibFolders});
  file->addSeparator();
  add(file, {Command::Exit});
  QMenu *edit = bar->addMenu(QStringLiteral("&Edit"));
  add(edit, {Command::Undo, Command::Redo});
  edit->addSeparator();
  add(edit, {Command::Add, Command::Delete});
  edit->addSeparator();
  add(edit, {Command::Find, Command::FindNext, Command::FindPrevious});
  edit->addSeparator();
  add(edit, {Command::Replace});
  QMenu *help = bar->addMenu(QStringLiteral("&Help"));
  add(help, {Command::Help});
  help->addSeparator();
  add(help, {Command::About});
}

// Sets 17 of the 28 commands. New, Open, ImportMib, UnitsFromClause, ShowLog, MibFolders, Exit,
// Add, Delete, Help and About are never touched here and keep whatever state they have.
void WindowCommands::enableFor(const State &state) {
  const auto enable = [this](std::initializer_list<Command> commands, bool enabled) {
    for (const Command command : commands) action(command)->setEnabled(enabled);
  };
  // Edits pending in the panel are applied or cancelled before the history moves; an import
  // writes the library meanwhile.
  const bool historyFree = !state.entryEdited && !state.importRunning;
  enable({Command::Undo}, historyFree && state.canUndo);
  enable({Command::Redo}, historyFree && state.canRedo);
  // Apply and Cancel need pending edits and are off during a partial selection, even when edits
  // are pending.
  enable({Command::Apply, Command::Cancel}, !state.partialActive && state.entryEdited);
  enable({Command::StartPartial, Command::Save, Command::SaveAs, Command::Find, Command::FindNext,
          Command::FindPrevious, Command::Replace},
         state.hasEntries);
  // Saving for the monitor needs entries and is unavailable while a partial selection is active.
  enable({Command::SaveForMonitor}, state.hasEntries && !state.partialActive);
  // The partial-selection controls are enabled exactly while the selection is active, whatever the
  // other flags say.
  enable({Command::CheckAll, Command::CheckNone, Command::CancelPartial, Command::SavePartial,
          Command::SavePartialFromMenu},
         state.partialActive);
}

#include "windowcommands.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QUndoStack>

#include "entryeditor.h"
#include "librarydocument.h"
#include "libraryhistory.h"
#include "librarytreeview.h"
#include "mainwindow.h"
#include "partialselectionbox.h"
#include "recentfilesmenu.h"

WindowCommands::WindowCommands(MainWindow &window) {
  MainWindow *const w = &window;
  const auto make = [w](const char *objectName, const QString &text, void (MainWindow::*handler)()) {
    auto *action = new QAction(text, w);
    action->setObjectName(QString::fromLatin1(objectName));
    QObject::connect(action, &QAction::triggered, w, [w, handler] {
      (w->*handler)();
      w->scheduleUpdate();
    });
    return action;
  };
  WindowCommands &a = *this;
  // Menu texts carry mnemonics (Alt+letter); what they show is the command's name.
  a.newFile = make("newAction", QStringLiteral("&New..."), &MainWindow::newLibrary);
  a.open = make("openAction", QStringLiteral("&Open..."), &MainWindow::openLibrary);
  a.save = make("saveAction", QStringLiteral("&Save Complete Library"), &MainWindow::saveLibrary);
  a.saveAs = make("saveAsAction", QStringLiteral("Save Complete Library &As..."), &MainWindow::saveLibraryAs);
  a.saveForMonitor = make("saveForMonitorAction", QStringLiteral("Save for &Volq Network Monitor"),
                          &MainWindow::saveForMonitor);
  a.partialPrepare = make("startPartialAction", QStringLiteral("Enable &Partial Selection"),
                          &MainWindow::startPartialSelection);
  a.menuSavePartial = make("savePartialMenuAction", QStringLiteral("Save Pa&rtial Selection As..."),
                           &MainWindow::savePartialSelection);
  a.importMib = make("importMibAction", QStringLiteral("&Import MIB File..."), &MainWindow::importMibFiles);
  a.showLog = make("showLogAction", QStringLiteral("Show Import &Log..."), &MainWindow::showImportLog);
  a.mibFolders = make("mibFoldersAction", QStringLiteral("MIB &Folders..."), &MainWindow::editMibFolders);
  a.exit = make("exitAction", QStringLiteral("E&xit"), &MainWindow::exitProgram);
  a.undo = make("undoAction", QStringLiteral("&Undo"), &MainWindow::undo);
  a.redo = make("redoAction", QStringLiteral("&Redo"), &MainWindow::redo);
  a.add = make("addAction", QStringLiteral("&Add OID..."), &MainWindow::addEntry);
  a.remove = make("deleteAction", QStringLiteral("&Delete OID"), &MainWindow::deleteSelected);
  a.find = make("findAction", QStringLiteral("&Find..."), &MainWindow::findEntry);
  a.findNext = make("findNextAction", QStringLiteral("Find &Next"), &MainWindow::findNextEntry);
  a.findPrevious =
      make("findPreviousAction", QStringLiteral("Find &Previous"), &MainWindow::findPreviousEntry);
  a.replace = make("replaceAction", QStringLiteral("R&eplace..."), &MainWindow::replaceInEntries);
  a.help = make("helpAction", QStringLiteral("&Help..."), &MainWindow::showHelp);
  a.about = make("aboutAction", QStringLiteral("&About"), &MainWindow::showAbout);
  a.apply = make("applyAction", QStringLiteral("Apply"), &MainWindow::applyChanges);
  a.cancel = make("cancelAction", QStringLiteral("Cancel"), &MainWindow::cancelChanges);
  a.partialAll = make("checkAllAction", QStringLiteral("All"), &MainWindow::checkAll);
  a.partialNone = make("checkNoneAction", QStringLiteral("None"), &MainWindow::checkNone);
  a.partialCancel =
      make("cancelPartialAction", QStringLiteral("Cancel"), &MainWindow::cancelPartialSelection);
  a.partialSave = make("savePartialAction", QStringLiteral("Save As..."), &MainWindow::savePartialSelection);

  // Ctrl+X and Del delete in the tree only; in a text field they cut and delete text.
  a.remove->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::Key_Delete)});
  a.remove->setShortcutContext(Qt::WidgetShortcut);
  a.newFile->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  a.open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  a.save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  a.saveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  a.exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  a.help->setShortcut(QKeySequence(Qt::Key_F1));
  // In a text field these undo typing; elsewhere they undo the last change of the library.
  a.undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  a.redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  const QUndoStack &history = window.document().history().stack();
  QObject::connect(&history, &QUndoStack::undoTextChanged, a.undo, [undo = a.undo](const QString &step) {
    undo->setText(step.isEmpty() ? QStringLiteral("&Undo") : QStringLiteral("&Undo ") + step);
  });
  QObject::connect(&history, &QUndoStack::redoTextChanged, a.redo, [redo = a.redo](const QString &step) {
    redo->setText(step.isEmpty() ? QStringLiteral("&Redo") : QStringLiteral("&Redo ") + step);
  });
  QObject::connect(window.editor(), &EntryEditor::applyRequested, a.apply, [apply = a.apply] {
    if (apply->isEnabled()) apply->trigger();
  });
  window.tree()->addAction(a.remove);
  a.find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  a.findNext->setShortcut(QKeySequence(Qt::Key_F3));
  a.findPrevious->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
  a.cancel->setShortcut(QKeySequence(Qt::Key_Escape));
  window.addAction(a.apply);
  window.addAction(a.cancel);

  const auto bind = [](QPushButton *button, QAction *action) {
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    QObject::connect(action, &QAction::enabledChanged, button, &QPushButton::setEnabled);
    button->setEnabled(action->isEnabled());
  };
  bind(window.editor()->applyButton(), a.apply);
  bind(window.editor()->cancelButton(), a.cancel);
  bind(window.partialSelectionBox()->allButton(), a.partialAll);
  bind(window.partialSelectionBox()->noneButton(), a.partialNone);
  bind(window.partialSelectionBox()->saveButton(), a.partialSave);
  bind(window.partialSelectionBox()->cancelButton(), a.partialCancel);
  buildMenus(window);
}

void WindowCommands::buildMenus(MainWindow &window) {
  const WindowCommands &a = *this;
  QMenuBar *bar = window.menuBar();
  QMenu *file = bar->addMenu(QStringLiteral("&File"));
  file->addActions({a.newFile, a.open});
  recentMenu = new RecentFilesMenu(window.document().recentFiles(), file);
  QObject::connect(recentMenu, &RecentFilesMenu::fileChosen, &window, &MainWindow::openRecentLibrary);
  // Filled as the menu opens, so it lists what the document remembers now.
  QObject::connect(file, &QMenu::aboutToShow, recentMenu, &RecentFilesMenu::refresh);
  file->addMenu(recentMenu);
  file->addActions({a.save, a.saveAs});
  file->addSeparator();
  file->addAction(a.saveForMonitor);
  file->addSeparator();
  file->addActions({a.partialPrepare, a.menuSavePartial});
  file->addSeparator();
  file->addActions({a.importMib, a.showLog, a.mibFolders});
  file->addSeparator();
  file->addAction(a.exit);
  QMenu *edit = bar->addMenu(QStringLiteral("&Edit"));
  edit->addActions({a.undo, a.redo});
  edit->addSeparator();
  edit->addActions({a.add, a.remove});
  edit->addSeparator();
  edit->addActions({a.find, a.findNext, a.findPrevious});
  edit->addSeparator();
  edit->addAction(a.replace);
  QMenu *help = bar->addMenu(QStringLiteral("&Help"));
  help->addAction(a.help);
  help->addSeparator();
  help->addAction(a.about);
}

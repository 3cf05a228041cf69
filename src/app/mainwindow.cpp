#include "mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

#include "aboutbox.h"
#include "entryeditor.h"
#include "importinputguard.h"
#include "importlogwindow.h"
#include "importprogresswindow.h"
#include "librarydocument.h"
#include "libraryerror.h"
#include "librarytreemodel.h"
#include "librarytreeview.h"
#include "mibfoldersdialog.h"
#include "mibfoldersettings.h"
#include "mibimportcommand.h"
#include "oidentry.h"
#include "oidlibrary.h"
#include "partialselectionbox.h"
#include "treesearch.h"
#include "userdialogs.h"
#include "vetoselectionmodel.h"

MainWindow::MainWindow(ProgramFolder program, SettingsStore &settings, UserDialogs &dialogs,
                       QString commandLineFile, QWidget *parent)
    : QMainWindow(parent),
      m_program(std::move(program)),
      m_settings(settings),
      m_dialogs(dialogs),
      m_document(std::make_unique<LibraryDocument>(m_program, settings, dialogs, this)),
      m_aboutText(QStringLiteral("Quandrel Tolvane V3.5.6 for Volq 12 and later")),
      m_captionPrefix(m_aboutText + QStringLiteral(" - ")) {
  setObjectName(QStringLiteral("mainWindow"));
  buildWidgets();
  buildActions();
  buildMenus();
  qApp->installEventFilter(this);
  connect(m_document.get(), &LibraryDocument::fileNameChanged, this, &MainWindow::setCaption);
  connect(m_document.get(), &LibraryDocument::statusText, this, &MainWindow::setStatusText);
  m_document->setBeforeSaveAs([this] { applyPendingEdits(); });

  setCaption();
  newLibrary();
  m_actions.saveForMonitor->setVisible(!m_document->monitorFolder().isEmpty());
  updateActions();

  m_progressWindow = new ImportProgressWindow(this);
  m_logWindow = new ImportLogWindow(m_program, m_dialogs, this);
  m_search = std::make_unique<TreeSearch>(*m_tree, m_dialogs, this);
  m_import = std::make_unique<MibImportCommand>(m_program, m_document->library(), this, *m_progressWindow,
                                                *m_logWindow, m_dialogs);
  m_progress = m_progressWindow;

  // The file named on the command line opens once the event loop runs, that is after the window
  // was shown: a message about the file then appears over the window, not on an empty screen.
  if (!commandLineFile.isEmpty()) {
    QTimer::singleShot(0, this, [this, commandLineFile] {
      // At start-up the tree is rebuilt without a progress window.
      ImportProgress *const progress = std::exchange(m_progress, nullptr);
      openLibraryFile(commandLineFile);
      m_progress = progress;
      updateActions();
    });
  }
}

MainWindow::~MainWindow() {
  qApp->removeEventFilter(this);
  // Nodes refer to entries: empty the tree before the library goes.
  m_tree->vetoSelection()->setHandlersAttached(false);
  m_tree->libraryModel()->beginRebuild();
  m_tree->libraryModel()->endRebuild();
  m_current = nullptr;
}

void MainWindow::buildWidgets() {
  m_tree = new LibraryTreeView;
  m_tree->setObjectName(QStringLiteral("libraryTree"));
  m_editor = new EntryEditor;
  m_partialBox = new PartialSelectionBox;
  m_partialBox->setVisible(false);

  auto *left = new QVBoxLayout;
  left->setContentsMargins(0, 0, 0, 0);
  left->addWidget(m_tree, 1);
  left->addWidget(m_partialBox);

  auto *central = new QWidget;
  auto *layout = new QHBoxLayout(central);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addLayout(left, 1);
  layout->addWidget(m_editor);
  setCentralWidget(central);

  m_status = new QLabel;
  m_status->setObjectName(QStringLiteral("statusLabel"));
  statusBar()->addWidget(m_status, 1);
  resize(1000, 700);

  VetoSelectionModel *selection = m_tree->vetoSelection();
  selection->setChangingHandler(
      [this](const QModelIndex &, const QModelIndex &) { return confirmSelectionChange(); });
  connect(selection, &VetoSelectionModel::selectionMoved, this, &MainWindow::showSelectedNode);
  connect(m_tree->libraryModel(), &LibraryTreeModel::checkBoxClicked, this, &MainWindow::checkNodeClicked);
  connect(m_editor, &EntryEditor::edited, this, &MainWindow::markEntryChanged);
}

void MainWindow::buildActions() {
  const auto make = [this](const char *objectName, const QString &text, void (MainWindow::*handler)()) {
    auto *action = new QAction(text, this);
    action->setObjectName(QString::fromLatin1(objectName));
    connect(action, &QAction::triggered, this, [this, handler] {
      (this->*handler)();
      scheduleUpdate();
    });
    return action;
  };
  Actions &a = m_actions;
  a.newFile = make("newAction", QStringLiteral("New..."), &MainWindow::newLibrary);
  a.open = make("openAction", QStringLiteral("Open..."), &MainWindow::openLibrary);
  a.save = make("saveAction", QStringLiteral("Save Complete Library"), &MainWindow::saveLibrary);
  a.saveAs = make("saveAsAction", QStringLiteral("Save Complete Library As..."), &MainWindow::saveLibraryAs);
  a.saveForMonitor = make("saveForMonitorAction", QStringLiteral("Save for Volq Network Monitor"),
                          &MainWindow::saveForMonitor);
  a.partialPrepare = make("startPartialAction", QStringLiteral("Enable Partial Selection"),
                          &MainWindow::startPartialSelection);
  a.menuSavePartial = make("savePartialMenuAction", QStringLiteral("Save Partial Selection As..."),
                           &MainWindow::savePartialSelection);
  a.importMib = make("importMibAction", QStringLiteral("Import MIB File..."), &MainWindow::importMibFiles);
  a.showLog = make("showLogAction", QStringLiteral("Show Import Log..."), &MainWindow::showImportLog);
  a.mibFolders = make("mibFoldersAction", QStringLiteral("MIB Folders..."), &MainWindow::editMibFolders);
  a.exit = make("exitAction", QStringLiteral("Exit"), &MainWindow::exitProgram);
  a.add = make("addAction", QStringLiteral("Add OID..."), &MainWindow::addEntry);
  a.remove = make("deleteAction", QStringLiteral("Delete OID"), &MainWindow::deleteSelected);
  a.find = make("findAction", QStringLiteral("Find..."), &MainWindow::findEntry);
  a.findNext = make("findNextAction", QStringLiteral("Find Next"), &MainWindow::findNextEntry);
  a.findPrevious =
      make("findPreviousAction", QStringLiteral("Find Previous"), &MainWindow::findPreviousEntry);
  a.replace = make("replaceAction", QStringLiteral("Replace..."), &MainWindow::replaceInEntries);
  a.help = make("helpAction", QStringLiteral("Help..."), &MainWindow::showHelp);
  a.about = make("aboutAction", QStringLiteral("About"), &MainWindow::showAbout);
  a.apply = make("applyAction", QStringLiteral("Apply"), &MainWindow::applyChanges);
  a.cancel = make("cancelAction", QStringLiteral("Cancel"), &MainWindow::cancelChanges);
  a.partialAll = make("checkAllAction", QStringLiteral("All"), &MainWindow::checkAll);
  a.partialNone = make("checkNoneAction", QStringLiteral("None"), &MainWindow::checkNone);
  a.partialCancel =
      make("cancelPartialAction", QStringLiteral("Cancel"), &MainWindow::cancelPartialSelection);
  a.partialSave = make("savePartialAction", QStringLiteral("Save As..."), &MainWindow::savePartialSelection);

  // Ctrl+X deletes in the tree only; in a text field it cuts text, as everywhere else.
  a.remove->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
  a.remove->setShortcutContext(Qt::WidgetShortcut);
  m_tree->addAction(a.remove);
  a.find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  a.findNext->setShortcut(QKeySequence(Qt::Key_F3));
  a.findPrevious->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
  a.cancel->setShortcut(QKeySequence(Qt::Key_Escape));
  addAction(a.apply);
  addAction(a.cancel);

  const auto bind = [](QPushButton *button, QAction *action) {
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    QObject::connect(action, &QAction::enabledChanged, button, &QPushButton::setEnabled);
    button->setEnabled(action->isEnabled());
  };
  bind(m_editor->applyButton(), a.apply);
  bind(m_editor->cancelButton(), a.cancel);
  bind(m_partialBox->allButton(), a.partialAll);
  bind(m_partialBox->noneButton(), a.partialNone);
  bind(m_partialBox->saveButton(), a.partialSave);
  bind(m_partialBox->cancelButton(), a.partialCancel);
}

void MainWindow::buildMenus() {
  const Actions &a = m_actions;
  QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
  file->addActions({a.newFile, a.open, a.save, a.saveAs});
  file->addSeparator();
  file->addAction(a.saveForMonitor);
  file->addSeparator();
  file->addActions({a.partialPrepare, a.menuSavePartial});
  file->addSeparator();
  file->addActions({a.importMib, a.showLog, a.mibFolders});
  file->addSeparator();
  file->addAction(a.exit);
  QMenu *edit = menuBar()->addMenu(QStringLiteral("&Edit"));
  edit->addActions({a.add, a.remove});
  edit->addSeparator();
  edit->addActions({a.find, a.findNext, a.findPrevious});
  edit->addSeparator();
  edit->addAction(a.replace);
  QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
  help->addAction(a.help);
  help->addSeparator();
  help->addAction(a.about);
}

SearchDialog *MainWindow::searchDialog() const {
  return m_search ? m_search->dialog() : nullptr;
}

QString MainWindow::statusText() const {
  return m_status->text();
}

void MainWindow::setStatusText(const QString &text) {
  m_status->setText(text);
}

void MainWindow::setCaption() {
  setWindowTitle(m_captionPrefix + m_document->fileName());
}

// --- Tree and editor panel ---

void MainWindow::rebuildTree() {
  VetoSelectionModel *selection = m_tree->vetoSelection();
  LibraryTreeModel *model = m_tree->libraryModel();
  const bool attached = selection->handlersAttached();
  m_tree->setUpdatesEnabled(false);
  selection->setHandlersAttached(false);
  if (m_progress) {
    m_progress->showProgress();
    m_progress->reportProgress(QStringLiteral("counterprog"), QStringLiteral("data for display"));
  }

  m_tree->showLibrary(m_document->library());
  m_tree->setUpdatesEnabled(true);
  selection->setHandlersAttached(attached);
  setStatusText(QString::number(model->entryNodeCount()) + QStringLiteral(" OIDs in ") +
                QString::number(model->groupNodeCount()) + QStringLiteral(" Groups"));
  if (m_progress) m_progress->reportProgress(QString(), QString());

  // The panel never keeps an entry the library has discarded.
  if (m_current && !libraryHolds(m_current)) showEntry(EditorMode::Empty);
  scheduleUpdate();
}

bool MainWindow::libraryHolds(const OidEntry *entry) const {
  const OidLibrary &library = m_document->library();
  for (int i = 0, n = library.count(); i < n; ++i) {
    if (library.entry(i) == entry) return true;
  }
  return false;
}

void MainWindow::showEntry(EditorMode mode, OidEntry *entry) {
  if (mode == EditorMode::Entry && !entry) mode = EditorMode::NewEntry;
  if (mode == EditorMode::Entry) {
    m_editor->fill(*entry);
    showLookup();
  } else {
    m_editor->clear();
  }
  m_editor->setControlsEnabled(mode != EditorMode::Empty);
  m_entryChanged = false;
  m_actions.apply->setEnabled(false);
  m_actions.cancel->setEnabled(false);
  m_current = mode == EditorMode::Entry ? entry : nullptr;
  m_mode = mode;
}

void MainWindow::showLookup() {
  QStringList lines;
  const QString name = m_editor->lookupName();
  if (!name.isEmpty()) m_document->library().fillWithLookup(lines, name);
  m_editor->setLookupLines(lines);
}

void MainWindow::storeEntry(OidEntry *target) {
  OidEntry *entry = target;
  if (!entry) {
    // Added while its name is still empty, so it replaces no entry of the name it gets below.
    entry = new OidEntry;
    m_document->library().add(entry);
  }
  m_entryChanged = false;
  const QString name = m_editor->composedName();
  m_editor->storeFields(*entry);
  if (name != entry->name) {
    entry->name = name;
    rebuildTree();
    m_current = entry;
    m_mode = EditorMode::Entry;
  }
}

void MainWindow::markEntryChanged() {
  m_entryChanged = true;
  m_actions.apply->setEnabled(!m_partialActive);
  m_actions.cancel->setEnabled(!m_partialActive);
}

void MainWindow::selectCurrentNode() {
  if (m_mode != EditorMode::Entry) return;
  const QModelIndex node = m_tree->libraryModel()->indexOfEntry(m_current);
  if (!node.isValid()) return;
  m_tree->vetoSelection()->moveTo(node);
  m_tree->scrollTo(node);
  m_tree->setFocus(Qt::OtherFocusReason);
}

bool MainWindow::confirmSelectionChange() {
  if (!m_entryChanged) return true;
  const QMessageBox::StandardButton answer =
      m_dialogs.message(this, QMessageBox::Question, QStringLiteral("Data was edited.\r\nApply the changes?"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  if (answer == QMessageBox::No) return true;
  if (answer == QMessageBox::Yes) {
    // New entries are stored only by Apply; their edits stay pending.
    if (m_mode == EditorMode::Entry) storeEntry(m_current);
    m_document->setChanged(true);
    scheduleUpdate();
  }
  return false;
}

bool MainWindow::settlePendingEdits() {
  if (!m_entryChanged) return true;
  const QMessageBox::StandardButton answer =
      m_dialogs.message(this, QMessageBox::Question, QStringLiteral("Data was edited.\r\nApply the changes?"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  if (answer == QMessageBox::Yes) {
    // A new entry is stored as Apply stores it.
    applyChanges();
    return true;
  }
  return answer == QMessageBox::No;
}

void MainWindow::showSelectedNode(const QModelIndex &node) {
  LibraryTreeModel *model = m_tree->libraryModel();
  if (!node.isValid()) {
    showEntry(EditorMode::NewEntry);
  } else if (OidEntry *entry = model->entry(node)) {
    showEntry(EditorMode::Entry, entry);
  } else {
    showEntry(EditorMode::Empty);
  }
  scheduleUpdate();
}

void MainWindow::applyChanges() {
  if (m_mode == EditorMode::Empty) return;
  storeEntry(m_current);
  m_document->setChanged(true);
  m_actions.apply->setEnabled(false);
  m_actions.cancel->setEnabled(false);
  selectCurrentNode();
}

void MainWindow::applyPendingEdits() {
  if (m_mode == EditorMode::Entry && m_entryChanged) applyChanges();
}

void MainWindow::cancelChanges() {
  showEntry(m_mode, m_current);
  m_actions.apply->setEnabled(false);
  m_actions.cancel->setEnabled(false);
  selectCurrentNode();
}

void MainWindow::addEntry() {
  const EntryName parts = m_tree->libraryModel()->nameParts(m_tree->selectedNode());
  // Passes through the question about pending edits; whatever the answer, a new entry starts.
  m_tree->vetoSelection()->moveTo(QModelIndex());
  showEntry(EditorMode::NewEntry);
  if (!parts.agent.isEmpty()) m_editor->typeAgent(parts.agent);
  if (!parts.group.isEmpty()) m_editor->typeGroup(parts.group);
  m_editor->focusAgent();
}

void MainWindow::deleteSelected() {
  const LibraryTreeModel *model = m_tree->libraryModel();
  const QModelIndex node = m_tree->selectedNode();
  if (!node.isValid()) {
    cancelChanges();
    return;
  }
  const QString prefix = model->namePrefix(node);
  const bool wholeName = model->kind(node) == LibraryTreeModel::NodeKind::Entry;
  m_document->library().removeIf([&](const OidEntry &entry) {
    return wholeName ? entry.name == prefix : entry.name.startsWith(prefix);
  });
  m_document->setChanged(true);
  m_current = nullptr;  // it may be gone
  rebuildTree();
  showEntry(EditorMode::Empty);
}

void MainWindow::updateActions() {
  m_updateScheduled = false;
  const bool partial = m_partialActive;
  const bool hasNodes = m_tree->libraryModel()->nodeCount() > 0;
  m_partialBox->setVisible(partial);
  m_editor->setEnabled(!partial);
  m_actions.apply->setEnabled(!partial && m_entryChanged);
  m_actions.cancel->setEnabled(!partial && m_entryChanged);
  for (QAction *action : {m_actions.partialPrepare, m_actions.save, m_actions.saveAs, m_actions.find,
                          m_actions.findNext, m_actions.findPrevious, m_actions.replace}) {
    action->setEnabled(hasNodes);
  }
  m_actions.saveForMonitor->setEnabled(hasNodes && !partial);
  for (QAction *action : {m_actions.partialAll, m_actions.partialNone, m_actions.partialCancel,
                          m_actions.partialSave, m_actions.menuSavePartial}) {
    action->setEnabled(partial);
  }
}

void MainWindow::scheduleUpdate() {
  if (m_updateScheduled) return;
  m_updateScheduled = true;
  // Runs once the events queued now are handled, that is when the application goes idle.
  QTimer::singleShot(0, this, &MainWindow::updateActions);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event) {
  switch (event->type()) {
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
    case QEvent::FocusIn:
    case QEvent::Show:
    case QEvent::WindowActivate:
    case QEvent::ShortcutOverride:
      scheduleUpdate();
      break;
    default:
      break;
  }
  return QMainWindow::eventFilter(watched, event);
}

// --- File commands ---

void MainWindow::closeEvent(QCloseEvent *event) {
  // The library is being written; the window closes once the import is over.
  if (!m_importRunning && settlePendingEdits() &&
      m_document->askToSave(QStringLiteral("Do you want to save them before exiting?"))) {
    event->accept();
  } else {
    event->ignore();
  }
}

void MainWindow::newLibrary() {
  if (!settlePendingEdits()) return;
  if (!m_document->askToSave(QStringLiteral("Do you want to save them before proceeding?"))) return;
  m_document->reset();
  rebuildTree();
  showEntry(EditorMode::Empty);
}

void MainWindow::openLibrary() {
  if (!settlePendingEdits()) return;
  if (!m_document->askToSave(QStringLiteral("Do you want to save them before proceeding?"))) return;
  const QString path = m_document->chooseFileToOpen();
  if (!path.isEmpty()) openLibraryFile(path);
}

void MainWindow::openLibraryFile(const QString &path) {
  setStatusText(QStringLiteral("Loading..."));
  m_document->library().clear();
  // Nothing may point at the discarded entries while the window repaints.
  rebuildTree();
  showEntry(EditorMode::Empty);
  setStatusText(QStringLiteral("Loading..."));
  repaint();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

  if (!m_document->open(path)) {
    // The library may hold a part of the file; it is not the document any more.
    m_document->setChanged(false);
    newLibrary();
    return;
  }
  rebuildTree();
  m_entryChanged = false;
}

void MainWindow::saveLibrary() {
  m_document->save();
}

void MainWindow::saveLibraryAs() {
  m_document->saveAs();
}

void MainWindow::saveForMonitor() {
  m_document->saveForMonitor();
}

// --- Partial selection ---

void MainWindow::startPartialSelection() {
  m_tree->libraryModel()->setAllChecks(false);
  m_partialActive = true;
  updateCounter();
}

void MainWindow::checkAll() {
  m_tree->libraryModel()->setAllChecks(true);
  updateCounter();
}

void MainWindow::checkNone() {
  m_tree->libraryModel()->setAllChecks(false);
  updateCounter();
}

void MainWindow::cancelPartialSelection() {
  m_tree->libraryModel()->removeCheckBoxes();
  m_partialActive = false;
}

void MainWindow::checkNodeClicked(const QModelIndex &node, bool checked) {
  m_tree->libraryModel()->setSubtreeCheck(node, checked);
  updateCounter();
}

void MainWindow::updateCounter() {
  const LibraryTreeModel *model = m_tree->libraryModel();
  m_partialBox->setCounter(model->checkedLeafCount(), model->leafCount());
}

void MainWindow::savePartialSelection() {
  if (m_document->savePartial(m_tree->libraryModel()->checkedEntries())) cancelPartialSelection();
}

// --- Import, search and the program ---

void MainWindow::importMibFiles() {
  if (m_importRunning) return;
  // The import empties the panel: edits not applied are settled first.
  if (!settlePendingEdits()) return;
  m_progressWindow->setCurrentFile(QString());
  const QStringList files = m_document->chooseMibFiles();
  if (files.isEmpty()) return;

  m_importRunning = true;
  try {
    m_import->importFiles(files, m_document->mibFolder(), readMibFolders(m_settings));
  } catch (...) {
    // The command has shown what it could; nothing more to report.
  }
  m_progressWindow->hide();
  {
    // The rebuild lets the windows repaint as well; input still waits until it is done.
    ImportInputGuard guard;
    rebuildTree();
  }
  // The import may have replaced the shown entry.
  showEntry(EditorMode::Empty);
  m_document->setChanged(true);
  m_logWindow->setLines(m_import->finish());
  m_importRunning = false;
}

void MainWindow::showImportLog() {
  m_logWindow->show();
  m_logWindow->raise();
  m_logWindow->activateWindow();
}

void MainWindow::editMibFolders() {
  MibFoldersDialog::edit(m_settings, m_dialogs, this);
}

void MainWindow::findEntry() {
  m_search->find();
}

void MainWindow::findNextEntry() {
  m_search->step(true);
}

void MainWindow::findPreviousEntry() {
  m_search->step(false);
}

void MainWindow::replaceInEntries() {
  if (!m_search->askReplace()) return;
  m_search->replaceAll();
  m_document->setChanged(true);
  rebuildTree();
  // The panel shows the entry as it is now, unless the user has edits of its own pending there.
  if (m_mode == EditorMode::Entry && !m_entryChanged && m_current) showEntry(EditorMode::Entry, m_current);
}

void MainWindow::exitProgram() {
  close();
}

void MainWindow::showHelp() {
  m_dialogs.openDocument(m_program.helpPage());
}

void MainWindow::showAbout() {
  try {
    AboutBox box(this);
    box.setVersion(m_aboutText);
    m_dialogs.runModal(box);
  } catch (...) {
    // A failing about box is not worth a message.
  }
}

#include "mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QUndoStack>
#include <QVBoxLayout>

#include <utility>

#include "aboutbox.h"
#include "entryeditor.h"
#include "entryfilter.h"
#include "filedrophandler.h"
#include "filterbox.h"
#include "importinputguard.h"
#include "importlogwindow.h"
#include "importprogresswindow.h"
#include "librarydocument.h"
#include "libraryerror.h"
#include "libraryhistory.h"
#include "librarytreemodel.h"
#include "librarytreeview.h"
#include "mibfoldersdialog.h"
#include "mibfoldersettings.h"
#include "mibimportcommand.h"
#include "oidentry.h"
#include "oidlibrary.h"
#include "partialselectionbox.h"
#include "treebuilder.h"
#include "treesearch.h"
#include "userdialogs.h"
#include "vetoselectionmodel.h"
#include "windowcommands.h"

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
  m_builder = std::make_unique<TreeBuilder>(*m_tree, m_document->library());
  m_commands = std::make_unique<WindowCommands>(*this);
  qApp->installEventFilter(this);
  connect(m_document.get(), &LibraryDocument::fileNameChanged, this, &MainWindow::setCaption);
  connect(m_document.get(), &LibraryDocument::statusText, this, &MainWindow::setStatusText);
  connect(m_document.get(), &LibraryDocument::changedStateChanged, this, &MainWindow::setWindowModified);
  connect(&m_document->history(), &LibraryHistory::restored, this, &MainWindow::showRestoredLibrary);
  m_document->setBeforeSaveAs([this] { applyPendingEdits(); });
  m_drops = new FileDropHandler(*this);
  connect(m_drops, &FileDropHandler::libraryDropped, this, &MainWindow::openDroppedLibrary);
  connect(m_drops, &FileDropHandler::mibFilesDropped, this, &MainWindow::importDroppedFiles);

  setCaption();
  newLibrary();
  m_commands->saveForMonitor->setVisible(!m_document->monitorFolder().isEmpty());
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
  m_filterBox = new FilterBox;
  m_tree = new LibraryTreeView;
  m_tree->setObjectName(QStringLiteral("libraryTree"));
  m_editor = new EntryEditor;
  m_partialBox = new PartialSelectionBox;
  m_partialBox->setVisible(false);

  auto *left = new QWidget;
  auto *leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  leftLayout->addWidget(m_filterBox);
  leftLayout->addWidget(m_tree, 1);
  leftLayout->addWidget(m_partialBox);

  // The tree takes what the window gains; the panel starts at its design width.
  auto *splitter = new QSplitter(Qt::Horizontal);
  splitter->setObjectName(QStringLiteral("mainSplitter"));
  splitter->addWidget(left);
  splitter->addWidget(m_editor);
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 0);
  splitter->setChildrenCollapsible(false);

  auto *central = new QWidget;
  auto *layout = new QHBoxLayout(central);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(splitter);
  setCentralWidget(central);

  m_status = new QLabel;
  m_status->setObjectName(QStringLiteral("statusLabel"));
  statusBar()->addWidget(m_status, 1);
  m_matches = new QLabel;
  m_matches->setObjectName(QStringLiteral("filterMatchesLabel"));
  m_matches->setVisible(false);
  statusBar()->addPermanentWidget(m_matches);
  resize(1000, 700);

  VetoSelectionModel *selection = m_tree->vetoSelection();
  selection->setChangingHandler(
      [this](const QModelIndex &, const QModelIndex &) { return confirmSelectionChange(); });
  connect(selection, &VetoSelectionModel::selectionMoved, this, &MainWindow::showSelectedNode);
  connect(m_tree->libraryModel(), &LibraryTreeModel::checkBoxClicked, this, &MainWindow::checkNodeClicked);
  connect(m_editor, &EntryEditor::edited, this, &MainWindow::markEntryChanged);
  connect(m_filterBox, &FilterBox::textChanged, this, &MainWindow::filterTree);
  connect(m_filterBox, &FilterBox::focusEntered, this, [this] { m_builder->prepareFilter(); });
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
  // "[*]" shows "*" while the library has unsaved changes; one in the file name stays as it is.
  QString file = m_document->fileName();
  file.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
  setWindowTitle(m_captionPrefix + file + QStringLiteral("[*]"));
  setWindowModified(m_document->isChanged());
}

// --- Tree and editor panel ---

void MainWindow::rebuildTree(TreePlacement placement, const OidEntry *preferred) {
  if (m_progress) {
    m_progress->showProgress();
    m_progress->reportProgress(ProgressKind::Processing, QStringLiteral("data for display"));
  }
  m_builder->rebuild(placement, preferred, m_current);
  showTreeCounts();
  if (m_progress) m_progress->hideProgress();

  // The panel never keeps an entry the library has discarded.
  if (m_current && !libraryHolds(m_current)) showEntry(EditorMode::Empty);
  scheduleUpdate();
}

void MainWindow::filterTree(const QString &text) {
  m_builder->setFilterText(text, m_current);
  showTreeCounts();
}

void MainWindow::clearFilter() {
  const QSignalBlocker blocker(m_filterBox);
  m_filterBox->clear();
  m_builder->clearFilter();
}

void MainWindow::showTreeCounts() {
  const LibraryTreeModel *model = m_tree->libraryModel();
  setStatusText(QString::number(model->entryNodeCount()) + QStringLiteral(" OIDs in ") +
                QString::number(model->groupNodeCount()) + QStringLiteral(" Groups"));
  const EntryFilter &filter = m_builder->filter();
  m_matches->setVisible(filter.isActive());
  if (filter.isActive())
    m_matches->setText(
        QStringLiteral("%1 of %2 OIDs match").arg(filter.matchCount()).arg(filter.entryCount()));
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
  m_commands->apply->setEnabled(false);
  m_commands->cancel->setEnabled(false);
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
  const QString step = target ? QStringLiteral("Apply") : QStringLiteral("Add OID");
  m_document->history().record(step, target, [&]() -> const OidEntry * {
    OidEntry *entry = target;
    if (!entry) {
      // Added while its name is still empty, so it replaces no entry of the name it gets below.
      entry = new OidEntry;
      m_document->library().add(std::unique_ptr<OidEntry>(entry));
    }
    m_entryChanged = false;
    const QString name = m_editor->composedName();
    m_editor->storeFields(*entry);
    if (name != entry->name) {
      entry->name = name;
      m_current = entry;
      rebuildTree(TreePlacement::KeepPlace, entry);
      m_mode = EditorMode::Entry;
    }
    return entry;
  });
}

void MainWindow::markEntryChanged() {
  m_entryChanged = true;
  m_commands->apply->setEnabled(!m_partialActive);
  m_commands->cancel->setEnabled(!m_partialActive);
}

void MainWindow::selectCurrentNode() {
  if (m_mode != EditorMode::Entry) return;
  const QModelIndex node = m_tree->libraryModel()->indexOfEntry(m_current);
  if (!node.isValid()) return;
  m_tree->vetoSelection()->moveTo(node);
  m_tree->scrollTo(node);
  m_tree->setFocus(Qt::OtherFocusReason);
}

QMessageBox::StandardButton MainWindow::askToApplyEdits() {
  return m_dialogs.message(this, QMessageBox::Question,
                           QStringLiteral("Data was edited.\r\nApply the changes?"),
                           QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
}

bool MainWindow::confirmSelectionChange() {
  if (!m_entryChanged) return true;
  const QMessageBox::StandardButton answer = askToApplyEdits();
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
  const QMessageBox::StandardButton answer = askToApplyEdits();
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
  m_commands->apply->setEnabled(false);
  m_commands->cancel->setEnabled(false);
  selectCurrentNode();
}

void MainWindow::applyPendingEdits() {
  if (m_mode == EditorMode::Entry && m_entryChanged) applyChanges();
}

void MainWindow::cancelChanges() {
  showEntry(m_mode, m_current);
  m_commands->apply->setEnabled(false);
  m_commands->cancel->setEnabled(false);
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
  const auto deleted = [&](const OidEntry &entry) {
    return wholeName ? entry.name == prefix : entry.name.startsWith(prefix);
  };
  OidLibrary &library = m_document->library();
  const OidEntry *first = nullptr;  // selected again by undo
  for (int i = 0, n = library.count(); i < n && !first; ++i) {
    if (deleted(*std::as_const(library).entry(i))) first = std::as_const(library).entry(i);
  }
  m_document->history().record(QStringLiteral("Delete OID"), first, [&] {
    library.removeIf(deleted);
    return nullptr;
  });
  m_document->setChanged(true);
  m_current = nullptr;  // it may be gone
  rebuildTree();
  // The panel shows the neighbour that took the deleted node's place.
  showSelectedNode(m_tree->selectedNode());
}

void MainWindow::undo() {
  // Edits pending in the panel are applied or cancelled first (the command is disabled).
  if (!m_entryChanged && !m_importRunning) m_document->history().stack().undo();
}

void MainWindow::redo() {
  if (!m_entryChanged && !m_importRunning) m_document->history().stack().redo();
}

void MainWindow::showRestoredLibrary(int focus) {
  OidEntry *focused = m_document->library().entry(focus);
  if (focused) showEntry(EditorMode::Entry, focused);  // first, so that a filter keeps it in the tree
  rebuildTree(TreePlacement::KeepPlace, focused);
  // The panel shows its entry as restored, or else what is selected now.
  if (m_mode == EditorMode::Entry && m_current) {
    showEntry(EditorMode::Entry, m_current);
  } else {
    showSelectedNode(m_tree->selectedNode());
  }
}

void MainWindow::updateActions() {
  m_updateScheduled = false;
  const bool partial = m_partialActive;
  // A filter that matches nothing leaves the library's commands as they are.
  const bool hasNodes = m_tree->libraryModel()->nodeCount() > 0 || m_document->library().count() > 0;
  m_partialBox->setVisible(partial);
  m_editor->setEnabled(!partial);
  // Ticks belong to the nodes shown: the filter stays as it is while they are given.
  m_filterBox->setEnabled(!partial);
  const QUndoStack &history = m_document->history().stack();
  const bool historyFree = !m_entryChanged && !m_importRunning;
  m_commands->undo->setEnabled(historyFree && history.canUndo());
  m_commands->redo->setEnabled(historyFree && history.canRedo());
  m_commands->apply->setEnabled(!partial && m_entryChanged);
  m_commands->cancel->setEnabled(!partial && m_entryChanged);
  for (QAction *action : {m_commands->partialPrepare, m_commands->save, m_commands->saveAs, m_commands->find,
                          m_commands->findNext, m_commands->findPrevious, m_commands->replace}) {
    action->setEnabled(hasNodes);
  }
  m_commands->saveForMonitor->setEnabled(hasNodes && !partial);
  for (QAction *action : {m_commands->partialAll, m_commands->partialNone, m_commands->partialCancel,
                          m_commands->partialSave, m_commands->menuSavePartial}) {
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
  clearFilter();
  rebuildTree(TreePlacement::FirstNode);
  showEntry(EditorMode::Empty);
}

void MainWindow::openLibrary() {
  if (!settlePendingEdits()) return;
  if (!m_document->askToSave(QStringLiteral("Do you want to save them before proceeding?"))) return;
  const QString path = m_document->chooseFileToOpen();
  if (!path.isEmpty()) openAndRemember(path);
}

void MainWindow::openRecentLibrary(const QString &path) {
  if (!QFileInfo::exists(path)) {
    m_document->forgetRecentFile(path);
    m_dialogs.message(
        this, QMessageBox::Information,
        path + QStringLiteral("\r\nwas not found; it is taken off the list of recent libraries."),
        QMessageBox::Ok);
    return;
  }
  if (!settlePendingEdits()) return;
  if (!m_document->askToSave(QStringLiteral("Do you want to save them before proceeding?"))) return;
  openAndRemember(path);
}

void MainWindow::openDroppedLibrary(const QString &path) {
  if (m_importRunning || !settlePendingEdits()) return;
  if (!m_document->askToSave(QStringLiteral("Do you want to save them before proceeding?"))) return;
  openAndRemember(path);
}

void MainWindow::openAndRemember(const QString &path) {
  if (openLibraryFile(path)) m_document->addRecentFile(path);
}

bool MainWindow::openLibraryFile(const QString &path) {
  setStatusText(QStringLiteral("Loading..."));
  m_document->library().clear();
  clearFilter();
  // Nothing may point at the discarded entries while the window repaints.
  rebuildTree(TreePlacement::FirstNode);
  showEntry(EditorMode::Empty);
  setStatusText(QStringLiteral("Loading..."));
  repaint();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

  if (!m_document->open(path)) {
    // The library may hold a part of the file; it is not the document any more.
    m_document->setChanged(false);
    newLibrary();
    return false;
  }
  rebuildTree(TreePlacement::FirstNode);
  m_entryChanged = false;
  return true;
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
  if (!files.isEmpty()) importFiles(files);
}

void MainWindow::importDroppedFiles(const QStringList &files) {
  if (m_importRunning || !settlePendingEdits()) return;
  m_progressWindow->setCurrentFile(QString());
  m_document->useMibFiles(files);
  importFiles(files);
}

void MainWindow::importFiles(const QStringList &files) {
  if (m_importRunning) return;
  m_importRunning = true;
  m_drops->setEnabled(false);
  m_document->history().record(QStringLiteral("Import MIB File"), nullptr, [&] {
    try {
      m_import->importFiles(files, m_document->mibFolder(), readMibFolders(m_settings));
    } catch (...) {
      // The command has shown what it could; nothing more to report.
    }
    return nullptr;
  });
  m_progressWindow->hide();
  {
    // The rebuild lets the windows repaint as well; input still waits until it is done.
    ImportInputGuard guard;
    rebuildTree();
  }
  // The import may have replaced the shown entry: the panel shows what is selected now.
  showSelectedNode(m_tree->selectedNode());
  m_document->setChanged(true);
  m_logWindow->setLines(m_import->finish());
  m_importRunning = false;
  m_drops->setEnabled(true);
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
  m_document->history().record(QStringLiteral("Replace"), nullptr, [this] {
    m_search->replaceAll(m_document->library());
    return nullptr;
  });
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

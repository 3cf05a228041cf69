#include "mainwindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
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
#include "editorpanel.h"
#include "entryeditor.h"
#include "entryfilter.h"
#include "filechooser.h"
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

using Command = WindowCommands::Command;
using Mode = EditorPanel::Mode;

MainWindow::MainWindow(ProgramFolder program, SettingsStore &settings, UserDialogs &dialogs,
                       QString commandLineFile, QWidget *parent)
    : QMainWindow(parent),
      m_program(std::move(program)),
      m_settings(settings),
      m_dialogs(dialogs),
      m_files(std::make_unique<FileChooser>(m_program, settings, dialogs, this)),
      m_document(std::make_unique<LibraryDocument>(*m_files, dialogs, this)),
      m_aboutText(QStringLiteral("Quandrel Tolvane V3.5.6 for Volq 12 and later")),
      m_captionPrefix(m_aboutText + QStringLiteral(" - ")) {
  setObjectName(QStringLiteral("mainWindow"));
  buildWidgets();
  m_builder = std::make_unique<TreeBuilder>(*m_tree, m_document->library());
  m_panel = std::make_unique<EditorPanel>(*m_editor, *m_document);
  m_commands = new WindowCommands({*this, *m_editor, *m_partialBox, *m_tree}, m_document->history().stack(),
                                  m_files->recentFiles());
  connectCommands();
  connectState();
  m_drops = new FileDropHandler(*this);
  connect(m_drops, &FileDropHandler::libraryDropped, this, &MainWindow::openDroppedLibrary);
  connect(m_drops, &FileDropHandler::mibFilesDropped, this, &MainWindow::importDroppedFiles);

  setCaption();
  newLibrary();
  m_commands->action(Command::SaveForMonitor)->setVisible(!m_files->monitorFolder().isEmpty());
  updateCommands();

  m_progressWindow = new ImportProgressWindow(this);
  m_logWindow = new ImportLogWindow(m_program, m_dialogs, this);
  m_search = std::make_unique<TreeSearch>(*m_tree, m_dialogs, this);
  m_import = std::make_unique<MibImportCommand>(m_program, m_document->library(), this, *m_progressWindow,
                                                *m_logWindow, m_dialogs);
  m_progress = m_progressWindow;

  // The file named on the command line opens once the event loop runs, that is after the window
  // was shown: a message about the file then appears over the window, not on an empty screen.
  if (!commandLineFile.isEmpty())
    QTimer::singleShot(0, this, [this, commandLineFile] { openCommandLineFile(commandLineFile); });
}

MainWindow::~MainWindow() {
  // Nodes refer to entries: empty the tree before the library goes.
  disconnect(m_tree->libraryModel(), nullptr, this, nullptr);
  m_tree->vetoSelection()->setHandlersAttached(false);
  m_tree->libraryModel()->beginRebuild();
  m_tree->libraryModel()->endRebuild();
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
}

void MainWindow::connectCommands() {
  const auto run = [this](Command command, auto handler) {
    connect(m_commands->action(command), &QAction::triggered, this, handler);
  };
  LibraryDocument *const document = m_document.get();
  run(Command::New, &MainWindow::newLibrary);
  run(Command::Open, &MainWindow::openLibrary);
  run(Command::Save, [document] { document->save(); });
  run(Command::SaveAs, [document] { document->saveAs(); });
  run(Command::SaveForMonitor, [document] { document->saveForMonitor(); });
  run(Command::StartPartial, &MainWindow::startPartialSelection);
  run(Command::SavePartialFromMenu, &MainWindow::savePartialSelection);
  run(Command::ImportMib, &MainWindow::importMibFiles);
  run(Command::ShowLog, &MainWindow::showImportLog);
  run(Command::MibFolders, [this] { MibFoldersDialog::edit(m_settings, m_dialogs, this); });
  run(Command::Exit, &MainWindow::close);
  run(Command::Undo, &MainWindow::undo);
  run(Command::Redo, &MainWindow::redo);
  run(Command::Add, &MainWindow::addEntry);
  run(Command::Delete, &MainWindow::deleteSelected);
  run(Command::Find, [this] { m_search->find(); });
  run(Command::FindNext, &MainWindow::findNextEntry);
  run(Command::FindPrevious, [this] { m_search->step(false); });
  run(Command::Replace, &MainWindow::replaceInEntries);
  run(Command::Help, [this] { m_dialogs.openDocument(m_program.helpPage()); });
  run(Command::About, &MainWindow::showAbout);
  run(Command::Apply, &MainWindow::applyChanges);
  run(Command::Cancel, &MainWindow::cancelChanges);
  run(Command::CheckAll, [this] { setAllChecks(true); });
  run(Command::CheckNone, [this] { setAllChecks(false); });
  run(Command::CancelPartial, &MainWindow::cancelPartialSelection);
  run(Command::SavePartial, &MainWindow::savePartialSelection);
  connect(m_commands, &WindowCommands::recentLibraryChosen, this, &MainWindow::openRecentLibrary);
}

void MainWindow::connectState() {
  connect(m_document.get(), &LibraryDocument::fileNameChanged, this, &MainWindow::setCaption);
  connect(m_document.get(), &LibraryDocument::statusText, this, &MainWindow::setStatusText);
  connect(m_document.get(), &LibraryDocument::changedStateChanged, this, &MainWindow::setWindowModified);
  connect(m_document.get(), &LibraryDocument::aboutToSaveAs, this, &MainWindow::applyPendingEdits);
  connect(&m_document->history(), &LibraryHistory::restored, this, &MainWindow::showRestoredLibrary);
  VetoSelectionModel *selection = m_tree->vetoSelection();
  selection->setChangingHandler(
      [this](const QModelIndex &, const QModelIndex &) { return confirmSelectionChange(); });
  connect(selection, &VetoSelectionModel::selectionMoved, this, &MainWindow::showSelectedNode);
  connect(m_tree->libraryModel(), &LibraryTreeModel::checkBoxClicked, this, &MainWindow::checkNodeClicked);
  connect(m_filterBox, &FilterBox::textChanged, this, &MainWindow::filterTree);
  connect(m_filterBox, &FilterBox::focusEntered, this, [this] { m_builder->prepareFilter(); });
  connect(m_panel.get(), &EditorPanel::entryRenamed, this,
          [this](const OidEntry *entry) { rebuildTree(TreePlacement::KeepPlace, entry); });
  connect(m_panel.get(), &EditorPanel::partialActiveChanged, this, &MainWindow::showPartialMode);

  // The commands follow each state they depend on (see WindowCommands::State); an import
  // running is told by setImportRunning.
  connect(m_panel.get(), &EditorPanel::editedChanged, this, &MainWindow::updateCommands);
  connect(m_panel.get(), &EditorPanel::partialActiveChanged, this, &MainWindow::updateCommands);
  // Every change of the library ends in a rebuild of the tree.
  connect(m_tree->libraryModel(), &LibraryTreeModel::modelReset, this, &MainWindow::updateCommands);
  const QUndoStack &history = m_document->history().stack();
  connect(&history, &QUndoStack::canUndoChanged, this, &MainWindow::updateCommands);
  connect(&history, &QUndoStack::canRedoChanged, this, &MainWindow::updateCommands);
}

void MainWindow::updateCommands() {
  const QUndoStack &history = m_document->history().stack();
  m_commands->enableFor({
      // A filter that matches nothing leaves the library's commands as they are.
      .hasEntries = m_tree->libraryModel()->nodeCount() > 0 || m_document->library().count() > 0,
      .partialActive = m_panel->isPartialActive(),
      .entryEdited = m_panel->isEdited(),
      .importRunning = m_importRunning,
      .canUndo = history.canUndo(),
      .canRedo = history.canRedo(),
  });
}

void MainWindow::showPartialMode(bool active) {
  m_partialBox->setVisible(active);
  m_editor->setEnabled(!active);
  // Ticks belong to the nodes shown: the filter stays as it is while they are given.
  m_filterBox->setEnabled(!active);
}

void MainWindow::openCommandLineFile(const QString &path) {
  // At start-up the tree is rebuilt without a progress window.
  ImportProgress *const progress = std::exchange(m_progress, nullptr);
  openLibraryFile(path);
  m_progress = progress;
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
    m_progress->reportProgress(QStringLiteral("counterprog"), QStringLiteral("data for display"));
  }
  m_builder->rebuild(placement, preferred, m_panel->entry());
  showTreeCounts();
  if (m_progress) m_progress->reportProgress(QString(), QString());

  // The panel never keeps an entry the library has discarded.
  if (m_panel->entry() && !libraryHolds(m_panel->entry())) m_panel->show(Mode::Empty);
}

void MainWindow::filterTree(const QString &text) {
  m_builder->setFilterText(text, m_panel->entry());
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

void MainWindow::selectCurrentNode() {
  if (m_panel->mode() != Mode::Entry) return;
  const QModelIndex node = m_tree->libraryModel()->indexOfEntry(m_panel->entry());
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
  if (!m_panel->isEdited()) return true;
  const QMessageBox::StandardButton answer = askToApplyEdits();
  if (answer == QMessageBox::No) return true;
  if (answer == QMessageBox::Yes) {
    // New entries are stored only by Apply; their edits stay pending.
    if (m_panel->mode() == Mode::Entry) m_panel->store();
    m_document->setChanged(true);
  }
  return false;
}

bool MainWindow::settlePendingEdits() {
  if (!m_panel->isEdited()) return true;
  const QMessageBox::StandardButton answer = askToApplyEdits();
  if (answer == QMessageBox::Yes) {
    // A new entry is stored as Apply stores it.
    applyChanges();
    return true;
  }
  return answer == QMessageBox::No;
}

void MainWindow::showSelectedNode(const QModelIndex &node) {
  if (!node.isValid()) {
    m_panel->show(Mode::NewEntry);
  } else if (OidEntry *entry = m_tree->libraryModel()->entry(node)) {
    m_panel->show(Mode::Entry, entry);
  } else {
    m_panel->show(Mode::Empty);
  }
}

void MainWindow::applyChanges() {
  if (m_panel->mode() == Mode::Empty) return;
  m_panel->store();
  selectCurrentNode();
}

void MainWindow::applyPendingEdits() {
  if (m_panel->mode() == Mode::Entry && m_panel->isEdited()) applyChanges();
}

void MainWindow::cancelChanges() {
  m_panel->show(m_panel->mode(), m_panel->entry());
  selectCurrentNode();
}

void MainWindow::addEntry() {
  const EntryName parts = m_tree->libraryModel()->nameParts(m_tree->selectedNode());
  // Passes through the question about pending edits; whatever the answer, a new entry starts.
  m_tree->vetoSelection()->moveTo(QModelIndex());
  m_panel->show(Mode::NewEntry);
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
  m_panel->show(Mode::Empty);  // its entry may be gone
  rebuildTree();
  // The panel shows the neighbour that took the deleted node's place.
  showSelectedNode(m_tree->selectedNode());
}

void MainWindow::undo() {
  // Edits pending in the panel are applied or cancelled first (the command is disabled).
  if (!m_panel->isEdited() && !m_importRunning) m_document->history().stack().undo();
}

void MainWindow::redo() {
  if (!m_panel->isEdited() && !m_importRunning) m_document->history().stack().redo();
}

void MainWindow::showRestoredLibrary(int focus) {
  OidEntry *focused = m_document->library().entry(focus);
  if (focused) m_panel->show(Mode::Entry, focused);  // first, so that a filter keeps it in the tree
  rebuildTree(TreePlacement::KeepPlace, focused);
  // The panel shows its entry as restored, or else what is selected now.
  if (m_panel->mode() == Mode::Entry && m_panel->entry()) {
    m_panel->show(Mode::Entry, m_panel->entry());
  } else {
    showSelectedNode(m_tree->selectedNode());
  }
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
  m_panel->show(Mode::Empty);
}

void MainWindow::openLibrary() {
  if (!settlePendingEdits()) return;
  if (!m_document->askToSave(QStringLiteral("Do you want to save them before proceeding?"))) return;
  const QString path = m_files->libraryToOpen();
  if (!path.isEmpty()) openAndRemember(path);
}

void MainWindow::openRecentLibrary(const QString &path) {
  if (!QFileInfo::exists(path)) {
    m_files->forgetRecentFile(path);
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
  if (openLibraryFile(path)) m_files->addRecentFile(path);
}

bool MainWindow::openLibraryFile(const QString &path) {
  setStatusText(QStringLiteral("Loading..."));
  m_document->library().clear();
  clearFilter();
  // Nothing may point at the discarded entries while the window repaints.
  rebuildTree(TreePlacement::FirstNode);
  m_panel->show(Mode::Empty);
  setStatusText(QStringLiteral("Loading..."));
  repaint();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

  if (!m_document->open(path)) {
    // The library may hold a part of the file; it is not the document any more.
    m_document->setChanged(false);
    newLibrary();
    return false;
  }
  // The panel stays empty, without edits, until a node is chosen.
  rebuildTree(TreePlacement::FirstNode);
  return true;
}

// --- Partial selection ---

void MainWindow::startPartialSelection() {
  m_tree->libraryModel()->setAllChecks(false);
  m_panel->setPartialActive(true);
  updateCounter();
}

void MainWindow::setAllChecks(bool checked) {
  m_tree->libraryModel()->setAllChecks(checked);
  updateCounter();
}

void MainWindow::cancelPartialSelection() {
  m_tree->libraryModel()->removeCheckBoxes();
  m_panel->setPartialActive(false);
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
  const QStringList files = m_files->mibFilesToImport();
  if (!files.isEmpty()) importFiles(files);
}

void MainWindow::importDroppedFiles(const QStringList &files) {
  if (m_importRunning || !settlePendingEdits()) return;
  m_progressWindow->setCurrentFile(QString());
  m_files->useMibFiles(files);
  importFiles(files);
}

void MainWindow::importFiles(const QStringList &files) {
  if (m_importRunning) return;
  setImportRunning(true);
  m_document->history().record(QStringLiteral("Import MIB File"), nullptr, [&] {
    try {
      m_import->importFiles(files, m_files->mibFolder(), readMibFolders(m_settings));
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
  setImportRunning(false);
}

void MainWindow::setImportRunning(bool running) {
  m_importRunning = running;
  // Neither drops nor undo and redo may touch the library while the import writes it.
  m_drops->setEnabled(!running);
  updateCommands();
}

void MainWindow::showImportLog() {
  m_logWindow->show();
  m_logWindow->raise();
  m_logWindow->activateWindow();
}

void MainWindow::findNextEntry() {
  m_search->step(true);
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
  if (m_panel->mode() == Mode::Entry && !m_panel->isEdited() && m_panel->entry())
    m_panel->show(Mode::Entry, m_panel->entry());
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

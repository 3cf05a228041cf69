#include "mainwindow.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QSplitter>
#include <QTimer>
#include <QUndoStack>

#include <algorithm>
#include <functional>
#include <unordered_set>
#include <utility>

#include "aboutbox.h"
#include "devicecommands.h"
#include "devicesecrets.h"
#include "editorpanel.h"
#include "entryeditor.h"
#include "entryfilter.h"
#include "filechooser.h"
#include "filedrophandler.h"
#include "filterbox.h"
#include "importinputguard.h"
#include "importlogwindow.h"
#include "importoptionsettings.h"
#include "importprogresswindow.h"
#include "librarydocument.h"
#include "libraryhistory.h"
#include "librarytreemodel.h"
#include "librarytreeview.h"
#include "mainwindowwidgets.h"
#include "mibfoldersdialog.h"
#include "mibfoldersettings.h"
#include "mibimportcommand.h"
#include "oidentry.h"
#include "oidlibrary.h"
#include "partialselection.h"
#include "partialselectionbox.h"
#include "settingsstore.h"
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
  m_ui = MainWindowWidgets::build(*this);
  m_builder = std::make_unique<TreeBuilder>(*m_ui.tree, m_document->library());
  m_panel = std::make_unique<EditorPanel>(*m_ui.editor, *m_document, m_dialogs, this);
  m_partial = new PartialSelection(*m_ui.tree->libraryModel(), *m_ui.partialBox, *m_panel, *m_document, this);
  m_commands = new WindowCommands({*this, *m_ui.editor, *m_ui.partialBox, *m_ui.tree},
                                  m_document->history().stack(), m_files->recentFiles());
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
  m_search = std::make_unique<TreeSearch>(*m_ui.tree, m_dialogs, this);
  m_import = std::make_unique<MibImportCommand>(m_program, m_document->library(), this, *m_progressWindow,
                                                *m_logWindow, m_dialogs);
  m_progress = m_progressWindow;
  // TOLVANE_KEYCHAIN=off keeps device secrets in memory only (tests must not touch a keychain).
  m_device = std::make_unique<DeviceCommands>(
      *this, m_settings, m_dialogs,
      std::make_unique<DeviceSecrets>(qEnvironmentVariable("TOLVANE_KEYCHAIN") != QStringLiteral("off")));

  // The file named on the command line opens once the event loop runs, that is after the window
  // was shown: a message about the file then appears over the window, not on an empty screen.
  if (!commandLineFile.isEmpty())
    QTimer::singleShot(0, this, [this, commandLineFile] { openCommandLineFile(commandLineFile); });
}

MainWindow::~MainWindow() {
  m_device.reset();
  // The commands stop following the state: the panel goes first, and the history empties
  // itself as the document goes.
  disconnect(m_ui.tree->libraryModel(), nullptr, this, nullptr);
  disconnect(&m_document->history().stack(), nullptr, this, nullptr);
  // The document reports its changed state while its history empties, and the panel its edits
  // as it goes: neither may reach a window that is half gone.
  disconnect(m_document.get(), nullptr, this, nullptr);
  disconnect(&m_document->history(), nullptr, this, nullptr);
  disconnect(m_panel.get(), nullptr, this, nullptr);
  // Nodes refer to entries: empty the tree before the library goes.
  m_ui.tree->vetoSelection()->setHandlersAttached(false);
  m_ui.tree->libraryModel()->beginRebuild();
  m_ui.tree->libraryModel()->endRebuild();
}

void MainWindow::connectCommands() {
  const auto run = [this](Command command, auto handler) {
    connect(m_commands->action(command), &QAction::triggered, this, handler);
  };
  LibraryDocument *const document = m_document.get();
  run(Command::New, &MainWindow::newLibrary);
  run(Command::Open, &MainWindow::openLibrary);
  // A save asks about edits not applied first, as the other file commands do: what the panel
  // shows is what the user expects in the file.
  run(Command::Save, [this, document] {
    if (m_panel->settlePendingEdits()) document->save();
  });
  run(Command::SaveAs, [this, document] {
    if (m_panel->settlePendingEdits()) document->saveAs();
  });
  run(Command::SaveForMonitor, [this, document] {
    if (m_panel->settlePendingEdits()) document->saveForMonitor();
  });
  run(Command::StartPartial, [this] { m_partial->start(); });
  run(Command::SavePartialFromMenu, [this] { m_partial->save(); });
  run(Command::ImportMib, &MainWindow::importMibFiles);
  QAction *unitsFromClause = m_commands->action(Command::UnitsFromClause);
  unitsFromClause->setChecked(readImportOptions(m_settings).unitsFromClause);
  connect(unitsFromClause, &QAction::toggled, this, [this](bool checked) {
    ImportOptions options = readImportOptions(m_settings);
    options.unitsFromClause = checked;
    writeImportOptions(m_settings, options);  // a store that cannot be written keeps it for the run
  });
  run(Command::ShowLog, &MainWindow::showImportLog);
  run(Command::MibFolders, [this] { MibFoldersDialog::edit(m_settings, m_dialogs, this); });
  run(Command::Exit, &MainWindow::close);
  // Edits pending in the panel are applied or cancelled first (the commands are disabled).
  run(Command::Undo, [this] {
    if (m_panel->isEdited() || m_importRunning) return;
    QUndoStack &stack = m_document->history().stack();
    const QUndoCommand *undone = stack.index() > 0 ? stack.command(stack.index() - 1) : nullptr;
    stack.undo();
    reselectDeletedNode(undone);
  });
  run(Command::Redo, [this] {
    if (!m_panel->isEdited() && !m_importRunning) m_document->history().stack().redo();
  });
  run(Command::Add, &MainWindow::addEntry);
  run(Command::Delete, &MainWindow::deleteSelected);
  run(Command::Find, [this] { m_search->find(); });
  run(Command::FindNext, &MainWindow::findNextEntry);
  run(Command::FindPrevious, [this] { m_search->step(false); });
  run(Command::Replace, &MainWindow::replaceInEntries);
  run(Command::Help, &MainWindow::showHelp);
  run(Command::About, &MainWindow::showAbout);
  run(Command::Apply, [this] { m_panel->apply(); });
  run(Command::Cancel, [this] { m_panel->cancel(); });
  run(Command::CheckAll, [this] { m_partial->setAllChecks(true); });
  run(Command::CheckNone, [this] { m_partial->setAllChecks(false); });
  run(Command::CancelPartial, [this] { m_partial->cancel(); });
  run(Command::SavePartial, [this] { m_partial->save(); });
  connect(m_commands, &WindowCommands::recentLibraryChosen, this, &MainWindow::openRecentLibrary);
}

void MainWindow::connectState() {
  connect(m_document.get(), &LibraryDocument::fileNameChanged, this, &MainWindow::setCaption);
  connect(m_document.get(), &LibraryDocument::statusText, this, &MainWindow::setStatusText);
  connect(m_document.get(), &LibraryDocument::saveEnded, this, &MainWindow::showTreeCounts);
  connect(m_document.get(), &LibraryDocument::changedStateChanged, this, &MainWindow::showModifiedMark);
  connect(m_document.get(), &LibraryDocument::aboutToSaveAs, m_panel.get(), &EditorPanel::applyPendingEdits);
  connect(&m_document->history(), &LibraryHistory::restored, this, &MainWindow::showRestoredLibrary);
  VetoSelectionModel *selection = m_ui.tree->vetoSelection();
  selection->setChangingHandler(
      [this](const QModelIndex &, const QModelIndex &) { return m_panel->confirmSelectionChange(); });
  connect(selection, &VetoSelectionModel::selectionMoved, this, &MainWindow::showSelectedNode);
  connect(m_ui.filterBox, &FilterBox::textChanged, this, &MainWindow::filterTree);
  m_ui.tree->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(m_ui.tree, &QWidget::customContextMenuRequested, this, &MainWindow::showTreeMenu);
  m_filterPause = new QTimer(this);
  m_filterPause->setSingleShot(true);
  m_filterPause->setInterval(250);
  connect(m_filterPause, &QTimer::timeout, this, [this] { applyFilter(m_ui.filterBox->text()); });
  // Ctrl+L goes to the filter from anywhere in the window, its text selected to be typed over.
  auto *toFilter = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this);
  connect(toFilter, &QShortcut::activated, this, [this] {
    if (!m_ui.filterBox->isEnabled()) return;
    m_ui.filterBox->setFocus(Qt::ShortcutFocusReason);
    m_ui.filterBox->selectAll();
  });
  connect(m_ui.filterBox, &FilterBox::focusEntered, this, [this] { m_builder->prepareFilter(); });
  connect(m_panel.get(), &EditorPanel::entryRenamed, this,
          [this](const OidEntry *entry) { rebuildTree(TreePlacement::KeepPlace, entry); });
  connect(m_panel.get(), &EditorPanel::editsClosed, this, &MainWindow::selectCurrentNode);
  connect(m_panel.get(), &EditorPanel::partialActiveChanged, this, &MainWindow::showPartialMode);

  // The commands follow each state they depend on (see WindowCommands::State); an import
  // running is told by setImportRunning.
  connect(m_panel.get(), &EditorPanel::editedChanged, this, &MainWindow::updateCommands);
  connect(m_panel.get(), &EditorPanel::editedChanged, this, &MainWindow::showModifiedMark);
  connect(m_panel.get(), &EditorPanel::partialActiveChanged, this, &MainWindow::updateCommands);
  // Every change of the library ends in a rebuild of the tree.
  connect(m_ui.tree->libraryModel(), &LibraryTreeModel::modelReset, this, &MainWindow::updateCommands);
  const QUndoStack &history = m_document->history().stack();
  connect(&history, &QUndoStack::canUndoChanged, this, &MainWindow::updateCommands);
  connect(&history, &QUndoStack::canRedoChanged, this, &MainWindow::updateCommands);
}

void MainWindow::updateCommands() {
  const QUndoStack &history = m_document->history().stack();
  m_commands->enableFor({
      // A filter that matches nothing leaves the library's commands as they are.
      .hasEntries = m_ui.tree->libraryModel()->nodeCount() > 0 || m_document->library().count() > 0,
      .partialActive = m_panel->isPartialActive(),
      .entryEdited = m_panel->isEdited(),
      .importRunning = m_importRunning,
      .canUndo = history.canUndo(),
      .canRedo = history.canRedo(),
  });
}

void MainWindow::showPartialMode(bool active) {
  m_ui.partialBox->setVisible(active);
  m_ui.editor->setEnabled(!active);
  // Ticks belong to the nodes shown: the filter stays as it is while they are given.
  m_ui.filterBox->setEnabled(!active);
}

void MainWindow::openCommandLineFile(const QString &path) {
  // At start-up the tree is rebuilt without a progress window. A library opened this way (as a
  // file manager does) is one the user chose: it goes on the recent list like any other.
  ImportProgress *const progress = std::exchange(m_progress, nullptr);
  openAndRemember(path);
  m_progress = progress;
}

void MainWindow::restoreWindowState() {
  const auto stored = [this](const QString &valueName) {
    return QByteArray::fromBase64(
        m_settings.readValue(SettingsStore::programKey(), valueName).value_or(QString()).toLatin1());
  };
  const QByteArray geometry = stored(QStringLiteral("WindowGeometry"));
  if (!geometry.isEmpty()) restoreGeometry(geometry);
  const QByteArray splitter = stored(QStringLiteral("WindowSplitter"));
  if (!splitter.isEmpty()) m_ui.splitter->restoreState(splitter);
  const QByteArray columns = stored(QStringLiteral("TreeColumns"));
  if (!columns.isEmpty()) m_ui.tree->header()->restoreState(columns);
}

void MainWindow::storeWindowState() {
  // The folders first: writing these creates the program's key, after which the folders are read
  // from it.
  m_files->keepStartFolders();
  const auto store = [this](const QString &valueName, const QByteArray &state) {
    const QString text = QString::fromLatin1(state.toBase64());
    if (m_settings.readValue(SettingsStore::programKey(), valueName) != text)
      m_settings.writeValue(SettingsStore::programKey(), valueName, text);
  };
  store(QStringLiteral("WindowGeometry"), saveGeometry());
  store(QStringLiteral("WindowSplitter"), m_ui.splitter->saveState());
  store(QStringLiteral("TreeColumns"), m_ui.tree->header()->saveState());
}

void MainWindow::showEvent(QShowEvent *event) {
  // Restored when first shown, so that it wins over the size the window was given on creation.
  if (!m_windowStateRestored) {
    m_windowStateRestored = true;
    restoreWindowState();
  }
  QMainWindow::showEvent(event);
}

SearchDialog *MainWindow::searchDialog() const {
  return m_search ? m_search->dialog() : nullptr;
}

QString MainWindow::statusText() const {
  return m_ui.status->text();
}

void MainWindow::setStatusText(const QString &text) {
  m_ui.status->setText(text);
}

void MainWindow::setCaption() {
  // "[*]" shows "*" while the library has unsaved changes; one in the file name stays as it is.
  QString file = m_document->fileName();
  file.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
  setWindowTitle(m_captionPrefix + file + QStringLiteral("[*]"));
  showModifiedMark();
}

void MainWindow::showModifiedMark() {
  // Edits not applied yet are work not saved as well.
  setWindowModified(m_document->isChanged() || (m_panel && m_panel->isEdited()));
}

// --- Tree and editor panel ---

void MainWindow::rebuildTree(TreePlacement placement, const OidEntry *preferred) {
  if (m_progress) {
    m_progress->showProgress();
    m_progress->reportProgress(ProgressKind::Processing, QStringLiteral("data for display"));
  }
  m_builder->rebuild(placement, preferred, m_panel->entry());
  showTreeCounts();
  if (m_progress) m_progress->hideProgress();

  m_panel->letDiscardedEntryGo();
}

void MainWindow::filterTree(const QString &text) {
  // The search is quick; building or taking down a tree of many thousand nodes is not. Such a
  // tree (one or two letters typed, the box emptied, the first letters on the whole library)
  // waits for a pause in the typing, so that keys never wait for a tree the next key replaces.
  constexpr int kNodesAtOnce = 2000;
  m_filterPause->stop();
  const int shown = text.isEmpty() ? m_document->library().count() : m_builder->countMatches(text);
  const int showing = m_ui.tree->libraryModel()->entryNodeCount();
  if (std::max(shown, showing) > kNodesAtOnce && text != m_builder->filter().text()) {
    showPendingMatches(text.isEmpty() ? -1 : shown);
    m_filterPause->start();
    return;
  }
  applyFilter(text);
}

void MainWindow::applyFilter(const QString &text) {
  m_filterPause->stop();
  m_builder->setFilterText(text, m_panel->entry());
  m_ui.tree->setHighlightText(text);
  showTreeCounts();
  followTreeSelection();
}

void MainWindow::showPendingMatches(int count) {
  m_ui.matches->setVisible(count >= 0);
  if (count >= 0)
    m_ui.matches->setText(
        QStringLiteral("%1 of %2 OIDs match").arg(count).arg(m_document->library().count()));
}

void MainWindow::followTreeSelection() {
  // A rebuild selects quietly; the panel must still show what the tree selects. Edits pending
  // keep their entry in the panel.
  const QModelIndex node = m_ui.tree->selectedNode();
  if (!node.isValid() || m_panel->isEdited()) return;
  OidEntry *entry = m_ui.tree->libraryModel()->entry(node);
  const bool shown =
      entry ? m_panel->mode() == Mode::Entry && m_panel->entry() == entry : m_panel->mode() == Mode::Empty;
  if (!shown) showSelectedNode(node);
}

void MainWindow::setFilterCondition(EntryFilter::Condition condition) {
  m_builder->setFilterCondition(std::move(condition), m_panel->entry());
  showTreeCounts();
}

void MainWindow::tickEntries(const std::function<bool(const OidEntry &)> &ticked) {
  if (!m_panel->isPartialActive()) m_partial->start();
  m_partial->tickEntries(ticked);
}

void MainWindow::clearFilter() {
  m_filterPause->stop();
  const QSignalBlocker blocker(m_ui.filterBox);
  m_ui.filterBox->clear();
  m_builder->clearFilter();
  m_ui.tree->setHighlightText(QString());
}

void MainWindow::showTreeCounts() {
  const LibraryTreeModel *model = m_ui.tree->libraryModel();
  setStatusText(QString::number(model->entryNodeCount()) + QStringLiteral(" OIDs in ") +
                QString::number(model->groupNodeCount()) + QStringLiteral(" Groups"));
  const EntryFilter &filter = m_builder->filter();
  m_ui.matches->setVisible(filter.isActive());
  if (!filter.isActive()) return;
  QString text = QStringLiteral("%1 of %2 OIDs match").arg(filter.matchCount()).arg(filter.entryCount());
  // A match the name does not show is a puzzle: the status says where the text is.
  const OidEntry *selected = m_ui.tree->libraryModel()->entry(m_ui.tree->selectedNode());
  if (selected) {
    switch (filter.matchedField(*selected)) {
      case EntryFilter::Field::Oid:
        text += QStringLiteral("; the selected one in its OID");
        break;
      case EntryFilter::Field::Indicator:
        text += QStringLiteral("; the selected one in its indicator");
        break;
      case EntryFilter::Field::Description:
        text += QStringLiteral("; the selected one in its description");
        break;
      case EntryFilter::Field::Name:
      case EntryFilter::Field::None:
        break;
    }
  }
  m_ui.matches->setText(text);
}

void MainWindow::fillTreeMenu(QMenu &menu, const QModelIndex &node) {
  const LibraryTreeModel *model = m_ui.tree->libraryModel();
  const QModelIndex row = node.sibling(node.row(), 0);
  const OidEntry *entry = model->entry(row);
  const bool editable = !m_importRunning && !m_panel->isPartialActive();
  QAction *copyOid = menu.addAction(QStringLiteral("Copy &OID"), this,
                                    [entry] { QGuiApplication::clipboard()->setText(entry->oid); });
  copyOid->setObjectName(QStringLiteral("copyOidAction"));
  copyOid->setEnabled(entry != nullptr);
  // An entry's whole name; an agent's or a group's name as its entries' names start.
  const QString name = entry ? entry->name : model->namePrefix(row);
  QAction *copyName = menu.addAction(QStringLiteral("Copy &Name"), this,
                                     [name] { QGuiApplication::clipboard()->setText(name); });
  copyName->setObjectName(QStringLiteral("copyNameAction"));
  menu.addSeparator();
  QAction *add = menu.addAction(QStringLiteral("&Add OID Here..."), this, &MainWindow::addEntry);
  add->setObjectName(QStringLiteral("addHereAction"));
  add->setEnabled(editable);
  QAction *remove = menu.addAction(QStringLiteral("&Delete"), this, &MainWindow::deleteSelected);
  remove->setObjectName(QStringLiteral("deleteHereAction"));
  remove->setEnabled(editable);
  menu.addSeparator();
  QAction *expand = menu.addAction(QStringLiteral("&Expand All Below"), this,
                                   [this, row] { m_ui.tree->expandRecursively(row); });
  expand->setObjectName(QStringLiteral("expandBelowAction"));
  QAction *collapse = menu.addAction(QStringLiteral("&Collapse All Below"), this, [this, row] {
    // Collapsed from the bottom up, so that the node opens again as it was closed.
    std::vector<QModelIndex> pending{row};
    for (size_t i = 0; i < pending.size(); ++i) {
      const QModelIndex parent = pending[i];
      for (int child = 0; child < m_ui.tree->libraryModel()->rowCount(parent); ++child)
        pending.push_back(m_ui.tree->libraryModel()->index(child, 0, parent));
    }
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) m_ui.tree->collapse(*it);
  });
  collapse->setObjectName(QStringLiteral("collapseBelowAction"));
  const bool hasChildren = model->rowCount(row) > 0;
  expand->setEnabled(hasChildren);
  collapse->setEnabled(hasChildren);
}

void MainWindow::showTreeMenu(const QPoint &at) {
  const QModelIndex node = m_ui.tree->indexAt(at);
  if (!node.isValid()) return;
  // The commands work on the selected node: the click selects it first (asking about edits).
  if (!m_ui.tree->vetoSelection()->moveTo(node)) return;
  QMenu menu(this);
  fillTreeMenu(menu, node);
  menu.exec(m_ui.tree->viewport()->mapToGlobal(at));
}

void MainWindow::selectCurrentNode() {
  if (m_panel->mode() != Mode::Entry) return;
  m_ui.tree->libraryModel()->refreshEntry(m_panel->entry());  // Apply may have changed its columns
  const QModelIndex node = m_ui.tree->libraryModel()->indexOfEntry(m_panel->entry());
  if (!node.isValid()) return;
  m_ui.tree->vetoSelection()->moveTo(node);
  m_ui.tree->scrollTo(node);
  m_ui.tree->setFocus(Qt::OtherFocusReason);
}

void MainWindow::showSelectedNode(const QModelIndex &node) {
  if (m_builder->filter().isActive()) showTreeCounts();  // which field the selected entry matched
  if (!node.isValid()) {
    m_panel->show(Mode::NewEntry);
  } else if (OidEntry *entry = m_ui.tree->libraryModel()->entry(node)) {
    m_panel->show(Mode::Entry, entry);
  } else {
    m_panel->show(Mode::Empty);
  }
}

void MainWindow::addEntry() {
  const EntryName parts = m_ui.tree->libraryModel()->nameParts(m_ui.tree->selectedNode());
  // Passes through the question about pending edits; whatever the answer, a new entry starts.
  m_ui.tree->vetoSelection()->moveTo(QModelIndex());
  m_panel->show(Mode::NewEntry);
  if (!parts.agent.isEmpty()) m_ui.editor->typeAgent(parts.agent);
  if (!parts.group.isEmpty()) m_ui.editor->typeGroup(parts.group);
  m_ui.editor->focusAgent();
}

void MainWindow::deleteSelected() {
  const LibraryTreeModel *model = m_ui.tree->libraryModel();
  const QModelIndex node = m_ui.tree->selectedNode();
  if (!node.isValid()) {
    m_panel->cancel();
    return;
  }
  // Under a filter only the entries the tree shows go: the user sees what Delete removes.
  std::unordered_set<const OidEntry *> shown;
  if (m_builder->filter().isActive()) {
    const std::vector<const OidEntry *> entries = model->shownEntries();
    shown.insert(entries.begin(), entries.end());
  }
  const QString prefix = model->namePrefix(node);
  const bool wholeName = model->kind(node) == LibraryTreeModel::NodeKind::Entry;
  int kept = 0;
  if (!shown.empty()) {
    for (int i = 0, n = m_document->library().count(); i < n; ++i) {
      const QString &name = std::as_const(m_document->library()).entry(i)->name;
      const bool named = wholeName ? name == prefix : name.startsWith(prefix);
      if (named && !shown.count(std::as_const(m_document->library()).entry(i))) ++kept;
    }
  }
  const bool wasExpanded = m_ui.tree->isExpanded(node);
  const LibraryTreeModel::NodeKind deletedKind = model->kind(node);
  const int deleted = m_document->deleteEntries(
      prefix, wholeName,
      shown.empty() ? std::function<bool(const OidEntry &)>()
                    : [&shown](const OidEntry &entry) { return shown.count(&entry) > 0; });
  const QUndoStack &stack = m_document->history().stack();
  // Keyed by the step; a step freed and another one made at its place is overwritten here, and
  // only delete steps are looked up.
  if (stack.index() > 0) {
    const QUndoCommand *step = stack.command(stack.index() - 1);
    if (deletedKind == LibraryTreeModel::NodeKind::Entry) {
      m_deletedNodes.erase(step);
    } else {
      m_deletedNodes[step] = {deletedKind, wasExpanded};
    }
  }
  m_panel->show(Mode::Empty);  // its entry may be gone
  rebuildTree();
  // The panel shows the neighbour that took the deleted node's place, or nothing when the tree
  // selects nothing (never a new entry the user did not ask for).
  const QModelIndex selected = m_ui.tree->selectedNode();
  if (selected.isValid()) showSelectedNode(selected);
  if (kept > 0)
    setStatusText(
        QStringLiteral("%1 OIDs deleted; %2 hidden by the filter were kept.").arg(deleted).arg(kept));
}

void MainWindow::reselectDeletedNode(const QUndoCommand *undone) {
  // Undo brings back the first entry of a deleted agent or group; the node the user deleted is
  // what is selected again, expanded or collapsed as it was.
  const auto deleted = m_deletedNodes.find(undone);
  if (deleted == m_deletedNodes.end() || undone->text() != QStringLiteral("Delete OID")) return;
  QModelIndex node = m_ui.tree->selectedNode();
  const int levelsUp = deleted->second.kind == LibraryTreeModel::NodeKind::Agent ? 2 : 1;
  for (int i = 0; i < levelsUp && node.isValid(); ++i) node = node.parent();
  if (!node.isValid()) return;
  m_ui.tree->vetoSelection()->moveTo(node);
  if (!deleted->second.expanded) m_ui.tree->collapse(node);
  m_ui.tree->scrollTo(node);
  showSelectedNode(node);
}

void MainWindow::showRestoredLibrary(int focus) {
  OidEntry *focused = m_document->library().entry(focus);
  if (focused) m_panel->show(Mode::Entry, focused);  // first, so that a filter keeps it in the tree
  rebuildTree(TreePlacement::KeepPlace, focused);
  // The panel shows its entry as restored, or else what is selected now.
  if (m_panel->mode() == Mode::Entry && m_panel->entry()) {
    m_panel->show(Mode::Entry, m_panel->entry());
  } else {
    showSelectedNode(m_ui.tree->selectedNode());
  }
}

// --- File commands ---

void MainWindow::closeEvent(QCloseEvent *event) {
  // The library is being written; the window closes once the import is over.
  if (!m_importRunning && settleUnsavedWork(QStringLiteral("exiting"))) {
    storeWindowState();
    event->accept();
  } else {
    event->ignore();
  }
}

bool MainWindow::mayLeaveDocument() {
  return settleUnsavedWork(QStringLiteral("proceeding"));
}

bool MainWindow::settleUnsavedWork(const QString &beforeWhat) {
  if (!m_panel->isEdited())
    return m_document->askToSave(QStringLiteral("Do you want to save them before ") + beforeWhat + u'?');
  // An edit applied is a change to save: one question covers both.
  const QMessageBox::StandardButton answer = m_dialogs.message(
      this, QMessageBox::Warning,
      QStringLiteral("Data was edited and your latest changes have not been saved yet.\n\rDo you want to "
                     "apply and save them before ") +
          beforeWhat + u'?',
      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  if (answer == QMessageBox::Yes) {
    m_panel->apply();
    return m_document->save();
  }
  return answer == QMessageBox::No;
}

void MainWindow::newLibrary() {
  if (!mayLeaveDocument()) return;
  m_document->reset();
  if (m_device) m_device->forgetLibrary();
  m_deletedNodes.clear();
  clearFilter();
  rebuildTree(TreePlacement::FirstNode);
  m_panel->show(Mode::Empty);
}

void MainWindow::openLibrary() {
  if (!mayLeaveDocument()) return;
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
  if (mayLeaveDocument()) openAndRemember(path);
}

void MainWindow::openDroppedLibrary(const QString &path) {
  if (!m_importRunning && mayLeaveDocument()) openAndRemember(path);
}

void MainWindow::openAndRemember(const QString &path) {
  if (openLibraryFile(path)) m_files->addRecentFile(path);
}

bool MainWindow::openLibraryFile(const QString &path) {
  setStatusText(QStringLiteral("Loading..."));
  m_document->library().clear();
  if (m_device) m_device->forgetLibrary();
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
  m_deletedNodes.clear();  // the history starts afresh
  // The panel stays empty, without edits, until a node is chosen.
  rebuildTree(TreePlacement::FirstNode);
  return true;
}

// --- Import, search and the program ---

void MainWindow::importMibFiles() {
  if (m_importRunning) return;
  // The import empties the panel: edits not applied are settled first.
  if (!m_panel->settlePendingEdits()) return;
  m_progressWindow->setCurrentFile(QString());
  const QStringList files = m_files->mibFilesToImport();
  if (!files.isEmpty()) importFiles(files);
}

void MainWindow::importFilesAtStart(const QStringList &files) {
  QTimer::singleShot(0, this, [this, files] { importDroppedFiles(files); });
}

void MainWindow::importDroppedFiles(const QStringList &files) {
  if (m_importRunning || !m_panel->settlePendingEdits()) return;
  m_progressWindow->setCurrentFile(QString());
  m_files->useMibFiles(files);
  importFiles(files);
}

void MainWindow::importFiles(const QStringList &files) {
  if (m_importRunning) return;
  setImportRunning(true);
  m_document->history().record(QStringLiteral("Import MIB File"), nullptr, [&] {
    try {
      ImportOptions options;
      options.unitsFromClause = m_commands->action(Command::UnitsFromClause)->isChecked();
      m_import->importFiles(files, m_files->mibFolder(), readMibFolders(m_settings), options);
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
  showSelectedNode(m_ui.tree->selectedNode());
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

void MainWindow::showHelp() {
  const QString page = m_program.helpPage();
  if (m_dialogs.openDocument(page)) return;
  m_dialogs.message(this, QMessageBox::Information,
                    QStringLiteral("The help could not be shown: no program to view ") +
                        QDir::toNativeSeparators(page) + QStringLiteral(" was found on this system."),
                    QMessageBox::Ok);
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

#include "mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "aboutbox.h"
#include "entryeditor.h"
#include "entrysearch.h"
#include "importinputguard.h"
#include "importprogress.h"
#include "libraryerror.h"
#include "librarytreemodel.h"
#include "librarytreeview.h"
#include "importlogwindow.h"
#include "mibfoldersdialog.h"
#include "mibfoldersettings.h"
#include "mibimportcommand.h"
#include "oidentry.h"
#include "oidlibrary.h"
#include "partialselectionbox.h"
#include "importprogresswindow.h"
#include "searchdialog.h"
#include "settingsstore.h"
#include "userdialogs.h"
#include "lookupstore.h"
#include "vetoselectionmodel.h"

namespace {

const QString kMonitorKey = QStringLiteral("\\software\\quandrel\\Volq Network Monitor\\Setup");
const QString kOwnKeyRead = QStringLiteral("\\SOFTWARE\\Quandrel\\Tolvane");
const QString kOwnKeyWrite = QStringLiteral("\\software\\quandrel\\Tolvane");

// A stored folder as the program uses it: the text unchanged, with a separator appended unless
// it ends in one (so an empty text becomes the root folder).
QString withTrailingSeparator(const QString &folder) {
#ifdef Q_OS_WIN
  if (folder.endsWith(u'\\') || folder.endsWith(u'/')) return folder;
  return folder + u'\\';
#else
  if (folder.endsWith(u'/')) return folder;
  return folder + u'/';
#endif
}

QString folderOf(const QString &path) {
  return withTrailingSeparator(QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
}

// A name typed without an extension in a library dialog gets ".vqlib".
QString withLibraryExtension(const QString &path) {
  const QFileInfo info(path);
  if (!info.suffix().isEmpty() || info.fileName().isEmpty()) return path;
  return path + QStringLiteral(".vqlib");
}

QString errorText(const std::exception &error) {
  if (const auto *libraryError = dynamic_cast<const LibraryError *>(&error)) return libraryError->message();
  return QString::fromUtf8(error.what());
}

}  // namespace

MainWindow::MainWindow(ProgramFolder program, SettingsStore &settings, UserDialogs &dialogs, QString commandLineFile,
               QWidget *parent)
    : QMainWindow(parent),
      m_program(std::move(program)),
      m_settings(settings),
      m_dialogs(dialogs),
      m_commandLineFile(std::move(commandLineFile)) {
  setObjectName(QStringLiteral("Form1"));
  buildWidgets();
  buildActions();
  qApp->installEventFilter(this);
  initialize();
  // After initialize, as at start-up the tree is rebuilt without a progress window.
  createWindows();
}

void MainWindow::createWindows() {
  m_progressWindow = new ImportProgressWindow(this);
  m_logWindow = new ImportLogWindow(m_program, m_dialogs, this);
  m_searchDialog = new SearchDialog(this);
  m_import = std::make_unique<MibImportCommand>(m_program, *m_library, this, *m_progressWindow, *m_logWindow,
                                                m_dialogs);
  setProgressWindow(m_progressWindow);
}

MainWindow::~MainWindow() {
  qApp->removeEventFilter(this);
  releaseDocument();
}

void MainWindow::buildWidgets() {
  m_tree = new LibraryTreeView;
  m_tree->setObjectName(QStringLiteral("Treeview"));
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
  m_status->setObjectName(QStringLiteral("StatusLabel"));
  statusBar()->addWidget(m_status, 1);
  resize(1000, 700);

  VetoSelectionModel *selection = m_tree->vetoSelection();
  selection->setChangingHandler(
      [this](const QModelIndex &from, const QModelIndex &to) { return confirmSelectionChange(from, to); });
  connect(selection, &VetoSelectionModel::selectionMoved, this, &MainWindow::showSelectedNode);
  connect(m_tree->libraryModel(), &LibraryTreeModel::checkBoxClicked, this, &MainWindow::checkNodeClicked);
  connect(m_editor, &EntryEditor::edited, this, &MainWindow::markEntryChanged);
}

QAction *MainWindow::makeAction(const char *objectName, const QString &text, void (MainWindow::*handler)()) {
  auto *action = new QAction(text, this);
  action->setObjectName(QString::fromLatin1(objectName));
  connect(action, &QAction::triggered, this, [this, handler] {
    (this->*handler)();
    scheduleUpdate();
  });
  return action;
}

void MainWindow::buildActions() {
  Actions &a = m_actions;
  a.newFile = makeAction("NewOIDFile1", QStringLiteral("New..."), &MainWindow::newLibrary);
  a.open = makeAction("Open1", QStringLiteral("Open..."), &MainWindow::openLibrary);
  a.save = makeAction("Save1", QStringLiteral("Save Complete Library"), &MainWindow::saveLibrary);
  a.saveAs = makeAction("SaveAs1", QStringLiteral("Save Complete Library As..."), &MainWindow::saveLibraryAs);
  a.saveToVolq =
      makeAction("SaveToVOLQ1", QStringLiteral("Save for Volq Network Monitor"), &MainWindow::saveForMonitor);
  a.partialPrepare = makeAction("POPrepareAction", QStringLiteral("Enable Partial Selection"),
                                &MainWindow::startPartialSelection);
  a.menuSavePartial = makeAction("MenuSavePartialAction", QStringLiteral("Save Partial Selection As..."),
                                 &MainWindow::savePartialSelection);
  a.importMib = makeAction("MIB1", QStringLiteral("Import MIB File..."), &MainWindow::importMibFiles);
  a.showLog = makeAction("ShowLog1", QStringLiteral("Show Import Log..."), &MainWindow::showImportLog);
  a.exit = makeAction("Exit1", QStringLiteral("Exit"), &MainWindow::exitProgram);
  a.add = makeAction("Add1", QStringLiteral("Add OID..."), &MainWindow::addEntry);
  a.remove = makeAction("Delete1", QStringLiteral("Delete OID"), &MainWindow::deleteSelected);
  a.find = makeAction("FindAction", QStringLiteral("Find..."), &MainWindow::find);
  a.findNext = makeAction("FindNextAction", QStringLiteral("Find Next"), &MainWindow::findNext);
  a.findPrevious =
      makeAction("FindPreviousAction", QStringLiteral("Find Previous"), &MainWindow::findPrevious);
  a.replace = makeAction("Findreplace1", QStringLiteral("Replace..."), &MainWindow::replace);
  a.help = makeAction("Help2", QStringLiteral("Help..."), &MainWindow::showHelp);
  a.about = makeAction("About1", QStringLiteral("About"), &MainWindow::showAbout);
  a.apply = makeAction("ChangesApplyAction", QStringLiteral("Apply"), &MainWindow::applyChanges);
  a.cancel = makeAction("ChangesCancelAction", QStringLiteral("Cancel"), &MainWindow::cancelChanges);
  a.partialAll = makeAction("POAllAction", QStringLiteral("All"), &MainWindow::checkAll);
  a.partialNone = makeAction("PONoneAction", QStringLiteral("None"), &MainWindow::checkNone);
  a.partialCancel = makeAction("POCancelAction", QStringLiteral("Cancel"), &MainWindow::cancelPartialSelection);
  a.partialSave = makeAction("POSaveAction", QStringLiteral("Save As..."), &MainWindow::savePartialSelection);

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

  QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
  file->addActions({a.newFile, a.open, a.save, a.saveAs});
  file->addSeparator();
  file->addAction(a.saveToVolq);
  file->addSeparator();
  file->addActions({a.partialPrepare, a.menuSavePartial});
  file->addSeparator();
  file->addActions({a.importMib, a.showLog});
  file->addAction(makeAction("MibFoldersAction", QStringLiteral("MIB Folders..."), &MainWindow::editMibFolders));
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

void MainWindow::initialize() {
  m_aboutText = QStringLiteral("Quandrel Tolvane V3.5.6 for Volq 12 and later");
  m_captionPrefix = m_aboutText + QStringLiteral(" - ");
  m_library = std::make_unique<OidLibrary>();
  m_partialLibrary = std::make_unique<OidLibrary>();
  m_fileName.clear();
  setCaption();
  newLibrary();

  const QString programFolder = withTrailingSeparator(QDir::toNativeSeparators(m_program.root()));
  const std::optional<QString> installPath = m_settings.readValue(kMonitorKey, QStringLiteral("installpath"));
  m_monitorFolder = installPath ? withTrailingSeparator(*installPath) : QString();
  const bool ownKey = m_settings.keyExists(kOwnKeyRead);
  m_mibFolder = ownKey ? withTrailingSeparator(
                           m_settings.readValue(kOwnKeyRead, QStringLiteral("mibpath")).value_or(QString()))
                     : programFolder;
  m_libraryFolder = ownKey ? withTrailingSeparator(
                           m_settings.readValue(kOwnKeyRead, QStringLiteral("oidpath")).value_or(QString()))
                     : programFolder;

  m_actions.saveToVolq->setVisible(!m_monitorFolder.isEmpty());

  if (!m_commandLineFile.isEmpty()) openLibraryFile(m_commandLineFile);
  updateActions();
}

void MainWindow::releaseDocument() {
  // Nodes refer to entries: empty the tree before the libraries go.
  if (m_library) {
    m_tree->vetoSelection()->setHandlersAttached(false);
    m_tree->libraryModel()->beginRebuild();
    m_tree->libraryModel()->endRebuild();
    m_current = nullptr;
  }
  m_library.reset();
  m_partialLibrary.reset();
}

QString MainWindow::statusText() const {
  return m_status->text();
}

void MainWindow::setStatusText(const QString &text) {
  m_status->setText(text);
}

void MainWindow::setCaption() {
  setWindowTitle(m_captionPrefix + m_fileName);
}

QString MainWindow::libraryFilter() const {
  return QStringLiteral("Quandrel SNMP Library (*.vqlib)");
}

bool MainWindow::guarded(const std::function<void()> &step) {
  try {
    step();
    return true;
  } catch (const std::exception &error) {
    m_dialogs.message(this, QMessageBox::Critical, errorText(error), QMessageBox::Ok);
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Tree and editor panel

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

  const int count = m_library->count();
  model->beginRebuild(count);
  for (int i = 0; i < count; ++i) {
    OidEntry *entry = m_library->entry(i);
    model->addEntry(entry->name, entry);
  }
  model->endRebuild();

  m_tree->collapseAll();
  if (model->rowCount() > 0) {
    const QModelIndex first = model->index(0, 0);
    m_tree->expand(first);
    m_tree->selectQuietly(first);
    m_tree->scrollTo(first, QAbstractItemView::PositionAtTop);
  }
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
  for (int i = 0, n = m_library->count(); i < n; ++i) {
    if (m_library->entry(i) == entry) return true;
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
  if (!name.isEmpty()) m_library->fillWithLookup(lines, name);
  m_editor->setLookupLines(lines);
}

void MainWindow::storeEntry(OidEntry *target) {
  OidEntry *entry = target;
  if (!entry) {
    // Added while its name is still empty, so it replaces no entry of the name it gets below.
    entry = new OidEntry;
    m_library->add(entry);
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

bool MainWindow::confirmSelectionChange(const QModelIndex &, const QModelIndex &) {
  if (!m_entryChanged) return true;
  const QMessageBox::StandardButton answer =
      m_dialogs.message(this, QMessageBox::Question, QStringLiteral("Data was edited.\r\nApply the changes?"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  if (answer == QMessageBox::No) return true;
  if (answer == QMessageBox::Yes) {
    // New entries are stored only by Apply; their edits stay pending.
    if (m_mode == EditorMode::Entry) storeEntry(m_current);
    m_libraryChanged = true;
    scheduleUpdate();
  }
  return false;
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
  m_libraryChanged = true;
  m_actions.apply->setEnabled(false);
  m_actions.cancel->setEnabled(false);
  selectCurrentNode();
}

void MainWindow::cancelChanges() {
  showEntry(m_mode, m_current);
  m_actions.apply->setEnabled(false);
  m_actions.cancel->setEnabled(false);
  selectCurrentNode();
}

void MainWindow::addEntry() {
  LibraryTreeModel *model = m_tree->libraryModel();
  const QModelIndex node = m_tree->selectedNode();
  QString agent;
  QString group;
  if (node.isValid()) {
    switch (model->kind(node)) {
      case LibraryTreeModel::NodeKind::Agent:
        agent = model->caption(node);
        break;
      case LibraryTreeModel::NodeKind::Group:
        group = model->caption(node);
        agent = model->caption(node.parent());
        break;
      case LibraryTreeModel::NodeKind::Entry:
        group = model->caption(node.parent());
        agent = model->caption(node.parent().parent());
        break;
    }
  }
  // Passes through the question about pending edits; whatever the answer, a new entry starts.
  m_tree->vetoSelection()->moveTo(QModelIndex());
  showEntry(EditorMode::NewEntry);
  if (!agent.isEmpty()) m_editor->typeAgent(agent);
  if (!group.isEmpty()) m_editor->typeGroup(group);
  m_editor->focusAgent();
}

void MainWindow::deleteSelected() {
  LibraryTreeModel *model = m_tree->libraryModel();
  const QModelIndex node = m_tree->selectedNode();
  if (!node.isValid()) {
    cancelChanges();
    return;
  }
  const LibraryTreeModel::NodeKind kind = model->kind(node);
  QString path;
  switch (kind) {
    case LibraryTreeModel::NodeKind::Entry:
      path = model->caption(node.parent().parent()) + u'|' + model->caption(node.parent()) + u'|' +
             model->caption(node);
      break;
    case LibraryTreeModel::NodeKind::Group:
      path = model->caption(node.parent()) + u'|' + model->caption(node) + u'|';
      break;
    case LibraryTreeModel::NodeKind::Agent:
      path = model->caption(node) + u'|';
      break;
  }
  const bool wholeName = kind == LibraryTreeModel::NodeKind::Entry;
  m_library->removeIf([&](const OidEntry &entry) {
    return wholeName ? entry.name == path : entry.name.startsWith(path);
  });
  m_libraryChanged = true;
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
  m_actions.saveToVolq->setEnabled(hasNodes && !partial);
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

// ---------------------------------------------------------------------------------------------
// File commands

bool MainWindow::askToSave(const QString &secondLine) {
  if (!m_libraryChanged) return true;
  const QMessageBox::StandardButton answer =
      m_dialogs.message(this, QMessageBox::Warning,
                        QStringLiteral("Your latest changes have not been saved yet.\n\r") + secondLine,
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  if (answer == QMessageBox::Yes) {
    saveLibrary();
    return !m_libraryChanged;
  }
  if (answer == QMessageBox::No) {
    m_libraryChanged = false;
    return true;
  }
  return false;
}

bool MainWindow::askToSaveBeforeProceeding() {
  return askToSave(QStringLiteral("Do you want to save them before proceeding?"));
}

bool MainWindow::askToSaveBeforeExit() {
  return askToSave(QStringLiteral("Do you want to save them before exiting?"));
}

void MainWindow::closeEvent(QCloseEvent *event) {
  // The library is being written; the window closes once the import is over.
  if (m_importRunning) {
    event->ignore();
    return;
  }
  if (askToSaveBeforeExit()) {
    event->accept();
  } else {
    event->ignore();
  }
}

void MainWindow::newLibrary() {
  if (!askToSaveBeforeProceeding()) return;
  m_fileName.clear();
  m_library->clear();
  rebuildTree();
  showEntry(EditorMode::Empty);
  setCaption();
}

void MainWindow::storeFolder(const QString &valueName, const QString &folder) {
  // Written only when it changed; a store that cannot be written keeps the folder for this run.
  const std::optional<QString> stored = m_settings.readValue(kOwnKeyWrite, valueName);
  if (!stored || *stored != folder) m_settings.writeValue(kOwnKeyWrite, valueName, folder);
}

void MainWindow::openLibrary() {
  if (!askToSaveBeforeProceeding()) return;
  QString path =
      m_dialogs.openFileName(this, {QStringLiteral("Open Library"), m_libraryFolder, QString(), libraryFilter()});
  if (path.isEmpty()) return;
  if (!QFileInfo::exists(path)) path = withLibraryExtension(path);
  m_libraryFolder = folderOf(path);
  storeFolder(QStringLiteral("oidpath"), m_libraryFolder);
  openLibraryFile(path);
}

void MainWindow::openLibraryFile(const QString &path) {
  setStatusText(QStringLiteral("Loading..."));
  m_library->clear();
  // Nothing may point at the discarded entries while the window repaints.
  rebuildTree();
  showEntry(EditorMode::Empty);
  setStatusText(QStringLiteral("Loading..."));
  repaint();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

  QString message;
  const bool loaded = guarded([&] { message = m_library->loadFile(path); });
  if (!loaded || !message.isEmpty()) {
    if (loaded) m_dialogs.message(this, QMessageBox::Information, message, QMessageBox::Ok);
    // The library may hold a part of the file; it is not the document any more.
    m_libraryChanged = false;
    newLibrary();
    return;
  }
  rebuildTree();
  m_libraryChanged = false;
  m_entryChanged = false;
  m_fileName = path;
  setCaption();
}

void MainWindow::writeLibrary(OidLibrary &library, const QString &path) {
  library.saveToFile(path);
}

void MainWindow::saveLibrary() {
  if (m_fileName.isEmpty()) {
    saveLibraryAs();
    return;
  }
  setStatusText(QStringLiteral("Saving..."));
  if (!guarded([&] { writeLibrary(*m_library, m_fileName); })) return;
  m_libraryChanged = false;
  setStatusText(QString());
}

void MainWindow::saveLibraryAs() {
  if (m_mode == EditorMode::Entry && m_entryChanged) applyChanges();
  QString path = m_dialogs.saveFileName(
      this, {QStringLiteral("Save Complete Library As"), m_libraryFolder, QString(), libraryFilter()});
  if (path.isEmpty()) return;
  path = withLibraryExtension(path);
  m_libraryFolder = folderOf(path);
  storeFolder(QStringLiteral("oidpath"), m_libraryFolder);
  setStatusText(QStringLiteral("Saving..."));
  m_fileName = path;
  if (!guarded([&] { writeLibrary(*m_library, m_fileName); })) return;
  m_libraryChanged = false;
  setCaption();
  setStatusText(QString());
}

void MainWindow::saveForMonitor() {
  if (m_mode == EditorMode::Entry && m_entryChanged) applyChanges();
  const QString folder = m_monitorFolder + QStringLiteral("volqlibs");
  QDir().mkpath(folder);
  if (!m_fileName.isEmpty()) {
    const QString target = withTrailingSeparator(folder) + QFileInfo(m_fileName).fileName();
    guarded([&] { writeLibrary(*m_library, target); });
    return;
  }
  QString path = m_dialogs.saveFileName(
      this, {QStringLiteral("Save for Volq Network Monitor"), folder, QString(), libraryFilter()});
  if (path.isEmpty()) return;
  path = withLibraryExtension(path);
  m_fileName = path;
  if (!guarded([&] { writeLibrary(*m_library, m_fileName); })) return;
  m_libraryChanged = false;
  setCaption();
}

// ---------------------------------------------------------------------------------------------
// Partial selection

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
  setSubtreeCheck(node, checked);
  updateCounter();
}

void MainWindow::setSubtreeCheck(const QModelIndex &node, bool checked) {
  m_tree->libraryModel()->setSubtreeCheck(node, checked);
}

void MainWindow::updateCounter() {
  const LibraryTreeModel *model = m_tree->libraryModel();
  m_partialBox->setCounter(model->checkedLeafCount(), model->leafCount());
}

void MainWindow::savePartialSelection() {
  const QString prefill = m_partialFolder + QStringLiteral("Partial ") + QFileInfo(m_fileName).fileName();
  QString path = m_dialogs.saveFileName(
      this, {QStringLiteral("Save Partial Selection As"), QString(), prefill, libraryFilter()});
  if (path.isEmpty()) return;
  path = withLibraryExtension(path);
  m_partialFolder = folderOf(path);
  m_partialLibrary->clear();
  for (OidEntry *entry : m_tree->libraryModel()->checkedEntries()) {
    auto *copy = new OidEntry;
    copy->assign(*entry);
    m_partialLibrary->add(copy);
    if (!entry->lookupName.isEmpty()) {
      m_partialLibrary->lookups()
          .lookup(entry->lookupName)
          ->assign(*m_library->lookups().lookup(entry->lookupName));
    }
  }
  if (!guarded([&] { writeLibrary(*m_partialLibrary, path); })) return;
  cancelPartialSelection();
}

// ---------------------------------------------------------------------------------------------
// Import

void MainWindow::importMibFiles() {
  if (m_importRunning) return;
  m_progressWindow->setCurrentFile(QString());
  const QStringList files = m_dialogs.openFileNames(
      this, {QStringLiteral("Import MIB File"), m_mibFolder, QString(),
             QStringLiteral("MIB Files (*.mib *.my *.txt);;mib File (*.mib);;my File (*.my);;Any File (*)")});
  if (files.isEmpty()) return;
  m_mibFolder = folderOf(files.first());
  storeFolder(QStringLiteral("mibpath"), m_mibFolder);

  m_importRunning = true;
  try {
    m_import->importFiles(files, m_mibFolder, readMibFolders(m_settings));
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
  m_libraryChanged = true;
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

// ---------------------------------------------------------------------------------------------
// Search and replace

void MainWindow::find() {
  m_searchDialog->prepareFind();
  m_dialogs.runModal(*m_searchDialog);
  if (m_searchDialog->result() != QDialog::Accepted) return;
  m_searchPosition = QPersistentModelIndex();
  searchStep(true);
}

void MainWindow::findNext() {
  searchStep(true);
}

void MainWindow::findPrevious() {
  searchStep(false);
}

void MainWindow::replace() {
  m_searchDialog->prepareReplace();
  m_dialogs.runModal(*m_searchDialog);
  if (m_searchDialog->result() != QDialog::Accepted) return;
  replaceInEntries();
}

void MainWindow::searchStep(bool forward) {
  const LibraryTreeModel &model = *m_tree->libraryModel();
  // Every rebuild resets the model, which leaves the persistent position invalid: the search
  // starts again at the first node and never touches a node that is gone.
  QModelIndex node = m_searchPosition.isValid() ? entrysearch::step(model, m_searchPosition, forward) : model.index(0, 0);
  while (node.isValid() && !nodeMatches(node)) node = entrysearch::step(model, node, forward);
  if (!node.isValid()) {
    m_searchPosition = QPersistentModelIndex();
    m_dialogs.message(this, QMessageBox::Information,
                      u'"' + m_searchDialog->findEdit()->text() + QStringLiteral("\" not found!"),
                      QMessageBox::Ok);
    return;
  }
  m_searchPosition = node;
  for (QModelIndex parent = node.parent(); parent.isValid(); parent = parent.parent()) m_tree->expand(parent);
  if (m_tree->vetoSelection()->moveTo(node)) m_tree->scrollTo(node);
}

bool MainWindow::nodeMatches(const QModelIndex &node) const {
  const OidEntry *entry = m_tree->libraryModel()->entry(node);
  return entry && entrysearch::matches(*entry, m_searchDialog->options());
}

void MainWindow::replaceInEntries() {
  const SearchOptions options = m_searchDialog->options();
  const LibraryTreeModel &model = *m_tree->libraryModel();
  for (QModelIndex node = model.index(0, 0); node.isValid(); node = entrysearch::step(model, node, true)) {
    if (OidEntry *entry = model.entry(node)) entrysearch::replaceIn(*entry, options);
  }
  m_libraryChanged = true;
  rebuildTree();
  // The panel shows the entry as it is now, unless the user has edits of its own pending there.
  if (m_mode == EditorMode::Entry && !m_entryChanged && m_current) showEntry(EditorMode::Entry, m_current);
}

// ---------------------------------------------------------------------------------------------
// Program commands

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

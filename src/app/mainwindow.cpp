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
#include "logwindow.h"
#include "mibimportcommand.h"
#include "oiddata.h"
#include "oidfile.h"
#include "partialselectionbox.h"
#include "progressform.h"
#include "searchdlg.h"
#include "settingsstore.h"
#include "userdialogs.h"
#include "vekproperty.h"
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

TForm1::TForm1(ProgramFolder program, SettingsStore &settings, UserDialogs &dialogs, QString commandLineFile,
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
  FormCreate();
  // After FormCreate, as at start-up the tree is rebuilt without a progress window.
  createWindows();
}

void TForm1::createWindows() {
  m_progressForm = new TProgressForm(this);
  m_logwindow = new Tlogwindow(m_program, m_dialogs, this);
  m_searchdlg = new Tsearchdlg(this);
  m_import = std::make_unique<MibImportCommand>(m_program, *m_oidlist, this, *m_progressForm, *m_logwindow,
                                                m_dialogs);
  setProgressWindow(m_progressForm);
}

TForm1::~TForm1() {
  qApp->removeEventFilter(this);
  FormDestroy();
}

void TForm1::buildWidgets() {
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
      [this](const QModelIndex &from, const QModelIndex &to) { return TreeviewChanging(from, to); });
  connect(selection, &VetoSelectionModel::selectionMoved, this, &TForm1::TreeviewChange);
  connect(m_tree->libraryModel(), &LibraryTreeModel::checkBoxClicked, this, &TForm1::TreeviewCheckBoxClick);
  connect(m_editor, &EntryEditor::edited, this, &TForm1::MarkEntryChanged);
}

QAction *TForm1::makeAction(const char *objectName, const QString &text, void (TForm1::*handler)()) {
  auto *action = new QAction(text, this);
  action->setObjectName(QString::fromLatin1(objectName));
  connect(action, &QAction::triggered, this, [this, handler] {
    (this->*handler)();
    scheduleUpdate();
  });
  return action;
}

void TForm1::buildActions() {
  Actions &a = m_actions;
  a.newFile = makeAction("NewOIDFile1", QStringLiteral("New..."), &TForm1::NewOIDFile1Click);
  a.open = makeAction("Open1", QStringLiteral("Open..."), &TForm1::Open1Click);
  a.save = makeAction("Save1", QStringLiteral("Save Complete Library"), &TForm1::Save1Click);
  a.saveAs = makeAction("SaveAs1", QStringLiteral("Save Complete Library As..."), &TForm1::SaveAs1Click);
  a.saveToVolq =
      makeAction("SaveToVOLQ1", QStringLiteral("Save for Volq Network Monitor"), &TForm1::SaveToVOLQ1Click);
  a.partialPrepare = makeAction("POPrepareAction", QStringLiteral("Enable Partial Selection"),
                                &TForm1::POPrepareActionExecute);
  a.menuSavePartial = makeAction("MenuSavePartialAction", QStringLiteral("Save Partial Selection As..."),
                                 &TForm1::POSaveActionExecute);
  a.importMib = makeAction("MIB1", QStringLiteral("Import MIB File..."), &TForm1::MIB1Click);
  a.showLog = makeAction("ShowLog1", QStringLiteral("Show Import Log..."), &TForm1::ShowLog1Click);
  a.exit = makeAction("Exit1", QStringLiteral("Exit"), &TForm1::Exit1Click);
  a.add = makeAction("Add1", QStringLiteral("Add OID..."), &TForm1::Add1Click);
  a.remove = makeAction("Delete1", QStringLiteral("Delete OID"), &TForm1::Delete1Click);
  a.find = makeAction("FindAction", QStringLiteral("Find..."), &TForm1::FindActionExecute);
  a.findNext = makeAction("FindNextAction", QStringLiteral("Find Next"), &TForm1::FindNextActionExecute);
  a.findPrevious =
      makeAction("FindPreviousAction", QStringLiteral("Find Previous"), &TForm1::FindPreviousActionExecute);
  a.replace = makeAction("Findreplace1", QStringLiteral("Replace..."), &TForm1::Findreplace1Click);
  a.help = makeAction("Help2", QStringLiteral("Help..."), &TForm1::Help2Click);
  a.about = makeAction("About1", QStringLiteral("About"), &TForm1::About1Click);
  a.apply = makeAction("ChangesApplyAction", QStringLiteral("Apply"), &TForm1::ChangesApplyActionExecute);
  a.cancel = makeAction("ChangesCancelAction", QStringLiteral("Cancel"), &TForm1::ChangesCancelActionExecute);
  a.partialAll = makeAction("POAllAction", QStringLiteral("All"), &TForm1::POAllActionExecute);
  a.partialNone = makeAction("PONoneAction", QStringLiteral("None"), &TForm1::PONoneActionExecute);
  a.partialCancel = makeAction("POCancelAction", QStringLiteral("Cancel"), &TForm1::POCancelActionExecute);
  a.partialSave = makeAction("POSaveAction", QStringLiteral("Save As..."), &TForm1::POSaveActionExecute);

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

void TForm1::FormCreate() {
  m_aboutstring = QStringLiteral("Quandrel Tolvane V3.5.6 for Volq 12 and later");
  m_captionstring = m_aboutstring + QStringLiteral(" - ");
  m_oidlist = std::make_unique<TOidFile>();
  m_partialoidlist = std::make_unique<TOidFile>();
  m_filename.clear();
  setCaption();
  NewOIDFile1Click();

  const QString programFolder = withTrailingSeparator(QDir::toNativeSeparators(m_program.root()));
  const std::optional<QString> installPath = m_settings.readValue(kMonitorKey, QStringLiteral("installpath"));
  m_volqpath = installPath ? withTrailingSeparator(*installPath) : QString();
  const bool ownKey = m_settings.keyExists(kOwnKeyRead);
  m_mibpath = ownKey ? withTrailingSeparator(
                           m_settings.readValue(kOwnKeyRead, QStringLiteral("mibpath")).value_or(QString()))
                     : programFolder;
  m_oidpath = ownKey ? withTrailingSeparator(
                           m_settings.readValue(kOwnKeyRead, QStringLiteral("oidpath")).value_or(QString()))
                     : programFolder;

  m_actions.saveToVolq->setVisible(!m_volqpath.isEmpty());

  if (!m_commandLineFile.isEmpty()) OpenLibraryFile(m_commandLineFile);
  ActionList1Update();
}

void TForm1::FormDestroy() {
  // Nodes refer to entries: empty the tree before the libraries go.
  if (m_oidlist) {
    m_tree->vetoSelection()->setHandlersAttached(false);
    m_tree->libraryModel()->beginRebuild();
    m_tree->libraryModel()->endRebuild();
    m_current = nullptr;
  }
  m_oidlist.reset();
  m_partialoidlist.reset();
}

QString TForm1::statusText() const {
  return m_status->text();
}

void TForm1::setStatusText(const QString &text) {
  m_status->setText(text);
}

void TForm1::setCaption() {
  setWindowTitle(m_captionstring + m_filename);
}

QString TForm1::libraryFilter() const {
  return QStringLiteral("Quandrel SNMP Library (*.vqlib)");
}

bool TForm1::guarded(const std::function<void()> &step) {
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

void TForm1::RebuildTree() {
  VetoSelectionModel *selection = m_tree->vetoSelection();
  LibraryTreeModel *model = m_tree->libraryModel();
  const bool attached = selection->handlersAttached();
  m_tree->setUpdatesEnabled(false);
  selection->setHandlersAttached(false);
  if (m_progress) {
    m_progress->showProgress();
    m_progress->HandleImportProgress(QStringLiteral("counterprog"), QStringLiteral("data for display"));
  }

  const int count = m_oidlist->count();
  model->beginRebuild(count);
  for (int i = 0; i < count; ++i) {
    TOidData *entry = m_oidlist->GetOidData(i);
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
  if (m_progress) m_progress->HandleImportProgress(QString(), QString());

  // The panel never keeps an entry the library has discarded.
  if (m_current && !libraryHolds(m_current)) ShowEntry(EditorMode::Empty);
  scheduleUpdate();
}

bool TForm1::libraryHolds(const TOidData *entry) const {
  for (int i = 0, n = m_oidlist->count(); i < n; ++i) {
    if (m_oidlist->GetOidData(i) == entry) return true;
  }
  return false;
}

void TForm1::ShowEntry(EditorMode mode, TOidData *entry) {
  if (mode == EditorMode::Entry && !entry) mode = EditorMode::NewEntry;
  if (mode == EditorMode::Entry) {
    m_editor->fill(*entry);
    ShowLookup();
  } else {
    m_editor->clear();
  }
  m_editor->setControlsEnabled(mode != EditorMode::Empty);
  m_entrychanged = false;
  m_actions.apply->setEnabled(false);
  m_actions.cancel->setEnabled(false);
  m_current = mode == EditorMode::Entry ? entry : nullptr;
  m_mode = mode;
}

void TForm1::ShowLookup() {
  QStringList lines;
  const QString name = m_editor->lookupName();
  if (!name.isEmpty()) m_oidlist->fillWithLookup(lines, name);
  m_editor->setLookupLines(lines);
}

void TForm1::StoreEntry(TOidData *target) {
  TOidData *entry = target;
  if (!entry) {
    // Added while its name is still empty, so it replaces no entry of the name it gets below.
    entry = new TOidData;
    m_oidlist->add(entry);
  }
  m_entrychanged = false;
  const QString name = m_editor->composedName();
  m_editor->storeFields(*entry);
  if (name != entry->name) {
    entry->name = name;
    RebuildTree();
    m_current = entry;
    m_mode = EditorMode::Entry;
  }
}

void TForm1::MarkEntryChanged() {
  m_entrychanged = true;
  m_actions.apply->setEnabled(!m_partialActive);
  m_actions.cancel->setEnabled(!m_partialActive);
}

void TForm1::SelectCurrentNode() {
  if (m_mode != EditorMode::Entry) return;
  const QModelIndex node = m_tree->libraryModel()->indexOfEntry(m_current);
  if (!node.isValid()) return;
  m_tree->vetoSelection()->moveTo(node);
  m_tree->scrollTo(node);
  m_tree->setFocus(Qt::OtherFocusReason);
}

bool TForm1::TreeviewChanging(const QModelIndex &, const QModelIndex &) {
  if (!m_entrychanged) return true;
  const QMessageBox::StandardButton answer =
      m_dialogs.message(this, QMessageBox::Question, QStringLiteral("Data was edited.\r\nApply the changes?"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  if (answer == QMessageBox::No) return true;
  if (answer == QMessageBox::Yes) {
    // New entries are stored only by Apply; their edits stay pending.
    if (m_mode == EditorMode::Entry) StoreEntry(m_current);
    m_listchanged = true;
    scheduleUpdate();
  }
  return false;
}

void TForm1::TreeviewChange(const QModelIndex &node) {
  LibraryTreeModel *model = m_tree->libraryModel();
  if (!node.isValid()) {
    ShowEntry(EditorMode::NewEntry);
  } else if (TOidData *entry = model->entry(node)) {
    ShowEntry(EditorMode::Entry, entry);
  } else {
    ShowEntry(EditorMode::Empty);
  }
  scheduleUpdate();
}

void TForm1::ChangesApplyActionExecute() {
  if (m_mode == EditorMode::Empty) return;
  StoreEntry(m_current);
  m_listchanged = true;
  m_actions.apply->setEnabled(false);
  m_actions.cancel->setEnabled(false);
  SelectCurrentNode();
}

void TForm1::ChangesCancelActionExecute() {
  ShowEntry(m_mode, m_current);
  m_actions.apply->setEnabled(false);
  m_actions.cancel->setEnabled(false);
  SelectCurrentNode();
}

void TForm1::Add1Click() {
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
  ShowEntry(EditorMode::NewEntry);
  if (!agent.isEmpty()) m_editor->typeAgent(agent);
  if (!group.isEmpty()) m_editor->typeGroup(group);
  m_editor->focusAgent();
}

void TForm1::Delete1Click() {
  LibraryTreeModel *model = m_tree->libraryModel();
  const QModelIndex node = m_tree->selectedNode();
  if (!node.isValid()) {
    ChangesCancelActionExecute();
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
  m_oidlist->removeIf([&](const TOidData &entry) {
    return wholeName ? entry.name == path : entry.name.startsWith(path);
  });
  m_listchanged = true;
  m_current = nullptr;  // it may be gone
  RebuildTree();
  ShowEntry(EditorMode::Empty);
}

void TForm1::ActionList1Update() {
  m_updateScheduled = false;
  const bool partial = m_partialActive;
  const bool hasNodes = m_tree->libraryModel()->nodeCount() > 0;
  m_partialBox->setVisible(partial);
  m_editor->setEnabled(!partial);
  m_actions.apply->setEnabled(!partial && m_entrychanged);
  m_actions.cancel->setEnabled(!partial && m_entrychanged);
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

void TForm1::scheduleUpdate() {
  if (m_updateScheduled) return;
  m_updateScheduled = true;
  // Runs once the events queued now are handled, that is when the application goes idle.
  QTimer::singleShot(0, this, &TForm1::ActionList1Update);
}

bool TForm1::eventFilter(QObject *watched, QEvent *event) {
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

bool TForm1::askToSave(const QString &secondLine) {
  if (!m_listchanged) return true;
  const QMessageBox::StandardButton answer =
      m_dialogs.message(this, QMessageBox::Warning,
                        QStringLiteral("Your latest changes have not been saved yet.\n\r") + secondLine,
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  if (answer == QMessageBox::Yes) {
    Save1Click();
    return !m_listchanged;
  }
  if (answer == QMessageBox::No) {
    m_listchanged = false;
    return true;
  }
  return false;
}

bool TForm1::AskToSave() {
  return askToSave(QStringLiteral("Do you want to save them before proceeding?"));
}

bool TForm1::FormCloseQuery() {
  return askToSave(QStringLiteral("Do you want to save them before exiting?"));
}

void TForm1::closeEvent(QCloseEvent *event) {
  // The library is being written; the window closes once the import is over.
  if (m_importRunning) {
    event->ignore();
    return;
  }
  if (FormCloseQuery()) {
    event->accept();
  } else {
    event->ignore();
  }
}

void TForm1::NewOIDFile1Click() {
  if (!AskToSave()) return;
  m_filename.clear();
  m_oidlist->clear();
  RebuildTree();
  ShowEntry(EditorMode::Empty);
  setCaption();
}

void TForm1::storeFolder(const QString &valueName, const QString &folder) {
  // Written only when it changed; a store that cannot be written keeps the folder for this run.
  const std::optional<QString> stored = m_settings.readValue(kOwnKeyWrite, valueName);
  if (!stored || *stored != folder) m_settings.writeValue(kOwnKeyWrite, valueName, folder);
}

void TForm1::Open1Click() {
  if (!AskToSave()) return;
  QString path =
      m_dialogs.openFileName(this, {QStringLiteral("Open Library"), m_oidpath, QString(), libraryFilter()});
  if (path.isEmpty()) return;
  if (!QFileInfo::exists(path)) path = withLibraryExtension(path);
  m_oidpath = folderOf(path);
  storeFolder(QStringLiteral("oidpath"), m_oidpath);
  OpenLibraryFile(path);
}

void TForm1::OpenLibraryFile(const QString &path) {
  setStatusText(QStringLiteral("Loading..."));
  m_oidlist->clear();
  // Nothing may point at the discarded entries while the window repaints.
  RebuildTree();
  ShowEntry(EditorMode::Empty);
  setStatusText(QStringLiteral("Loading..."));
  repaint();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

  QString message;
  const bool loaded = guarded([&] { message = m_oidlist->loadfromfile(path); });
  if (!loaded || !message.isEmpty()) {
    if (loaded) m_dialogs.message(this, QMessageBox::Information, message, QMessageBox::Ok);
    // The library may hold a part of the file; it is not the document any more.
    m_listchanged = false;
    NewOIDFile1Click();
    return;
  }
  RebuildTree();
  m_listchanged = false;
  m_entrychanged = false;
  m_filename = path;
  setCaption();
}

void TForm1::writeLibrary(TOidFile &library, const QString &path) {
  library.savetofile(path);
}

void TForm1::Save1Click() {
  if (m_filename.isEmpty()) {
    SaveAs1Click();
    return;
  }
  setStatusText(QStringLiteral("Saving..."));
  if (!guarded([&] { writeLibrary(*m_oidlist, m_filename); })) return;
  m_listchanged = false;
  setStatusText(QString());
}

void TForm1::SaveAs1Click() {
  if (m_mode == EditorMode::Entry && m_entrychanged) ChangesApplyActionExecute();
  QString path = m_dialogs.saveFileName(
      this, {QStringLiteral("Save Complete Library As"), m_oidpath, QString(), libraryFilter()});
  if (path.isEmpty()) return;
  path = withLibraryExtension(path);
  m_oidpath = folderOf(path);
  storeFolder(QStringLiteral("oidpath"), m_oidpath);
  setStatusText(QStringLiteral("Saving..."));
  m_filename = path;
  if (!guarded([&] { writeLibrary(*m_oidlist, m_filename); })) return;
  m_listchanged = false;
  setCaption();
  setStatusText(QString());
}

void TForm1::SaveToVOLQ1Click() {
  if (m_mode == EditorMode::Entry && m_entrychanged) ChangesApplyActionExecute();
  const QString folder = m_volqpath + QStringLiteral("volqlibs");
  QDir().mkpath(folder);
  if (!m_filename.isEmpty()) {
    const QString target = withTrailingSeparator(folder) + QFileInfo(m_filename).fileName();
    guarded([&] { writeLibrary(*m_oidlist, target); });
    return;
  }
  QString path = m_dialogs.saveFileName(
      this, {QStringLiteral("Save for Volq Network Monitor"), folder, QString(), libraryFilter()});
  if (path.isEmpty()) return;
  path = withLibraryExtension(path);
  m_filename = path;
  if (!guarded([&] { writeLibrary(*m_oidlist, m_filename); })) return;
  m_listchanged = false;
  setCaption();
}

// ---------------------------------------------------------------------------------------------
// Partial selection

void TForm1::POPrepareActionExecute() {
  m_tree->libraryModel()->setAllChecks(false);
  m_partialActive = true;
  UpdateCounterLabel();
}

void TForm1::POAllActionExecute() {
  m_tree->libraryModel()->setAllChecks(true);
  UpdateCounterLabel();
}

void TForm1::PONoneActionExecute() {
  m_tree->libraryModel()->setAllChecks(false);
  UpdateCounterLabel();
}

void TForm1::POCancelActionExecute() {
  m_tree->libraryModel()->removeCheckBoxes();
  m_partialActive = false;
}

void TForm1::TreeviewCheckBoxClick(const QModelIndex &node, bool checked) {
  SetSubtreeCheck(node, checked);
  UpdateCounterLabel();
}

void TForm1::SetSubtreeCheck(const QModelIndex &node, bool checked) {
  m_tree->libraryModel()->setSubtreeCheck(node, checked);
}

void TForm1::UpdateCounterLabel() {
  const LibraryTreeModel *model = m_tree->libraryModel();
  m_partialBox->setCounter(model->checkedLeafCount(), model->leafCount());
}

void TForm1::POSaveActionExecute() {
  const QString prefill = m_partialFilepath + QStringLiteral("Partial ") + QFileInfo(m_filename).fileName();
  QString path = m_dialogs.saveFileName(
      this, {QStringLiteral("Save Partial Selection As"), QString(), prefill, libraryFilter()});
  if (path.isEmpty()) return;
  path = withLibraryExtension(path);
  m_partialFilepath = folderOf(path);
  m_partialoidlist->clear();
  for (TOidData *entry : m_tree->libraryModel()->checkedEntries()) {
    auto *copy = new TOidData;
    copy->assign(*entry);
    m_partialoidlist->add(copy);
    if (!entry->lookupname.isEmpty()) {
      m_partialoidlist->Lookups()
          .getitem(entry->lookupname)
          ->Assign(*m_oidlist->Lookups().getitem(entry->lookupname));
    }
  }
  if (!guarded([&] { writeLibrary(*m_partialoidlist, path); })) return;
  POCancelActionExecute();
}

// ---------------------------------------------------------------------------------------------
// Import

void TForm1::MIB1Click() {
  if (m_importRunning) return;
  m_progressForm->setCurrentFile(QString());
  const QStringList files = m_dialogs.openFileNames(
      this, {QStringLiteral("Import MIB File"), m_mibpath, QString(),
             QStringLiteral("MIB Files (*.mib *.my *.txt);;mib File (*.mib);;my File (*.my);;Any File (*)")});
  if (files.isEmpty()) return;
  m_mibpath = folderOf(files.first());
  storeFolder(QStringLiteral("mibpath"), m_mibpath);

  m_importRunning = true;
  try {
    m_import->importFiles(files, m_mibpath);
  } catch (...) {
    // The command has shown what it could; nothing more to report.
  }
  m_progressForm->hide();
  {
    // The rebuild lets the windows repaint as well; input still waits until it is done.
    ImportInputGuard guard;
    RebuildTree();
  }
  // The import may have replaced the shown entry.
  ShowEntry(EditorMode::Empty);
  m_listchanged = true;
  m_logwindow->setLines(m_import->finish());
  m_importRunning = false;
}

void TForm1::ShowLog1Click() {
  m_logwindow->show();
  m_logwindow->raise();
  m_logwindow->activateWindow();
}

// ---------------------------------------------------------------------------------------------
// Search and replace

void TForm1::FindActionExecute() {
  m_searchdlg->prepareFind();
  m_dialogs.runModal(*m_searchdlg);
  if (m_searchdlg->result() != QDialog::Accepted) return;
  m_findpos = QPersistentModelIndex();
  SearchStep(true);
}

void TForm1::FindNextActionExecute() {
  SearchStep(true);
}

void TForm1::FindPreviousActionExecute() {
  SearchStep(false);
}

void TForm1::Findreplace1Click() {
  m_searchdlg->prepareReplace();
  m_dialogs.runModal(*m_searchdlg);
  if (m_searchdlg->result() != QDialog::Accepted) return;
  ReplaceInEntries();
}

void TForm1::SearchStep(bool forward) {
  const LibraryTreeModel &model = *m_tree->libraryModel();
  // Every rebuild resets the model, which leaves the persistent position invalid: the search
  // starts again at the first node and never touches a node that is gone.
  QModelIndex node = m_findpos.isValid() ? entrysearch::step(model, m_findpos, forward) : model.index(0, 0);
  while (node.isValid() && !NodeMatches(node)) node = entrysearch::step(model, node, forward);
  if (!node.isValid()) {
    m_findpos = QPersistentModelIndex();
    m_dialogs.message(this, QMessageBox::Information,
                      u'"' + m_searchdlg->findEdit()->text() + QStringLiteral("\" not found!"),
                      QMessageBox::Ok);
    return;
  }
  m_findpos = node;
  for (QModelIndex parent = node.parent(); parent.isValid(); parent = parent.parent()) m_tree->expand(parent);
  if (m_tree->vetoSelection()->moveTo(node)) m_tree->scrollTo(node);
}

bool TForm1::NodeMatches(const QModelIndex &node) const {
  const TOidData *entry = m_tree->libraryModel()->entry(node);
  return entry && entrysearch::matches(*entry, m_searchdlg->options());
}

void TForm1::ReplaceInEntries() {
  const SearchOptions options = m_searchdlg->options();
  const LibraryTreeModel &model = *m_tree->libraryModel();
  for (QModelIndex node = model.index(0, 0); node.isValid(); node = entrysearch::step(model, node, true)) {
    if (TOidData *entry = model.entry(node)) entrysearch::replaceIn(*entry, options);
  }
  m_listchanged = true;
  RebuildTree();
  // The panel shows the entry as it is now, unless the user has edits of its own pending there.
  if (m_mode == EditorMode::Entry && !m_entrychanged && m_current) ShowEntry(EditorMode::Entry, m_current);
}

// ---------------------------------------------------------------------------------------------
// Program commands

void TForm1::Exit1Click() {
  close();
}

void TForm1::Help2Click() {
  m_dialogs.openDocument(m_program.helpPage());
}

void TForm1::About1Click() {
  try {
    AboutBox box(this);
    box.setVersion(m_aboutstring);
    m_dialogs.runModal(box);
  } catch (...) {
    // A failing about box is not worth a message.
  }
}

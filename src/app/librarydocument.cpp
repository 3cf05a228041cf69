#include "librarydocument.h"

#include <QDir>
#include <QFileInfo>

#include "folderpath.h"
#include "libraryhistory.h"
#include "lookupstore.h"
#include "oidentry.h"
#include "oidlibrary.h"
#include "recentfiles.h"
#include "settingsstore.h"
#include "userdialogs.h"

namespace {

const QString kMonitorKey = QStringLiteral("\\software\\quandrel\\Volq Network Monitor\\Setup");
const QString kOwnKeyRead = QStringLiteral("\\SOFTWARE\\Quandrel\\Tolvane");
const QString kOwnKeyWrite = QStringLiteral("\\software\\quandrel\\Tolvane");
const QString kLibraryFilter = QStringLiteral("Quandrel SNMP Library (*.vqlib)");

QString folderOf(const QString &path) {
  return withTrailingSeparator(QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
}

// A name typed without an extension in a library dialog gets ".vqlib".
QString withLibraryExtension(const QString &path) {
  const QFileInfo info(path);
  if (!info.suffix().isEmpty() || info.fileName().isEmpty()) return path;
  return path + QStringLiteral(".vqlib");
}

}  // namespace

QString withTrailingSeparator(const QString &folder) {
  return folderpath::withTrailingSeparator(folder, EmptyFolder::Root, QDir::separator());
}

LibraryDocument::LibraryDocument(const ProgramFolder &program, SettingsStore &settings, UserDialogs &dialogs,
                                 QWidget *owner)
    : m_settings(settings),
      m_dialogs(dialogs),
      m_owner(owner),
      m_library(std::make_unique<OidLibrary>()),
      m_partialLibrary(std::make_unique<OidLibrary>()),
      m_history(std::make_unique<LibraryHistory>(*m_library)),
      m_recentFiles(std::make_unique<RecentFiles>(settings, kOwnKeyWrite)) {
  connect(&m_history->stack(), &QUndoStack::indexChanged, this, &LibraryDocument::followHistory);
  const QString programFolder = withTrailingSeparator(QDir::toNativeSeparators(program.root()));
  const std::optional<QString> installPath = m_settings.readValue(kMonitorKey, QStringLiteral("installpath"));
  m_monitorFolder = installPath ? withTrailingSeparator(*installPath) : QString();
  const bool ownKey = m_settings.keyExists(kOwnKeyRead);
  const auto stored = [&](const QString &valueName) {
    return ownKey ? withTrailingSeparator(m_settings.readValue(kOwnKeyRead, valueName).value_or(QString()))
                  : programFolder;
  };
  m_mibFolder = stored(QStringLiteral("mibpath"));
  m_libraryFolder = stored(QStringLiteral("oidpath"));
}

LibraryDocument::~LibraryDocument() = default;

void LibraryDocument::setChanged(bool changed) {
  // The history then counts from here: undo leads away from the saved state.
  if (!changed) m_history->stack().setClean();
  if (changed == m_changed) return;
  m_changed = changed;
  Q_EMIT changedStateChanged(changed);
}

void LibraryDocument::followHistory() {
  const bool changed = !m_history->stack().isClean();
  if (changed == m_changed) return;
  m_changed = changed;
  Q_EMIT changedStateChanged(changed);
}

void LibraryDocument::addRecentFile(const QString &path) {
  // Without the program's own key the folders start beside the program; once the key exists
  // they are read from it, so it is created with them.
  if (!m_settings.keyExists(kOwnKeyRead)) {
    storeFolder(QStringLiteral("mibpath"), m_mibFolder);
    storeFolder(QStringLiteral("oidpath"), m_libraryFolder);
  }
  m_recentFiles->add(path);
}

void LibraryDocument::forgetRecentFile(const QString &path) {
  m_recentFiles->remove(path);
}

void LibraryDocument::storeFolder(const QString &valueName, const QString &folder) {
  // Written only when it changed; a store that cannot be written keeps the folder for this run.
  const std::optional<QString> stored = m_settings.readValue(kOwnKeyWrite, valueName);
  if (!stored || *stored != folder) m_settings.writeValue(kOwnKeyWrite, valueName, folder);
}

bool LibraryDocument::askToSave(const QString &secondLine) {
  if (!m_changed) return true;
  const QMessageBox::StandardButton answer =
      m_dialogs.message(m_owner, QMessageBox::Warning,
                        QStringLiteral("Your latest changes have not been saved yet.\n\r") + secondLine,
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  if (answer == QMessageBox::Yes) {
    save();
    return !m_changed;
  }
  if (answer == QMessageBox::No) {
    setChanged(false);
    return true;
  }
  return false;
}

void LibraryDocument::reset() {
  m_fileName.clear();
  m_library->clear();
  m_history->reset();
  setChanged(false);
  Q_EMIT fileNameChanged();
}

QString LibraryDocument::chooseFileToOpen() {
  QString path = m_dialogs.openFileName(
      m_owner, {QStringLiteral("Open Library"), m_libraryFolder, QString(), kLibraryFilter});
  if (path.isEmpty()) return path;
  if (!QFileInfo::exists(path)) path = withLibraryExtension(path);
  m_libraryFolder = folderOf(path);
  storeFolder(QStringLiteral("oidpath"), m_libraryFolder);
  return path;
}

bool LibraryDocument::open(const QString &path) {
  m_library->clear();
  QString message;
  if (!m_dialogs.guarded(m_owner, [&] { message = m_library->loadFile(path); })) return false;
  if (!message.isEmpty()) {
    m_dialogs.message(m_owner, QMessageBox::Information, message, QMessageBox::Ok);
    return false;
  }
  m_fileName = path;
  m_history->reset();
  setChanged(false);
  Q_EMIT fileNameChanged();
  return true;
}

bool LibraryDocument::write(OidLibrary &library, const QString &path) {
  return m_dialogs.guarded(m_owner, [&] { library.saveToFile(path); });
}

QString LibraryDocument::chooseFileToSave(const QString &caption, const QString &folder,
                                          const QString &prefill) {
  const QString path = m_dialogs.saveFileName(m_owner, {caption, folder, prefill, kLibraryFilter});
  return path.isEmpty() ? path : withLibraryExtension(path);
}

bool LibraryDocument::save() {
  if (m_fileName.isEmpty()) return saveAs();
  Q_EMIT statusText(QStringLiteral("Saving..."));
  if (!write(*m_library, m_fileName)) return false;
  setChanged(false);
  addRecentFile(m_fileName);
  Q_EMIT statusText(QString());
  return true;
}

bool LibraryDocument::saveAs() {
  if (m_beforeSaveAs) m_beforeSaveAs();
  const QString path =
      chooseFileToSave(QStringLiteral("Save Complete Library As"), m_libraryFolder, QString());
  if (path.isEmpty()) return false;
  Q_EMIT statusText(QStringLiteral("Saving..."));
  // A failed save changes neither the file name nor the stored folder: a folder that cannot
  // be written (or read, as /proc/sys/) must not become the next dialog's start.
  if (!write(*m_library, path)) return false;
  m_libraryFolder = folderOf(path);
  storeFolder(QStringLiteral("oidpath"), m_libraryFolder);
  m_fileName = path;
  setChanged(false);
  addRecentFile(m_fileName);
  Q_EMIT fileNameChanged();
  Q_EMIT statusText(QString());
  return true;
}

void LibraryDocument::saveForMonitor() {
  if (m_beforeSaveAs) m_beforeSaveAs();
  const QString folder = m_monitorFolder + QStringLiteral("volqlibs");
  QDir().mkpath(folder);
  if (!m_fileName.isEmpty()) {
    write(*m_library, withTrailingSeparator(folder) + QFileInfo(m_fileName).fileName());
    return;
  }
  const QString path = chooseFileToSave(QStringLiteral("Save for Volq Network Monitor"), folder, QString());
  if (path.isEmpty()) return;
  if (!write(*m_library, path)) return;
  m_fileName = path;
  setChanged(false);
  addRecentFile(m_fileName);
  Q_EMIT fileNameChanged();
}

bool LibraryDocument::savePartial(const std::vector<OidEntry *> &entries) {
  const QString prefill = m_partialFolder + QStringLiteral("Partial ") + QFileInfo(m_fileName).fileName();
  const QString path = chooseFileToSave(QStringLiteral("Save Partial Selection As"), QString(), prefill);
  if (path.isEmpty()) return false;
  m_partialLibrary->clear();
  for (const OidEntry *entry : entries) {
    auto *copy = new OidEntry;
    copy->assign(*entry);
    m_partialLibrary->add(std::unique_ptr<OidEntry>(copy));
    if (!entry->lookupName.isEmpty())
      m_partialLibrary->lookups()
          .lookup(entry->lookupName)
          ->assign(*m_library->lookups().lookup(entry->lookupName));
  }
  if (!write(*m_partialLibrary, path)) return false;
  m_partialFolder = folderOf(path);
  return true;
}

QStringList LibraryDocument::chooseMibFiles() {
  const QStringList files = m_dialogs.openFileNames(
      m_owner,
      {QStringLiteral("Import MIB File"), m_mibFolder, QString(),
       QStringLiteral("MIB Files (*.mib *.my *.txt);;mib File (*.mib);;my File (*.my);;Any File (*)")});
  useMibFiles(files);
  return files;
}

void LibraryDocument::useMibFiles(const QStringList &files) {
  if (files.isEmpty()) return;
  m_mibFolder = folderOf(files.first());
  storeFolder(QStringLiteral("mibpath"), m_mibFolder);
}

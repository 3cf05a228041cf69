#include "filechooser.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

#include "folderpath.h"
#include "recentfiles.h"
#include "settingsstore.h"
#include "userdialogs.h"

namespace {

const QString kMonitorKey = QStringLiteral("\\software\\quandrel\\Volq Network Monitor\\Setup");
const QString kLibraryFilter = QStringLiteral("Quandrel SNMP Library (*.vqlib)");

// A stored folder as the program uses it: the text unchanged, with the system's separator appended
// unless it ends in one (so an empty text becomes the root folder).
QString withTrailingSeparator(const QString &folder) {
  return folderpath::withTrailingSeparator(folder, EmptyFolder::Root, QDir::separator());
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

}  // namespace

FileChooser::FileChooser(const ProgramFolder &program, SettingsStore &settings, UserDialogs &dialogs,
                         QWidget *owner)
    : m_settings(settings),
      m_dialogs(dialogs),
      m_owner(owner),
      m_recentFiles(std::make_unique<RecentFiles>(settings, SettingsStore::programKey())) {
  const QString programFolder = withTrailingSeparator(QDir::toNativeSeparators(program.root()));
  const std::optional<QString> installPath = m_settings.readValue(kMonitorKey, QStringLiteral("installpath"));
  m_monitorFolder = installPath ? withTrailingSeparator(*installPath) : QString();
  const bool ownKey = m_settings.keyExists(SettingsStore::programKey());
  const auto stored = [&](const QString &valueName) {
    return ownKey ? withTrailingSeparator(
                        m_settings.readValue(SettingsStore::programKey(), valueName).value_or(QString()))
                  : programFolder;
  };
  m_mibFolder = stored(QStringLiteral("mibpath"));
  m_libraryFolder = stored(QStringLiteral("oidpath"));
}

FileChooser::~FileChooser() = default;

void FileChooser::addRecentFile(const QString &path) {
  keepStartFolders();
  m_recentFiles->add(path);
}

void FileChooser::forgetRecentFile(const QString &path) {
  m_recentFiles->remove(path);
}

void FileChooser::keepStartFolders() {
  // Without the program's own key the folders start beside the program; once the key exists
  // they are read from it, so it is created with them.
  if (m_settings.keyExists(SettingsStore::programKey())) return;
  storeFolder(QStringLiteral("mibpath"), m_mibFolder);
  storeFolder(QStringLiteral("oidpath"), m_libraryFolder);
}

void FileChooser::storeFolder(const QString &valueName, const QString &folder) {
  // The first value written creates the key, after which both folders are read from it: the
  // other one is stored with it, or the next run would start its dialog at the root folder.
  if (!m_settings.keyExists(SettingsStore::programKey())) {
    const bool mib = valueName == QStringLiteral("mibpath");
    m_settings.writeValue(SettingsStore::programKey(),
                          mib ? QStringLiteral("oidpath") : QStringLiteral("mibpath"),
                          mib ? m_libraryFolder : m_mibFolder);
  }
  // Written only when it changed; a store that cannot be written keeps the folder for this run.
  const std::optional<QString> stored = m_settings.readValue(SettingsStore::programKey(), valueName);
  if (!stored || *stored != folder) m_settings.writeValue(SettingsStore::programKey(), valueName, folder);
}

QString FileChooser::libraryToOpen() {
  QString path = m_dialogs.openFileName(
      m_owner, {QStringLiteral("Open Library"), m_libraryFolder, QString(), kLibraryFilter});
  if (path.isEmpty()) return path;
  if (!QFileInfo::exists(path)) path = withLibraryExtension(path);
  useLibraryFile(path);
  return path;
}

QString FileChooser::libraryToSave(const QString &caption, const QString &folder, const QString &prefill) {
  const QString path = m_dialogs.saveFileName(m_owner, {caption, folder, prefill, kLibraryFilter});
  return path.isEmpty() ? path : withLibraryExtension(path);
}

void FileChooser::useLibraryFile(const QString &path) {
  m_libraryFolder = folderOf(path);
  storeFolder(QStringLiteral("oidpath"), m_libraryFolder);
}

void FileChooser::usePartialFile(const QString &path) {
  m_partialFolder = folderOf(path);
}

QStringList FileChooser::mibFilesToImport() {
  const QStringList files = m_dialogs.openFileNames(
      m_owner,
      {QStringLiteral("Import MIB File"), m_mibFolder, QString(),
       QStringLiteral("MIB Files (*.mib *.my *.txt);;mib File (*.mib);;my File (*.my);;Any File (*)")});
  useMibFiles(files);
  return files;
}

void FileChooser::useMibFiles(const QStringList &files) {
  if (files.isEmpty()) return;
  m_mibFolder = folderOf(files.first());
  storeFolder(QStringLiteral("mibpath"), m_mibFolder);
}

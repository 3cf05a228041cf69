/*
 * Maps registry-style key paths onto QSettings groups. A path is split on either kind of slash,
 * and each component is looked up without regard to case among the stored child groups, so
 * existing spellings are reused. Reads and writes first resolve the key, then the value name, and
 * only then access the value. This means a read never creates a group. Every key resolution
 * re-reads the store first, and every write syncs back and reports the resulting status.
 */
#include "settingsstore.h"

#include <QSettings>
#include <QStringList>

namespace {

QStringList keyComponents(const QString &keyPath) {
  QString path = keyPath;
  path.replace(u'\\', u'/');
  // Repeated, leading or trailing separators give no empty components; for example, "\a\\b\" gives
  // "a" and "b".
  return path.split(u'/', Qt::SkipEmptyParts);
}

QString matchIgnoringCase(const QStringList &candidates, const QString &name) {
  for (const QString &candidate : candidates) {
    // When stored names differ only in case, the first one listed wins.
    if (candidate.compare(name, Qt::CaseInsensitive) == 0) return candidate;
  }
  return {};
}

}  // namespace

std::unique_ptr<SettingsStore> SettingsStore::openDefault() {
  const QString overridePath = qEnvironmentVariable("TOLVANE_SETTINGS");
  // A non-empty TOLVANE_SETTINGS takes precedence over the platform's default store.
  if (!overridePath.isEmpty()) return std::make_unique<SettingsStore>(overridePath);
#ifdef Q_OS_WIN
  return std::unique_ptr<SettingsStore>(new SettingsStore(
      std::make_unique<QSettings>(QStringLiteral("HKEY_LOCAL_MACHINE"), QSettings::NativeFormat)));
#else
  return std::unique_ptr<SettingsStore>(new SettingsStore(std::make_unique<QSettings>(
      QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quandrel"), QStringLiteral("Tolvane"))));
#endif
}

SettingsStore::SettingsStore(const QString &iniPath)
    : SettingsStore(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)) {}

SettingsStore::SettingsStore(std::unique_ptr<QSettings> settings) : m_settings(std::move(settings)) {}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::location() const {
  return m_settings->fileName();
}

QString SettingsStore::resolveKey(const QString &keyPath, bool *found) const {
  // Re-read the file so that a second program instance sees what the first one wrote.
  m_settings->sync();
  QStringList stored;
  bool allFound = true;
  for (const QString &component : keyComponents(keyPath)) {
    QString spelling;
    if (allFound) {
      // Each level is searched under the stored spelling of its parents; once a component is
      // missing, the remaining ones keep the caller's spelling and are not looked up.
      const QString parent = stored.join(u'/');
      if (!parent.isEmpty()) m_settings->beginGroup(parent);
      spelling = matchIgnoringCase(m_settings->childGroups(), component);
      if (!parent.isEmpty()) m_settings->endGroup();
    }
    if (spelling.isEmpty()) {
      allFound = false;
      spelling = component;
    }
    stored.append(spelling);
  }
  // An empty path counts as not found, so readValue returns nullopt for it.
  if (found) *found = allFound && !stored.isEmpty();
  return stored.join(u'/');
}

QString SettingsStore::resolveValue(const QString &storedKey, const QString &valueName, bool *found) const {
  // The value name is matched only against values directly under storedKey, not in its subgroups.
  m_settings->beginGroup(storedKey);
  const QString spelling = matchIgnoringCase(m_settings->childKeys(), valueName);
  m_settings->endGroup();
  if (found) *found = !spelling.isEmpty();
  return spelling.isEmpty() ? valueName : spelling;
}

bool SettingsStore::keyExists(const QString &keyPath) const {
  bool found = false;
  resolveKey(keyPath, &found);
  return found;
}

std::optional<QString> SettingsStore::readValue(const QString &keyPath, const QString &valueName) const {
  bool keyFound = false;
  const QString key = resolveKey(keyPath, &keyFound);
  if (!keyFound) return std::nullopt;
  bool valueFound = false;
  const QString value = resolveValue(key, valueName, &valueFound);
  // A key that exists without this value gives an empty text, unlike the nullopt returned for a
  // missing key.
  if (!valueFound) return QString();
  return m_settings->value(key + u'/' + value).toString();
}

bool SettingsStore::writeValue(const QString &keyPath, const QString &valueName, const QString &text) {
  // Returns false without writing when the store is not writable or the key path has no
  // components.
  if (!m_settings->isWritable()) return false;
  const QString key = resolveKey(keyPath, nullptr);
  if (key.isEmpty()) return false;
  const QString value = resolveValue(key, valueName, nullptr);
  m_settings->setValue(key + u'/' + value, text);
  // Syncing at once lets another instance see the value on its next read and brings write errors
  // into status.
  m_settings->sync();
  return m_settings->status() == QSettings::NoError;
}

const QString &SettingsStore::programKey() {
  static const QString key = QStringLiteral("\\software\\quandrel\\Tolvane");
  return key;
}

/*
 * Reads and writes the extra MIB folders as one ";"-joined settings value under the program's key.
 */
#include "mibfoldersettings.h"

#include "settingsstore.h"

namespace {

const QString kValueName = QStringLiteral("mibdirs");

}  // namespace

QStringList readMibFolders(const SettingsStore &settings) {
  const QString stored = settings.readValue(SettingsStore::programKey(), kValueName).value_or(QString());
  return stored.split(u';', Qt::SkipEmptyParts);
}

bool writeMibFolders(SettingsStore &settings, const QStringList &folders) {
  const QString text = folders.join(u';');
  const std::optional<QString> stored = settings.readValue(SettingsStore::programKey(), kValueName);
  // An unchanged list is not written again and counts as stored. A list that was never stored is
  // written even when it is empty.
  if (stored && *stored == text) return true;
  return settings.writeValue(SettingsStore::programKey(), kValueName, text);
}

#include "mibfoldersettings.h"

#include "settingsstore.h"

namespace {

const QString kOwnKeyRead = QStringLiteral("\\SOFTWARE\\Quandrel\\Tolvane");
// The spelling the program writes its own key with (see MainWindow).
const QString kOwnKeyWrite = QStringLiteral("\\software\\quandrel\\Tolvane");
const QString kValueName = QStringLiteral("mibdirs");

}  // namespace

QStringList readMibFolders(const SettingsStore &settings) {
  const QString stored = settings.readValue(kOwnKeyRead, kValueName).value_or(QString());
  return stored.split(u';', Qt::SkipEmptyParts);
}

bool writeMibFolders(SettingsStore &settings, const QStringList &folders) {
  const QString text = folders.join(u';');
  const std::optional<QString> stored = settings.readValue(kOwnKeyRead, kValueName);
  if (stored && *stored == text) return true;
  return settings.writeValue(kOwnKeyWrite, kValueName, text);
}

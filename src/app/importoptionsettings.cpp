/*
 * Keeps the single import option as a text value under the program's settings key; reading turns
 * it into a flag, and writing stores "1" or "0".
 */
#include "importoptionsettings.h"

#include "settingsstore.h"

namespace {

const QString kUnitsClause = QStringLiteral("unitsclause");

}  // namespace

ImportOptions readImportOptions(const SettingsStore &settings) {
  ImportOptions options;
  // A missing value, or any text other than "1" such as "0" or "yes", reads as off.
  options.unitsFromClause =
      settings.readValue(SettingsStore::programKey(), kUnitsClause).value_or(QString()) == u"1";
  return options;
}

bool writeImportOptions(SettingsStore &settings, const ImportOptions &options) {
  const QString text = options.unitsFromClause ? QStringLiteral("1") : QStringLiteral("0");
  const std::optional<QString> stored = settings.readValue(SettingsStore::programKey(), kUnitsClause);
  // An equal stored text skips the write and still counts as success.
  if (stored && *stored == text) return true;
  return settings.writeValue(SettingsStore::programKey(), kUnitsClause, text);
}

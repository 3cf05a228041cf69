#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

class QSettings;

// The program's stored settings, addressed like the Windows registry: a key path such as
// "\SOFTWARE\Quandrel\Tolvane" and a value name. Key paths and value names compare without
// regard to letter case, as the registry's do; a key keeps the spelling it was first written with.
// On Windows the store is the registry under HKEY_LOCAL_MACHINE, elsewhere an INI file in the
// user's configuration folder. The environment variable TOLVANE_SETTINGS names another INI file.
class SettingsStore final {
public:
  // The store the desktop program uses (TOLVANE_SETTINGS, the registry or the user's INI file).
  static std::unique_ptr<SettingsStore> openDefault();
  // A store kept in the INI file at iniPath.
  explicit SettingsStore(const QString &iniPath);
  ~SettingsStore();
  Q_DISABLE_COPY_MOVE(SettingsStore)

  // Whether the key exists; never creates it.
  bool keyExists(const QString &keyPath) const;
  // The text of a value: nullopt when the key does not exist, an empty text when the key exists
  // without that value. Never creates the key.
  std::optional<QString> readValue(const QString &keyPath, const QString &valueName) const;
  // Creates the key when needed and writes the value; false when the store cannot be written.
  bool writeValue(const QString &keyPath, const QString &valueName, const QString &text);

  // The program's own key, in the spelling the program has always created it with; reads find it
  // whatever the spelling it was stored with.
  static const QString &programKey();

  // Where the settings live (a file path, or the registry root), for messages and the help page.
  QString location() const;

private:
  explicit SettingsStore(std::unique_ptr<QSettings> settings);
  // The stored spelling of a key path (components joined by '/'), matching each component
  // without regard to case; components not stored yet keep the given spelling. found tells
  // whether every component exists.
  QString resolveKey(const QString &keyPath, bool *found) const;
  QString resolveValue(const QString &storedKey, const QString &valueName, bool *found) const;

  std::unique_ptr<QSettings> m_settings;
};

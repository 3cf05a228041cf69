#pragma once

#include <QHash>
#include <QString>

#include <optional>

// The communities and passphrases of devices. They are kept in the desktop's keychain (through
// QtKeychain) where one answers; otherwise, and in any case for the present run, in memory only,
// so the user types each one once per run. Never written to the settings or shown anywhere.
class DeviceSecrets final {
public:
  // `useKeychain` false keeps secrets in memory only.
  explicit DeviceSecrets(bool useKeychain = true);
  Q_DISABLE_COPY_MOVE(DeviceSecrets)

  // The secret stored under `account` ("auth admin@127.0.0.1:161"), from memory or else from
  // the keychain; nullopt when neither holds it.
  std::optional<QString> secret(const QString &account);
  // Keeps `secret` in memory and, when reachable, in the keychain.
  void setSecret(const QString &account, const QString &secret);
  // Whether the keychain answered at least once; false once it failed (it is not asked again
  // in this run).
  bool keychainReachable() const { return m_keychainState == KeychainState::Reachable; }

private:
  enum class KeychainState : quint8 { Unknown, Reachable, Unreachable };
  bool keychainUsable() const { return m_keychainState != KeychainState::Unreachable; }

  QHash<QString, QString> m_memory;
  KeychainState m_keychainState = KeychainState::Unknown;
};

#pragma once

#include <QDialog>

#include <vector>

#include "snmptarget.h"

class DeviceSecrets;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;

// Device > Device...: where the editor's tests and checks go. Host, port, SNMP version, the
// community (v1, v2c) or the v3 user with security level, protocols and passphrases, timeout,
// retries, and the interval between the two readings of a difference entry. The recent devices
// fill the fields, their secrets from DeviceSecrets when it holds them. Secrets are typed into
// password fields and never shown.
class DeviceDialog final : public QDialog {
  Q_OBJECT

public:
  enum class SecurityLevel { NoAuthNoPriv, AuthNoPriv, AuthPriv };

  DeviceDialog(const std::vector<SnmpTarget> &recent, DeviceSecrets &secrets, QWidget *parent = nullptr);

  // The target as the fields give it, secrets included.
  SnmpTarget target() const;
  void setTarget(const SnmpTarget &target);
  double interval() const;
  void setInterval(double seconds);
  // What is missing or wrong in the fields ("Enter the device's host name or address."), or
  // empty. OK shows it in the dialog instead of closing it.
  QString problem() const;

  void accept() override;

  // The account names secrets are kept under in DeviceSecrets.
  static QString communityAccount(const SnmpTarget &target);
  static QString authAccount(const SnmpTarget &target);
  static QString privAccount(const SnmpTarget &target);
  // Fills the target's secrets from `secrets` where they are kept; false when one is missing.
  static bool fillSecrets(SnmpTarget &target, DeviceSecrets &secrets);
  // Keeps the target's secrets in `secrets`.
  static void keepSecrets(const SnmpTarget &target, DeviceSecrets &secrets);

private:
  void chooseRecent(int index);
  void followVersion();

  std::vector<SnmpTarget> m_recent;
  DeviceSecrets &m_secrets;
  QComboBox *m_recentBox;
  QLineEdit *m_host;
  QSpinBox *m_port;
  QComboBox *m_version;
  QLineEdit *m_community;
  QLineEdit *m_user;
  QComboBox *m_level;
  QComboBox *m_authProtocol;
  QLineEdit *m_authPassphrase;
  QComboBox *m_privProtocol;
  QLineEdit *m_privPassphrase;
  QDoubleSpinBox *m_timeout;
  QSpinBox *m_retries;
  QDoubleSpinBox *m_interval;
  QLabel *m_problem;
};

/*
 * Edits one SNMP target, plus the interval between two readings, in a form whose fields follow the
 * chosen version and security level, with followVersion enabling only the fields that apply.
 * target and setTarget translate between the form and an SnmpTarget. accept refuses to close while
 * problem finds a missing or short value, and choosing a recent device refills the form with its
 * stored secrets. The static helpers fillSecrets and keepSecrets move a target's community or
 * passphrases to and from DeviceSecrets, under the account names built here, and also work without
 * a dialog.
 */
#include "devicedialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include "devicesecrets.h"
#include "devicesettings.h"

namespace {

// In the order of SnmpTarget's enums.
const QStringList kVersions = {QStringLiteral("1"), QStringLiteral("2c"), QStringLiteral("3")};
// The first item, none, is left out of the combo boxes through mid(1), so a combo index plus one
// is the enum value.
const QStringList kAuthProtocols = {
    QStringLiteral("none"),    QStringLiteral("MD5"),     QStringLiteral("SHA"),    QStringLiteral("SHA-224"),
    QStringLiteral("SHA-256"), QStringLiteral("SHA-384"), QStringLiteral("SHA-512")};
const QStringList kPrivProtocols = {QStringLiteral("none"), QStringLiteral("DES"), QStringLiteral("AES"),
                                    QStringLiteral("AES-192"), QStringLiteral("AES-256")};

// Masked input for communities and passphrases.
QLineEdit *secretField(const QString &name) {
  auto *field = new QLineEdit;
  field->setObjectName(name);
  field->setEchoMode(QLineEdit::Password);
  return field;
}

QComboBox *choice(const QString &name, const QStringList &items) {
  auto *box = new QComboBox;
  box->setObjectName(name);
  box->addItems(items);
  return box;
}

}  // namespace

DeviceDialog::DeviceDialog(const std::vector<SnmpTarget> &recent, DeviceSecrets &secrets, QWidget *parent)
    : QDialog(parent), m_recent(recent), m_secrets(secrets) {
  setObjectName(QStringLiteral("deviceDialog"));
  setWindowTitle(QStringLiteral("Device"));
  m_recentBox = new QComboBox;
  m_recentBox->setObjectName(QStringLiteral("recentDevices"));
  // Item 0 is a placeholder, and item k is recent device k - 1.
  m_recentBox->addItem(QStringLiteral("(recent devices)"));
  for (const SnmpTarget &target : m_recent) m_recentBox->addItem(devicesettings::deviceLabel(target));
  // Disabled when there are no recent devices.
  m_recentBox->setEnabled(!m_recent.empty());
  m_host = new QLineEdit;
  m_host->setObjectName(QStringLiteral("host"));
  m_port = new QSpinBox;
  m_port->setObjectName(QStringLiteral("port"));
  // The full UDP port range; 161 is the standard SNMP agent port.
  m_port->setRange(1, 65535);
  m_port->setValue(161);
  m_version = choice(QStringLiteral("version"), kVersions);
  // Index 1 is "2c".
  m_version->setCurrentIndex(1);
  m_community = secretField(QStringLiteral("community"));
  m_user = new QLineEdit;
  m_user->setObjectName(QStringLiteral("user"));
  m_level =
      choice(QStringLiteral("securityLevel"),
             {QStringLiteral("noAuthNoPriv"), QStringLiteral("authNoPriv"), QStringLiteral("authPriv")});
  // A new SNMPv3 target defaults to authPriv, with SHA and AES, which are index 1 of the lists
  // without none.
  m_level->setCurrentIndex(2);
  m_authProtocol = choice(QStringLiteral("authProtocol"), kAuthProtocols.mid(1));
  m_authProtocol->setCurrentIndex(1);
  m_authPassphrase = secretField(QStringLiteral("authPassphrase"));
  m_privProtocol = choice(QStringLiteral("privProtocol"), kPrivProtocols.mid(1));
  m_privProtocol->setCurrentIndex(1);
  m_privPassphrase = secretField(QStringLiteral("privPassphrase"));
  m_timeout = new QDoubleSpinBox;
  m_timeout->setObjectName(QStringLiteral("timeout"));
  // Timeouts run from 0.1 s to 60 s with a default of 1 s, and retries from 0 to 10.
  m_timeout->setRange(0.1, 60);
  m_timeout->setSuffix(QStringLiteral(" s"));
  m_timeout->setValue(1);
  m_retries = new QSpinBox;
  m_retries->setObjectName(QStringLiteral("retries"));
  m_retries->setRange(0, 10);
  m_retries->setValue(1);
  m_interval = new QDoubleSpinBox;
  m_interval->setObjectName(QStringLiteral("interval"));
  // An interval of 0 is allowed; DeviceCommands then watches every 100 ms.
  m_interval->setRange(0, 3600);
  m_interval->setDecimals(2);
  m_interval->setSuffix(QStringLiteral(" s"));
  m_interval->setValue(devicesettings::kDefaultInterval);

  auto *form = new QFormLayout;
  form->addRow(QStringLiteral("&Recent:"), m_recentBox);
  form->addRow(QStringLiteral("&Host:"), m_host);
  form->addRow(QStringLiteral("&Port:"), m_port);
  form->addRow(QStringLiteral("SNMP &version:"), m_version);
  form->addRow(QStringLiteral("&Community:"), m_community);
  form->addRow(QStringLiteral("&User:"), m_user);
  form->addRow(QStringLiteral("&Security level:"), m_level);
  form->addRow(QStringLiteral("&Authentication:"), m_authProtocol);
  form->addRow(QStringLiteral("Authentication &passphrase:"), m_authPassphrase);
  form->addRow(QStringLiteral("Pri&vacy:"), m_privProtocol);
  form->addRow(QStringLiteral("Privacy pa&ssphrase:"), m_privPassphrase);
  form->addRow(QStringLiteral("&Timeout:"), m_timeout);
  form->addRow(QStringLiteral("R&etries:"), m_retries);
  form->addRow(QStringLiteral("&Interval between two readings:"), m_interval);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &DeviceDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &DeviceDialog::reject);
  m_problem = new QLabel;
  m_problem->setObjectName(QStringLiteral("deviceProblem"));
  // Shown only after a refused accept.
  m_problem->setStyleSheet(QStringLiteral("color: #b00000"));
  m_problem->setVisible(false);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(m_problem);
  layout->addWidget(buttons);

  // activated fires only on a user's choice, so filling the form from code never reloads a recent
  // device.
  connect(m_recentBox, &QComboBox::activated, this, &DeviceDialog::chooseRecent);
  connect(m_version, &QComboBox::currentIndexChanged, this, &DeviceDialog::followVersion);
  connect(m_level, &QComboBox::currentIndexChanged, this, &DeviceDialog::followVersion);
  // Run once so the initial enablement matches the defaults, v2c and authPriv.
  followVersion();
}

SnmpTarget DeviceDialog::target() const {
  SnmpTarget target;
  // Host and user are trimmed; secrets are taken exactly as typed.
  target.host = m_host->text().trimmed();
  target.port = quint16(m_port->value());
  target.version = SnmpTarget::Version(m_version->currentIndex());
  target.timeoutSeconds = m_timeout->value();
  target.retries = m_retries->value();
  // Before v3 only the community counts, and the v3 fields are not read.
  if (target.version != SnmpTarget::Version::V3) {
    target.community = m_community->text();
    return target;
  }
  target.user = m_user->text().trimmed();
  const auto level = SecurityLevel(m_level->currentIndex());
  // Protocols and passphrases beyond the chosen level are not read from the form.
  if (level != SecurityLevel::NoAuthNoPriv) {
    // Adding one skips none, which the combo lacks: combo index 1 (SHA) gives enum value 2.
    target.authProtocol = SnmpTarget::AuthProtocol(m_authProtocol->currentIndex() + 1);
    target.authPassphrase = m_authPassphrase->text();
  }
  if (level == SecurityLevel::AuthPriv) {
    target.privProtocol = SnmpTarget::PrivProtocol(m_privProtocol->currentIndex() + 1);
    target.privPassphrase = m_privPassphrase->text();
  }
  return target;
}

void DeviceDialog::setTarget(const SnmpTarget &target) {
  m_host->setText(target.host);
  m_port->setValue(target.port);
  m_version->setCurrentIndex(int(target.version));
  m_community->setText(target.community);
  m_user->setText(target.user);
  // The level is derived: no auth protocol means noAuthNoPriv, auth without privacy means
  // authNoPriv, and otherwise authPriv.
  const SecurityLevel level =
      target.authProtocol == SnmpTarget::AuthProtocol::None   ? SecurityLevel::NoAuthNoPriv
      : target.privProtocol == SnmpTarget::PrivProtocol::None ? SecurityLevel::AuthNoPriv
                                                              : SecurityLevel::AuthPriv;
  // Only a v3 target sets the level, so a v2c target leaves the combo at its last choice.
  if (target.version == SnmpTarget::Version::V3) m_level->setCurrentIndex(int(level));
  // A none protocol leaves its combo on its current choice, ready if the user raises the level.
  if (target.authProtocol != SnmpTarget::AuthProtocol::None)
    m_authProtocol->setCurrentIndex(int(target.authProtocol) - 1);
  m_authPassphrase->setText(target.authPassphrase);
  if (target.privProtocol != SnmpTarget::PrivProtocol::None)
    m_privProtocol->setCurrentIndex(int(target.privProtocol) - 1);
  m_privPassphrase->setText(target.privPassphrase);
  m_timeout->setValue(target.timeoutSeconds);
  m_retries->setValue(target.retries);
  // Enablement is refreshed for the new version and level.
  followVersion();
}

double DeviceDialog::interval() const {
  return m_interval->value();
}

void DeviceDialog::setInterval(double seconds) {
  m_interval->setValue(seconds);
}

QString DeviceDialog::problem() const {
  // Checked on the target as built, so disabled fields never cause a complaint; the first rule
  // that fails is reported.
  const SnmpTarget t = target();
  if (t.host.isEmpty()) return QStringLiteral("Enter the device's host name or address.");
  if (t.version != SnmpTarget::Version::V3) {
    if (t.community.isEmpty()) return QStringLiteral("Enter the community.");
    return {};
  }
  if (t.user.isEmpty()) return QStringLiteral("Enter the SNMPv3 user.");
  // Each passphrase in use needs at least 8 characters.
  if (t.authProtocol != SnmpTarget::AuthProtocol::None && t.authPassphrase.size() < 8)
    return QStringLiteral("The authentication passphrase needs at least 8 characters.");
  if (t.privProtocol != SnmpTarget::PrivProtocol::None && t.privPassphrase.size() < 8)
    return QStringLiteral("The privacy passphrase needs at least 8 characters.");
  return {};
}

void DeviceDialog::accept() {
  const QString text = problem();
  // Said in the dialog, which stays open for the fix.
  m_problem->setText(text);
  m_problem->setVisible(!text.isEmpty());
  if (!text.isEmpty()) return;
  QDialog::accept();
}

void DeviceDialog::chooseRecent(int index) {
  // Index 0, the placeholder, and any index past the list are ignored.
  if (index < 1 || size_t(index) > m_recent.size()) return;
  SnmpTarget target = m_recent[size_t(index - 1)];
  // Secrets that are not found keep whatever the recent entry holds.
  fillSecrets(target, m_secrets);
  setTarget(target);
}

void DeviceDialog::followVersion() {
  const bool v3 = m_version->currentIndex() == int(SnmpTarget::Version::V3);
  const auto level = SecurityLevel(m_level->currentIndex());
  m_community->setEnabled(!v3);
  m_user->setEnabled(v3);
  m_level->setEnabled(v3);
  // Authentication fields need v3 and a level above noAuthNoPriv; privacy fields need authPriv.
  m_authProtocol->setEnabled(v3 && level != SecurityLevel::NoAuthNoPriv);
  m_authPassphrase->setEnabled(v3 && level != SecurityLevel::NoAuthNoPriv);
  m_privProtocol->setEnabled(v3 && level == SecurityLevel::AuthPriv);
  m_privPassphrase->setEnabled(v3 && level == SecurityLevel::AuthPriv);
}

// These are the account names under which DeviceSecrets keeps each secret. A community is kept per
// address, and passphrases per user and address, so two users of one device keep separate
// passphrases.
QString DeviceDialog::communityAccount(const SnmpTarget &target) {
  return QStringLiteral("community ") + targetAddress(target);
}

QString DeviceDialog::authAccount(const SnmpTarget &target) {
  return QStringLiteral("auth ") + target.user + u'@' + targetAddress(target);
}

QString DeviceDialog::privAccount(const SnmpTarget &target) {
  return QStringLiteral("priv ") + target.user + u'@' + targetAddress(target);
}

// Fills each secret that the target's version and protocols need. A missing one leaves its field
// untouched and makes the result false, while the others are still filled.
bool DeviceDialog::fillSecrets(SnmpTarget &target, DeviceSecrets &secrets) {
  bool complete = true;
  const auto fill = [&](QString &field, const QString &account) {
    if (std::optional<QString> secret = secrets.secret(account)) {
      field = *secret;
    } else {
      complete = false;
    }
  };
  // Before v3 the community is the only secret.
  if (target.version != SnmpTarget::Version::V3) {
    fill(target.community, communityAccount(target));
    return complete;
  }
  if (target.authProtocol != SnmpTarget::AuthProtocol::None) fill(target.authPassphrase, authAccount(target));
  if (target.privProtocol != SnmpTarget::PrivProtocol::None) fill(target.privPassphrase, privAccount(target));
  return complete;
}

// Stores only the secrets in use: the community before v3, or for v3 the passphrases of the
// protocols that are set.
void DeviceDialog::keepSecrets(const SnmpTarget &target, DeviceSecrets &secrets) {
  if (target.version != SnmpTarget::Version::V3) {
    secrets.setSecret(communityAccount(target), target.community);
    return;
  }
  if (target.authProtocol != SnmpTarget::AuthProtocol::None)
    secrets.setSecret(authAccount(target), target.authPassphrase);
  if (target.privProtocol != SnmpTarget::PrivProtocol::None)
    secrets.setSecret(privAccount(target), target.privPassphrase);
}

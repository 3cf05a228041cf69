/*
 * Stores the recent-device list and the difference-entry interval under one settings key, through
 * SettingsStore. Each device is one JSON line in a slot named recent1, recent2 and so on.
 * recentDevices() reads the slots in order and skips empty or undecodable ones; rememberDevice()
 * rewrites every slot with the chosen device first. encode() writes no community or passphrase, so
 * secrets never reach the settings.
 */
#include "devicesettings.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "settingsstore.h"

namespace devicesettings {
namespace {

// Under the program's own key; reads find it whatever the spelling it was stored with.
QString devicesKey() {
  return SettingsStore::programKey() + QStringLiteral("\\Devices");
}
const QString kIntervalName = QStringLiteral("interval");

QString recentName(int i) {
  // Slot names count from 1, so index 0 is "recent1".
  return QStringLiteral("recent%1").arg(i + 1);
}

// The fields that are no secret, as one line of JSON.
QString encode(const SnmpTarget &target) {
  QJsonObject object;
  object[QStringLiteral("host")] = target.host;
  object[QStringLiteral("port")] = int(target.port);
  object[QStringLiteral("version")] = int(target.version);
  object[QStringLiteral("user")] = target.user;
  object[QStringLiteral("auth")] = int(target.authProtocol);
  object[QStringLiteral("priv")] = int(target.privProtocol);
  object[QStringLiteral("timeout")] = target.timeoutSeconds;
  object[QStringLiteral("retries")] = target.retries;
  // Compact output keeps the JSON on one line, which is stored as one settings value.
  return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<SnmpTarget> decode(const QString &text) {
  // Text that is not a JSON object yields an empty object; its missing host then rejects the
  // device.
  const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
  SnmpTarget target;
  target.host = object.value(QStringLiteral("host")).toString();
  if (target.host.isEmpty()) return std::nullopt;
  // Missing fields take defaults: port 161, version index 1 (which deviceLabel shows as v2c), and
  // protocols 0. A value outside an enum's range rejects the whole device rather than being
  // guessed.
  const int port = object.value(QStringLiteral("port")).toInt(161);
  const int version = object.value(QStringLiteral("version")).toInt(1);
  const int auth = object.value(QStringLiteral("auth")).toInt(0);
  const int priv = object.value(QStringLiteral("priv")).toInt(0);
  if (port < 1 || port > 65535 || version < 0 || version > 2 || auth < 0 || auth > 6 || priv < 0 || priv > 4)
    return std::nullopt;
  target.port = quint16(port);
  target.version = SnmpTarget::Version(version);
  target.user = object.value(QStringLiteral("user")).toString();
  target.authProtocol = SnmpTarget::AuthProtocol(auth);
  target.privProtocol = SnmpTarget::PrivProtocol(priv);
  // Timeout and retries are clamped rather than rejected: a stored timeout of 0 reads back as 0.1
  // seconds, and retries of 50 read back as 10.
  target.timeoutSeconds = qBound(0.1, object.value(QStringLiteral("timeout")).toDouble(1.0), 60.0);
  target.retries = qBound(0, object.value(QStringLiteral("retries")).toInt(1), 10);
  return target;
}

// The list's idea of identity ignores timeout, retries and protocols, so changing only those
// replaces the old entry.
bool sameDevice(const SnmpTarget &a, const SnmpTarget &b) {
  return a.host == b.host && a.port == b.port && a.version == b.version && a.user == b.user;
}

}  // namespace

std::vector<SnmpTarget> recentDevices(const SettingsStore &settings) {
  std::vector<SnmpTarget> devices;
  for (int i = 0; i < kRecentCount; ++i) {
    const std::optional<QString> text = settings.readValue(devicesKey(), recentName(i));
    if (!text || text->isEmpty()) continue;
    if (std::optional<SnmpTarget> target = decode(*text)) devices.push_back(*target);
  }
  return devices;
}

bool rememberDevice(SettingsStore &settings, const SnmpTarget &target) {
  std::vector<SnmpTarget> devices = recentDevices(settings);
  // Already the most recent: nothing to write (a check ends with this call).
  if (!devices.empty() && encode(devices.front()) == encode(target)) return true;
  // Removing the device before inserting it at the front moves a known device to the top without
  // leaving a duplicate.
  std::erase_if(devices, [&](const SnmpTarget &known) { return sameDevice(known, target); });
  devices.insert(devices.begin(), target);
  bool written = true;
  for (int i = 0; i < kRecentCount; ++i) {
    // Every slot is written, and unused ones get empty text, so a shorter list clears stale slots.
    // With 8 slots and 9 devices after the insert, the ninth falls off.
    const QString text = size_t(i) < devices.size() ? encode(devices[size_t(i)]) : QString();
    // The write comes before `&& written`, so every slot is tried even after a failure; the result
    // is false if any write failed.
    written = settings.writeValue(devicesKey(), recentName(i), text) && written;
  }
  return written;
}

double testInterval(const SettingsStore &settings) {
  bool ok = false;
  const double seconds = settings.readValue(devicesKey(), kIntervalName).value_or(QString()).toDouble(&ok);
  // A missing, unparsable or negative value gives kDefaultInterval, while 0 is accepted.
  return ok && seconds >= 0 ? seconds : kDefaultInterval;
}

bool setTestInterval(SettingsStore &settings, double seconds) {
  return settings.writeValue(devicesKey(), kIntervalName, QString::number(seconds));
}

QString deviceLabel(const SnmpTarget &target) {
  static const char *const versions[] = {"v1", "v2c", "v3"};
  // The Version value indexes the label table (0, 1 and 2 give v1, v2c and v3); decode() keeps
  // stored versions within that range.
  QString label = QString::fromLatin1(versions[int(target.version)]) + u' ';
  if (target.version == SnmpTarget::Version::V3) label += target.user + u'@';
  return label + targetAddress(target);
}

}  // namespace devicesettings

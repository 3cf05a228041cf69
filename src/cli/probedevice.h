#pragma once

#include <QString>

#include <memory>
#include <optional>

#include "snmptarget.h"
#include "variablesource.h"

// The device `tolvane-cli probe --host` asks: the options as given, secrets already read from
// their files or the environment.
namespace cli {

struct DeviceOptions {
  QString host;
  quint16 port = 161;
  QString version = QStringLiteral("2c");  // "1", "2c" or "3"
  QString community;
  QString user;
  QString authProtocol;  // as given: "MD5", "SHA", "SHA-256", ... or empty
  QString authPassphrase;
  QString privProtocol;  // "DES", "AES", "AES-256", ... or empty
  QString privPassphrase;
  double timeoutSeconds = 1.0;
  int retries = 1;
  int maxRepetitions = 25;
  bool useGetBulk = true;
};

// The protocols by the names users write: "MD5", "SHA", "SHA-256" (or "SHA256"), ...; "DES",
// "AES", "AES-192", "AES-256". Letter case is ignored; an empty name is None. nullopt for others.
std::optional<SnmpTarget::AuthProtocol> authProtocolNamed(const QString &name);
std::optional<SnmpTarget::PrivProtocol> privProtocolNamed(const QString &name);

// An SNMP session to the device. Raises SnmpError when it cannot be opened (an unknown protocol
// name included), in words that never hold a secret.
std::unique_ptr<VariableSource> openDevice(const DeviceOptions &options);

}  // namespace cli

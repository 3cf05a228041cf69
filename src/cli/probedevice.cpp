#include "probedevice.h"

#include "snmperror.h"

namespace cli {

// The SNMP session is built on another branch; until it is merged here, a device cannot be
// asked and --host fails in words.
std::unique_ptr<VariableSource> openDevice(const DeviceOptions &) {
  throw SnmpError(SnmpError::Kind::Session, QStringLiteral("this build has no SNMP session yet: use --walk"));
}

}  // namespace cli

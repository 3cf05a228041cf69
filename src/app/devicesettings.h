#pragma once

#include <QString>

#include <vector>

#include "snmptarget.h"

class SettingsStore;

// The devices the user checked libraries against, as the settings remember them: address,
// version, user and protocols, timeout and retries, never a community or a passphrase (those go
// to DeviceSecrets). Also the interval between the two readings of a difference entry.
namespace devicesettings {

// The most recent devices kept.
constexpr int kRecentCount = 8;
// The interval's default, in seconds.
constexpr double kDefaultInterval = 5.0;

// The remembered devices, most recent first, with their secrets empty.
std::vector<SnmpTarget> recentDevices(const SettingsStore &settings);
// Puts `target` first in the list (a device with the same address, version and user is
// replaced). Its secrets are not written.
bool rememberDevice(SettingsStore &settings, const SnmpTarget &target);

double testInterval(const SettingsStore &settings);
bool setTestInterval(SettingsStore &settings, double seconds);

// A device as the lists show it: "v2c 127.0.0.1:16161", "v3 admin@[::1]:161".
QString deviceLabel(const SnmpTarget &target);

}  // namespace devicesettings

#pragma once

#include <QStringList>

class SettingsStore;

// The editor's extra MIB folders, kept under the program's own key "\SOFTWARE\Quandrel\Tolvane"
// as the value "mibdirs": the folders in search order, joined by ";" (as PATH-like registry values
// are). A folder whose path holds ";" therefore cannot be kept.

// The stored folders in order; none when the key or the value is missing. Empty parts are skipped.
QStringList readMibFolders(const SettingsStore &settings);
// Stores the folders, which must not hold ";"; false when the store cannot be written.
bool writeMibFolders(SettingsStore &settings, const QStringList &folders);

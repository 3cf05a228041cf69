#pragma once

#include "importoptions.h"

class SettingsStore;

// The editor's import options, kept under the program's own key "\SOFTWARE\Quandrel\Tolvane":
// the value "unitsclause", "1" when units are read from UNITS clauses and "0" when not.

// The stored options; the defaults when the key or a value is missing.
ImportOptions readImportOptions(const SettingsStore &settings);
// Stores the options; false when the store cannot be written.
bool writeImportOptions(SettingsStore &settings, const ImportOptions &options);

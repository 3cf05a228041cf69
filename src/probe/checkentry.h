#pragma once

#include <QString>

#include <vector>

#include "oidentry.h"
#include "valuedisplay.h"

class OidLibrary;

// An entry to check against a device: what the check needs of a library entry, copied out of it,
// so a check never holds on to the library (the editor may change it while a check runs).
struct CheckEntry {
  QString name;
  QString oid;  // as the entry holds it: dotted, maybe with arcs written as negative numbers
  EntryKind kind = EntryKind::Direct;
  bool useGetNext = false;
  ValueDisplay display;
};

// The entries of `library` in order, each with the texts of its lookup table (a table shared by
// several entries is read once). The library is only read.
std::vector<CheckEntry> checkEntriesOf(const OidLibrary &library);
// One entry, which need not belong to `library` (an entry with edits not applied yet), with the
// texts of the lookup table of `library` it names.
CheckEntry checkEntryOf(const OidEntry &entry, const OidLibrary &library);

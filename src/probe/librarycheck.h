#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

#include "checkentry.h"
#include "snmperror.h"
#include "snmpvalue.h"
#include "valuedisplay.h"
#include "variablesource.h"

// The check of a library against a device or a saved walk: which entries the source answers and
// what the monitor would show for them.
//
// The source is walked, not asked entry by entry: the entries' OIDs are sorted and grouped under
// the subtree each falls in (a table column under its row, so a table is walked once for all its
// columns; a scalar under its parent, so a group of scalars is one walk too). A group inside
// another group's subtree is walked with it. Each walk's rows are matched to the group's entries
// by binary search and dropped; only the rows of entries are kept. Difference entries need a
// second reading: the groups holding them are walked again after the interval.

enum class EntryMark : quint8 {
  Answering,     // the source has the entry's object (a table column: at least one row)
  NotAnswering,  // no such object or instance
  NotChecked,    // the entry could not be checked: the reason says why
};

// One value read for an entry: the entry's own instance, one row of a table column, or the
// variable after the entry's OID for an entry polled with GETNEXT.
struct CheckedRow {
  Oid oid;    // the instance read
  Oid index;  // a table column's row: the arcs after the column's OID; empty otherwise
  SnmpValue first;
  std::optional<SnmpValue> second;  // difference entries: the reading after the interval
  double seconds = 0;               // between the two readings
  ShownValue shown;
};

// The outcome for one entry.
struct EntryCheck {
  EntryMark mark = EntryMark::NotChecked;
  // NotAnswering: "the device has no object 1.3.6..."; NotChecked: the error or the reason.
  QString reason;
  // Something to know about an answering entry as a whole (rows cut at the cap), or empty.
  QString note;
  std::vector<CheckedRow> rows;  // in OID order; empty unless answering
};

struct CheckOptions {
  // Seconds between the two readings of a difference entry; 0 takes one reading only.
  double intervalSeconds = 5;
  // The most rows one walk may bring; the entries past the cap are not checked.
  int maxRowsPerWalk = 100'000;
  // Set from another thread to stop the check before its next request (the session's own
  // cancel stops a request in progress). May be null.
  const std::atomic_bool *cancel = nullptr;
  // Called after each walk with the walks done and the walks planned. May be empty.
  std::function<void(int done, int total)> progress;
};

struct LibraryCheckResult {
  std::vector<EntryCheck> entries;  // one per entry checked, in the same order
  int walks = 0;                    // walks done, second readings included
  int requests = 0;                 // requests sent for them (0 for a saved walk)
  bool sourceAnswered = false;      // at least one walk was answered
  // The failure that ended the check early (authentication, no answer, cancel); the entries
  // not reached are NotChecked with its message.
  std::optional<SnmpError> stoppedBy;
};

// Checks `entries` against `source`. Failures of the source are returned, never raised: the
// entries checked before them keep their marks. A source that answered before stays in use
// after a timeout of one walk (a slow subagent behind one subtree); three timeouts in a row, an
// authentication failure, a session failure or a cancel end the check.
LibraryCheckResult checkLibrary(const std::vector<CheckEntry> &entries, VariableSource &source,
                                const CheckOptions &options);

// An entry's OID text as a list of arcs: dotted decimal, a leading dot allowed, and arcs written
// as negative numbers (as entry generation writes arcs of 2^31 and above) read modulo 2^32.
std::optional<Oid> entryOid(const QString &text);

#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

#include "oidentry.h"
#include "snmpvalue.h"

// What the network monitor would show for a value a device answered, worked out from the fields
// of the library entry that polls it. The rules, where the entry's fields leave a choice open,
// are those a network engineer expects of a poller:
//
// Reading the raw value as a number
// - INTEGER is signed as sent. With `isUnsigned` set, a negative INTEGER is read as its two's
//   complement, 32 bits wide (64 with `is64Bit`): agents that send an Unsigned32 or a counter as
//   INTEGER wrap it to a negative number, and the entry says the quantity cannot be negative.
// - Counter32, Gauge32, TimeTicks and Counter64 are unsigned by their type, whatever the flags.
//   A Counter64 in an entry without `is64Bit` is shown whole, with a note: a 32-bit poller would
//   keep only its low 32 bits.
// - An OCTET STRING that holds a decimal number as text ("23.5", "-4", "1e3") is read as that
//   number, as is an Opaque float or double (net-snmp's encoding): this is how agents send
//   floating-point values, `isFloat` or not. Any other OCTET STRING, an OID or an IpAddress is no
//   number: a gauge or difference entry then shows the raw text with a note.
// - `isFloat` changes nothing more: an integer shown through a scale that divides keeps its
//   decimals anyway (2350 divided by 100 shows 23.5).
//
// Value modes
// - Absolute: the number, scaled, then the units ("1.46 KB"). An entry with a lookup table shows
//   the table's text for the raw number and the number in brackets ("up (1)"), without scale or
//   units; a number the table lacks shows as a number with a note.
// - Difference: the change per second between two readings, scaled, with "/s" after the units
//   ("1250 bytes/s"): per second rather than per poll, so the figure does not depend on the poll
//   interval. Counter32 and TimeTicks that decreased wrapped once at 2^32, Counter64 at 2^64;
//   for INTEGER and Gauge32 a decrease is a negative change. Without a second reading (interval
//   0, or the row gone) the raw first reading is shown with a note. A lookup table plays no part.
// - String: the value as text, without scale or units: an OCTET STRING as its text when it is
//   printable UTF-8 (trailing NULs dropped), otherwise as hex pairs ("00 1A 2B"); an INTEGER
//   through its lookup table like an absolute entry, or as its number; other types as snmpwalk
//   prints their value (dotted IpAddress and OID, decimal counters and ticks).
// - Trap: the device sends the value in a notification; it is not polled. The raw value is
//   shown with a note.
// - Scale: `scaleMultiply` multiplies the number by `scale`, otherwise it is divided. A scale
//   that is empty, not a number or not above 0 leaves the number unscaled, with a note.
// - Numbers show exactly when whole (counters up to 2^64), otherwise with two decimals, trailing
//   zeros dropped (three significant digits below 0.01).

// The texts of an entry's lookup table: the value column (a number as text) to its text.
using LookupTexts = QHash<QString, QString>;

// The fields of a library entry that decide how its value shows, with its lookup table's texts.
struct ValueDisplay {
  ValueMode mode = ValueMode::Absolute;
  QString units;
  QString scale = QStringLiteral("1");
  bool scaleMultiply = false;
  bool is64Bit = false;
  bool isUnsigned = true;
  bool isFloat = false;
  QString lookupName;                         // empty: the entry has no lookup table
  std::shared_ptr<const LookupTexts> lookup;  // null when the library lacks the table named
};

// A value as the monitor would show it.
struct ShownValue {
  QString text;                  // "up (1)", "1.46 KB", "1250 bytes/s", "Linux router"
  std::optional<double> number;  // the computed number (after difference and scale), if any
  QString note;                  // what the reader should know about the reading, or empty
};

// Shows `first`, the value read, by the rules above. A difference entry uses `second`, read
// `seconds` later; without it (null) the first reading shows raw with a note.
ShownValue showValue(const ValueDisplay &display, const SnmpValue &first, const SnmpValue *second = nullptr,
                     double seconds = 0);

// The raw value as snmpwalk prints it after the type: decimal numbers, dotted IpAddress and OID,
// printable text as it is and other octets as hex pairs.
QString rawValueText(const SnmpValue &value);
// The type as snmpwalk names it: "INTEGER", "STRING", "Counter32", "Timeticks", ...
QString snmpTypeName(SnmpType type);
// A number as values are shown: whole numbers exactly, others with at most two decimals.
QString formatNumber(long double value);

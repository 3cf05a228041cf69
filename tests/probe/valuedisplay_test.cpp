/*
 * Checks showValue, which turns one SNMP reading, or two readings and the seconds between them,
 * into the text and note a monitor shows. A ValueDisplay picks the mode, scale, units, sign and
 * width flags and an optional lookup table. Small builders make SnmpValue and ValueDisplay
 * objects, so each row of kCases reads as settings, readings, interval, expected text and a
 * fragment the note must hold. ShowValue runs every row through showValue, compares the whole
 * text, and checks the note against the fragment. A last test checks the number carried beside the
 * text.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>

#include "valuedisplay.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Signed INTEGER readings go through the SnmpValue constructor with their value; the builders
// below instead set number, octets or oid on a value of the given type.
SnmpValue integer(qint64 v) {
  return SnmpValue{SnmpType::Integer, v};
}
SnmpValue unsignedValue(SnmpType type, quint64 v) {
  SnmpValue value{type};
  value.number = v;
  return value;
}
SnmpValue octets(SnmpType type, const QByteArray &bytes) {
  SnmpValue value{type};
  value.octets = bytes;
  return value;
}
SnmpValue objectId(const Oid &oid) {
  SnmpValue value{SnmpType::ObjectId};
  value.oid = oid;
  return value;
}

// Builds the settings a case needs. By default the scale is "1" and divides, so a value passes
// unchanged; multiply true makes the scale a factor instead.
ValueDisplay display(ValueMode mode, const QString &units = QString(), const QString &scale = u"1"_s,
                     bool multiply = false) {
  ValueDisplay d;
  d.mode = mode;
  d.units = units;
  d.scale = scale;
  d.scaleMultiply = multiply;
  return d;
}

// Attaches a two-entry table keyed by the decimal text of the value, so 1 shows as up (1) and 2 as
// down (2). A value the table lacks falls back to number and units, with a note.
ValueDisplay withLookup(ValueDisplay d) {
  d.lookupName = u"oid.if-mib.ifoperstatus"_s;
  d.lookup = std::make_shared<LookupTexts>(LookupTexts{{u"1"_s, u"up"_s}, {u"2"_s, u"down"_s}});
  return d;
}

// With isUnsigned an INTEGER is read as unsigned at 32 bits, or at 64 with is64Bit, so -1 shows as
// 4294967295 or 18446744073709551615. A Counter64 in an entry without is64Bit still shows in full,
// with a note about the low 32 bits.
ValueDisplay flags(ValueDisplay d, bool is64Bit, bool isUnsigned) {
  d.is64Bit = is64Bit;
  d.isUnsigned = isUnsigned;
  return d;
}

// One row of the table. seconds matters only with a second reading, and rows with one reading pass
// 0.
struct Case {
  const char *what;
  ValueDisplay display;
  SnmpValue first;
  std::optional<SnmpValue> second;
  double seconds;
  QString text;
  QString noteHas;  // empty: no note expected
};

// Names a case by what it shows, so a failing row points at itself.
void PrintTo(const Case &c, std::ostream *os) {
  *os << c.what;
}

class ShowValue : public testing::TestWithParam<Case> {};

TEST_P(ShowValue, ShowsWhatTheMonitorWould) {
  const Case &c = GetParam();
  // Passes the second reading by pointer, or null when the row has none. In the difference rows
  // the rate is (second − first) / seconds, with counters wrapped. Counter32 4294967290 to 4
  // counts 10 over 1 s. Counter64 18446744073709551610 to 4 counts 10 over 2 s, giving 5/s.
  // Gauge32 10 to 4 gives −6 / 3 = −2, and 0 to 1 over 3 s shows as 0.33.
  const ShownValue shown = showValue(c.display, c.first, c.second ? &*c.second : nullptr, c.seconds);
  // Whole texts are compared, so the digits of a Counter64 beyond 2^53 must come out exact, not
  // rounded.
  EXPECT_EQ(shown.text.toStdString(), c.text.toStdString()) << c.what;
  // An empty fragment requires an empty note; otherwise only containment is checked, so the note
  // may carry more than the row names.
  if (c.noteHas.isEmpty())
    EXPECT_TRUE(shown.note.isEmpty()) << c.what << ": " << shown.note.toStdString();
  else
    EXPECT_TRUE(shown.note.contains(c.noteHas)) << c.what << ": " << shown.note.toStdString();
}

// Expected texts follow the arithmetic. 1500 / 1024 = 1.4648 shows as 1.46, 230 / 10 = 23 drops
// the decimals, 3 × 1024 = 3072 with multiply, and 3 / 1000 shows as 0.003. An empty or zero scale
// leaves the value as read and explains why in the note. In String mode scale and units are not
// applied, even to an INTEGER, though a lookup still names it.
const Case kCases[] = {
    // Absolute, scale and units.
    {"gauge as it is",
     display(ValueMode::Absolute, u"#"_s),
     unsignedValue(SnmpType::Gauge32, 42),
     {},
     0,
     u"42 #"_s,
     {}},
    {"divide keeps decimals",
     display(ValueMode::Absolute, u"KB"_s, u"1024"_s),
     unsignedValue(SnmpType::Gauge32, 1500),
     {},
     0,
     u"1.46 KB"_s,
     {}},
    {"divide to a whole number",
     display(ValueMode::Absolute, u"°C"_s, u"10"_s),
     integer(230),
     {},
     0,
     u"23 °C"_s,
     {}},
    {"multiply",
     display(ValueMode::Absolute, u"bytes"_s, u"1024"_s, true),
     unsignedValue(SnmpType::Gauge32, 3),
     {},
     0,
     u"3072 bytes"_s,
     {}},
    {"Counter64 exact beyond 2^53",
     flags(display(ValueMode::Absolute), true, true),
     unsignedValue(SnmpType::Counter64, 18446744073709551615ull),
     {},
     0,
     u"18446744073709551615"_s,
     {}},
    {"empty scale leaves the value",
     display(ValueMode::Absolute, u"#"_s, QString()),
     integer(7),
     {},
     0,
     u"7 #"_s,
     u"no scale"_s},
    {"scale 0 leaves the value",
     display(ValueMode::Absolute, u"#"_s, u"0"_s),
     integer(7),
     {},
     0,
     u"7 #"_s,
     u"not a number above 0"_s},
    {"small quotient keeps three digits",
     display(ValueMode::Absolute, QString(), u"1000"_s),
     integer(3),
     {},
     0,
     u"0.003"_s,
     {}},
    // The sign and width flags on INTEGER.
    {"signed INTEGER stays negative",
     flags(display(ValueMode::Absolute), false, false),
     integer(-5),
     {},
     0,
     u"-5"_s,
     {}},
    {"unsigned INTEGER wraps at 32 bits",
     flags(display(ValueMode::Absolute), false, true),
     integer(-1),
     {},
     0,
     u"4294967295"_s,
     {}},
    {"unsigned 64-bit INTEGER wraps at 64 bits",
     flags(display(ValueMode::Absolute), true, true),
     integer(-1),
     {},
     0,
     u"18446744073709551615"_s,
     {}},
    {"Counter64 in a 32-bit entry is noted",
     flags(display(ValueMode::Absolute), false, true),
     unsignedValue(SnmpType::Counter64, 5000000000ull),
     {},
     0,
     u"5000000000"_s,
     u"low 32 bits"_s},
    // Numbers in text and Opaque floats.
    {"number in a string",
     display(ValueMode::Absolute, u"°C"_s),
     octets(SnmpType::OctetString, "23.5"),
     {},
     0,
     u"23.5 °C"_s,
     {}},
    {"Opaque float",
     display(ValueMode::Absolute),
     octets(SnmpType::Opaque, QByteArray("\x9f\x78\x04\x3f\xc0\x00\x00", 7)),
     {},
     0,
     u"1.5"_s,
     {}},
    {"text in a gauge entry",
     display(ValueMode::Absolute, u"#"_s),
     octets(SnmpType::OctetString, "eth0"),
     {},
     0,
     u"eth0"_s,
     u"not a number"_s},
    // Lookup tables.
    {"enumeration through its lookup table",
     withLookup(display(ValueMode::Absolute, u"#"_s)),
     integer(2),
     {},
     0,
     u"down (2)"_s,
     {}},
    {"number the table lacks",
     withLookup(display(ValueMode::Absolute, u"#"_s)),
     integer(7),
     {},
     0,
     u"7 #"_s,
     u"7 is not in the lookup table"_s},
    {"lookup table missing from the library",
     [] {
       // Names a table but attaches none, so the plain value with units is shown and the note
       // names the table as absent from the library.
       ValueDisplay d = display(ValueMode::Absolute, u"#"_s);
       d.lookupName = u"gone"_s;
       return d;
     }(),
     integer(1),
     {},
     0,
     u"1 #"_s,
     u"\"gone\" is not in the library"_s},
    // Differences, per second.
    {"counter difference per second",
     display(ValueMode::Difference, u"bytes"_s),
     unsignedValue(SnmpType::Counter32, 1000),
     unsignedValue(SnmpType::Counter32, 6000),
     2.0,
     u"2500 bytes/s"_s,
     {}},
    {"difference then scale",
     display(ValueMode::Difference, u"KB"_s, u"1024"_s),
     unsignedValue(SnmpType::Counter32, 0),
     unsignedValue(SnmpType::Counter32, 2048),
     1.0,
     u"2 KB/s"_s,
     {}},
    {"Counter32 wraps once",
     display(ValueMode::Difference, u"#"_s),
     unsignedValue(SnmpType::Counter32, 4294967290u),
     unsignedValue(SnmpType::Counter32, 4),
     1.0,
     u"10 #/s"_s,
     {}},
    {"Counter64 wraps at 2^64",
     flags(display(ValueMode::Difference), true, true),
     unsignedValue(SnmpType::Counter64, 18446744073709551610ull),
     unsignedValue(SnmpType::Counter64, 4),
     2.0,
     u"5/s"_s,
     {}},
    {"gauge decrease is negative",
     display(ValueMode::Difference, u"#"_s),
     unsignedValue(SnmpType::Gauge32, 10),
     unsignedValue(SnmpType::Gauge32, 4),
     3.0,
     u"-2 #/s"_s,
     {}},
    {"fractional rate",
     display(ValueMode::Difference, u"#"_s),
     unsignedValue(SnmpType::Counter32, 0),
     unsignedValue(SnmpType::Counter32, 1),
     3.0,
     u"0.33 #/s"_s,
     {}},
    {"one reading only",
     display(ValueMode::Difference, u"bytes"_s, u"1024"_s),
     unsignedValue(SnmpType::Counter32, 1000),
     {},
     0,
     u"1000"_s,
     u"raw first reading"_s},
    {"type changed between readings", display(ValueMode::Difference), unsignedValue(SnmpType::Counter32, 1),
     integer(5), 1.0, u"1"_s, u"type changed"_s},
    // Strings.
    {"text",
     display(ValueMode::String, u"#"_s, u"10"_s),
     octets(SnmpType::OctetString, "Linux router"),
     {},
     0,
     u"Linux router"_s,
     {}},
    {"trailing NULs dropped",
     display(ValueMode::String),
     octets(SnmpType::OctetString, QByteArray("abc\0\0", 5)),
     {},
     0,
     u"abc"_s,
     {}},
    {"binary octets as hex",
     display(ValueMode::String),
     octets(SnmpType::OctetString, QByteArray("\x00\x1a\x2b", 3)),
     {},
     0,
     u"00 1A 2B"_s,
     {}},
    {"UTF-8 text",
     display(ValueMode::String),
     octets(SnmpType::OctetString, "Zürich"),
     {},
     0,
     u"Zürich"_s,
     {}},
    {"string entry with an INTEGER and a lookup",
     withLookup(display(ValueMode::String)),
     integer(1),
     {},
     0,
     u"up (1)"_s,
     {}},
    {"string entry with a plain INTEGER, no scale or units",
     display(ValueMode::String, u"#"_s, u"10"_s),
     integer(42),
     {},
     0,
     u"42"_s,
     {}},
    {"IpAddress",
     display(ValueMode::String),
     octets(SnmpType::IpAddress, QByteArray("\x7f\x00\x00\x01", 4)),
     {},
     0,
     u"127.0.0.1"_s,
     {}},
    {"OID", display(ValueMode::String), objectId({1, 3, 6, 1, 4, 1, 8072}), {}, 0, u"1.3.6.1.4.1.8072"_s, {}},
    {"trap", display(ValueMode::Trap), integer(3), {}, 0, u"3"_s, u"not poll"_s},
};

INSTANTIATE_TEST_SUITE_P(Cases, ShowValue, testing::ValuesIn(kCases));

// A difference of 500 over 4 s gives 125 per second, and that rate, not the raw reading, must come
// back in number.
TEST(ShowValueNumber, CarriesTheComputedNumber) {
  const SnmpValue later = unsignedValue(SnmpType::Counter32, 500);
  const ShownValue shown = showValue(display(ValueMode::Difference, u"bytes"_s),
                                     unsignedValue(SnmpType::Counter32, 0), &later, 4.0);
  ASSERT_TRUE(shown.number.has_value());
  EXPECT_DOUBLE_EQ(*shown.number, 125.0);
}

}  // namespace

/*
 * Checks the entry the MIB import makes from one object, case by case. Each EntryCase supplies a
 * few type definitions and one OBJECT-TYPE. The test builds module T-MIB with the object at
 * enterprises.4711.1 and imports it, with or without reading the UNITS clause. It then compares
 * the entry at 1.3.6.1.4.1.4711.1.0 with the case's Made, or checks that no entry was made.
 * counter, gauge and flags build the Made values, and the case names become test names.
 */
#include "importtestsupport.h"

#include <cctype>
#include <optional>
#include <ostream>
#include <string>

namespace {

// Turns a UTF-8 literal into a QString; the module text is built from these pieces.
QString q(const char *s) {
  return QString::fromUtf8(s);
}

// The fields of the one entry a row's module makes.
struct Made {
  ValueMode mode;
  bool isUnsigned;
  bool is64Bit;
  UnitType unitType;
  const char *units;
  const char *scale;
  // Expected scaleMultiply: true multiplies by scale, false divides by it, as the UNITS cases show
  // ("KBytes" gives 1024 multiplied, "0.1 degrees Celsius" gives 10 not multiplied).
  bool multiply;
  // 100 for Percent entries and 0 otherwise, as counter and gauge set it.
  int max;
  const char *indicator;  // null: not what the row is about
};

// One small module: `types` and one object `object` of syntax `syntax` (with UNITS `units`
// unless null) at enterprises.4711.1, imported with or without units from the UNITS clause.
struct EntryCase {
  const char *name;
  const char *types;
  const char *object;
  const char *syntax;
  const char *units;
  // Copied into options.unitsFromClause before the import.
  bool unitsFromClause;
  std::optional<Made> made;  // nothing: the object yields no entry
};

// Makes gtest print a failing parameter by its name instead of its bytes.
void PrintTo(const EntryCase &c, std::ostream *os) {
  *os << c.name;
}

// Definitions of conventions as modules write them.
#define CONVENTION(name, syntax) \
  name " ::= TEXTUAL-CONVENTION STATUS current DESCRIPTION \"c\" SYNTAX " syntax "\n"

// A Difference counter, unsigned and 64-bit. The unit type defaults to Bytes, and max is 100 only
// for Percent. For example, ifInMBytes gives scale 1048576 (1024 × 1024) multiplied, with
// indicator "if in".
constexpr Made counter(const char *units, const char *scale, bool multiply, const char *indicator,
                       UnitType type = UnitType::Bytes) {
  return {ValueMode::Difference,
          true,
          true,
          type,
          units,
          scale,
          multiply,
          type == UnitType::Percent ? 100 : 0,
          indicator};
}

// An Absolute value, unsigned and 32-bit; the indicator is checked only where one is given.
constexpr Made gauge(UnitType type, const char *units, const char *scale, bool multiply,
                     const char *indicator = nullptr) {
  return {ValueMode::Absolute,
          true,
          false,
          type,
          units,
          scale,
          multiply,
          type == UnitType::Percent ? 100 : 0,
          indicator};
}

// Custom units "#" at scale 1, for the cases that check only the mode and the two flags.
constexpr Made flags(ValueMode mode, bool isUnsigned, bool is64Bit) {
  return {mode, isUnsigned, is64Bit, UnitType::Custom, "#", "1", false, 0, nullptr};
}

// A unit word counts only where a word of the name starts. In BUMBytes the M belongs to a run of
// capitals, so the unit is Bytes at scale 1 and "bum" stays in the indicator.
const EntryCase kCases[] = {
    // The flags of the base type, through conventions and type assignments.
    {"convention over Unsigned32 is unsigned", CONVENTION("AsNumber", "Unsigned32 (0..4294967295)"), "tAs",
     "AsNumber", nullptr, false, flags(ValueMode::Absolute, true, false)},
    {"convention over TimeTicks is unsigned", CONVENTION("Uptime", "TimeTicks"), "tUp", "Uptime", nullptr,
     false, flags(ValueMode::Absolute, true, false)},
    {"convention over Counter64 is unsigned and 64-bit, read as before", CONVENTION("Big", "Counter64"),
     "tBig", "Big", nullptr, false, flags(ValueMode::Absolute, true, true)},
    {"convention over a convention over Counter64",
     CONVENTION("Big", "Counter64") CONVENTION("Bigger", "Big (0..100)"), "tBigger", "Bigger", nullptr, false,
     flags(ValueMode::Absolute, true, true)},
    {"type assignment over a convention over Gauge32", CONVENTION("Level", "Gauge32") "Plain ::= Level\n",
     "tPlain", "Plain", nullptr, false, flags(ValueMode::Absolute, true, false)},
    {"convention over a type assignment of Counter32", "Count ::= Counter32\n" CONVENTION("Events", "Count"),
     "tEvents", "Events", nullptr, false, flags(ValueMode::Absolute, true, false)},
    {"convention over Integer32 stays signed", CONVENTION("Level", "Integer32"), "tLevel", "Level", nullptr,
     false, flags(ValueMode::Absolute, false, false)},
    {"conventions in a circle end the walk", CONVENTION("Aa", "Bb") CONVENTION("Bb", "Aa"), "tCircle", "Aa",
     nullptr, false, flags(ValueMode::Absolute, false, false)},
    {"convention over OCTET STRING stays a string", CONVENTION("Name", "OCTET STRING (SIZE (0..8))"), "tName",
     "Name", nullptr, false, flags(ValueMode::String, false, false)},

    // BITS and OBJECT IDENTIFIER conventions yield what the types written in place yield.
    {"BITS convention", CONVENTION("Ciphers", "BITS { none(0), wep64(1) }"), "tCiphers", "Ciphers", nullptr,
     false, std::nullopt},
    {"convention over a BITS convention",
     CONVENTION("Ciphers", "BITS { none(0), wep64(1) }") CONVENTION("MoreCiphers", "Ciphers"), "tMore",
     "MoreCiphers", nullptr, false, std::nullopt},
    {"BITS in place", "", "tBits", "BITS { a(0), b(1) }", nullptr, false, std::nullopt},
    {"OBJECT IDENTIFIER convention", CONVENTION("Pointer", "OBJECT IDENTIFIER"), "tPointer", "Pointer",
     nullptr, false, std::nullopt},
    {"AutonomousType of SNMPv2-TC", "", "tType", "AutonomousType", nullptr, false, std::nullopt},
    {"convention over a type assignment of OBJECT IDENTIFIER",
     "Oid ::= OBJECT IDENTIFIER\n" CONVENTION("Pointer", "Oid"), "tPointer", "Pointer", nullptr, false,
     std::nullopt},

    // A unit word of the name counts where a word of the name starts, not inside a run of capitals.
    {"MBytes inside an acronym", "", "aristaVxlanVtepDecapBUMBytes", "Counter64", nullptr, false,
     counter("bytes", "1", false, "arista vxlan vtep decapbum")},
    {"MBytes inside another acronym", "", "ncStreamingRtspWMBytesToClients", "Counter64", nullptr, false,
     counter("bytes", "1", false, "nc streaming rtspwmto clients")},
    {"MBytes after a small letter", "", "ifInMBytes", "Counter64", nullptr, false,
     counter("bytes", "1048576", true, "if in")},
    {"mbytes at the start of the name", "", "mbytesFree", "Counter64", nullptr, false,
     counter("bytes", "1048576", true, "free")},
    {"KBytes after a digit", "", "ifHC64KBytes", "Counter64", nullptr, false,
     counter("bytes", "1024", true, "ifhc64")},
    {"Percent after a capital run that a small letter follows", "", "cpuHCPercentUsed", "Counter64", nullptr,
     false, counter("%", "1", false, "cpuhcused", UnitType::Percent)},

    // The UNITS clause, read only when asked.
    {"UNITS % read", "", "tLoad", "Gauge32", "%", true, gauge(UnitType::Percent, "%", "1", false, "tload")},
    {"UNITS % not read", "", "tLoad", "Gauge32", "%", false, gauge(UnitType::Custom, "#", "1", false)},
    {"UNITS percent", "", "tLoad", "Gauge32", "percent", true, gauge(UnitType::Percent, "%", "1", false)},
    {"UNITS with a leading decimal factor", "", "tTemp", "Gauge32", "0.1 degrees Celsius", true,
     gauge(UnitType::Custom, "degrees Celsius", "10", false)},
    {"UNITS with a fraction word", "", "tDelay", "Gauge32", "hundredths of a second", true,
     gauge(UnitType::Custom, "second", "100", false)},
    {"UNITS with a prefix", "", "tDelay", "Gauge32", "milliseconds", true,
     gauge(UnitType::Custom, "seconds", "1000", false)},
    {"UNITS percent with a fraction", "", "tLoad", "Gauge32", "1/100 %", true,
     gauge(UnitType::Percent, "%", "100", false)},
    {"UNITS KBytes", "", "tMemory", "Gauge32", "KBytes", true, gauge(UnitType::Bytes, "bytes", "1024", true)},
    {"UNITS octets", "", "tMemory", "Gauge32", "octets", true, gauge(UnitType::Bytes, "bytes", "1", false)},
    {"UNITS of another unit", "", "tPackets", "Gauge32", "packets", true,
     gauge(UnitType::Custom, "packets", "1", false)},
    {"UNITS before the name's unit word", "", "cpuLoadPercent", "Gauge32", "0.1 Percent", true,
     gauge(UnitType::Percent, "%", "10", false, "cpu load")},
    {"the name's unit word without the option", "", "cpuLoadPercent", "Gauge32", "0.1 Percent", false,
     gauge(UnitType::Percent, "%", "1", false, "cpu load")},
    {"the name's unit word where UNITS is absent", "", "memFreeKBytes", "Gauge32", nullptr, true,
     gauge(UnitType::Bytes, "bytes", "1024", true, "mem free")},
    {"the name's unit word where UNITS is empty", "", "memFreeKBytes", "Gauge32", "", true,
     gauge(UnitType::Bytes, "bytes", "1024", true, "mem free")},
};

class EntryTable : public ImportFixture, public testing::WithParamInterface<EntryCase> {};

TEST_P(EntryTable, MakesTheEntryTheObjectCallsFor) {
  const EntryCase &c = GetParam();
  // A null units adds no UNITS line, while an empty string adds UNITS "", as the last case needs.
  const QString units = c.units ? q("\n    UNITS \"") + q(c.units) + u'"' : QString();
  const QString object = q(c.object) + q(" OBJECT-TYPE\n    SYNTAX ") + q(c.syntax) + units +
                         q("\n    MAX-ACCESS read-only\n    STATUS current\n    DESCRIPTION \"d\"\n"
                           "    ::= { t 1 }\n");
  // The types come first, then t, then the object at { t 1 }, which makes the object
  // enterprises.4711.1.
  const QByteArray body =
      (q(c.types) + q("t OBJECT IDENTIFIER ::= { enterprises 4711 }\n") + object).toUtf8();
  put("/u/T-MIB.mib", module("T-MIB", body.constData(),
                             "\n    TEXTUAL-CONVENTION, AutonomousType FROM SNMPv2-TC\n"
                             "    Unsigned32, Counter64, TimeTicks FROM SNMPv2-SMI"));
  options.unitsFromClause = c.unitsFromClause;
  ASSERT_TRUE(import("/u/T-MIB.mib")) << c.name;

  // The object is a scalar, so its entry carries the trailing .0.
  const OidEntry *entry = entryWithOid("1.3.6.1.4.1.4711.1.0");
  if (!c.made) {
    EXPECT_EQ(entry, nullptr) << c.name;
    // Nor is it counted: like a type that is not polled, it is no object of the report.
    EXPECT_TRUE(statistics.validOids.filter(q(c.object) + u'=').isEmpty()) << c.name;
    return;
  }
  // On failure, lists every entry name the import made.
  ASSERT_NE(entry, nullptr) << c.name << "\n" << names().join(u'\n').toStdString();
  const Made &made = *c.made;
  EXPECT_EQ(entry->valueMode, made.mode) << c.name;
  EXPECT_EQ(entry->isUnsigned, made.isUnsigned) << c.name;
  EXPECT_EQ(entry->is64Bit, made.is64Bit) << c.name;
  EXPECT_EQ(entry->unitType, made.unitType) << c.name;
  EXPECT_EQ(entry->units, q(made.units)) << c.name;
  EXPECT_EQ(entry->scale, q(made.scale)) << c.name;
  EXPECT_EQ(entry->scaleMultiply, made.multiply) << c.name;
  EXPECT_EQ(entry->max, made.max) << c.name;
  if (made.indicator) {
    EXPECT_EQ(entry->indicator, q(made.indicator)) << c.name;
  }
  // A convention's lookup is that of its own enumeration, if any: none here.
  EXPECT_TRUE(entry->lookupName.isEmpty()) << c.name;
}

// gtest test names must be identifiers, so every character of the case name that is not a letter
// or digit becomes '_'.
INSTANTIATE_TEST_SUITE_P(Classes, EntryTable, testing::ValuesIn(kCases), [](const auto &info) {
  std::string name = info.param.name;
  for (char &ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
});

}  // namespace

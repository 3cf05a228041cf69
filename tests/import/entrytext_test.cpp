#include <gtest/gtest.h>

#include <QRegularExpression>

#include "entrytext.h"
#include "qtprinters.h"

namespace {

QString q(const char *s) {
  return QString::fromUtf8(s);
}

TEST(Nicename, BreaksWordsSplitsAcronymsAndReplaces) {
  const ReplacementList demo = ReplacementList::fromText(q("demo=Acme\r\nno equals sign\r\nDEMO=Other"));
  const ReplacementList none;
  const ReplacementList single = ReplacementList::fromText(q("demo=Acme"));
  struct Case {
    const char *text;
    bool split;
    QStringList acronyms;
    const ReplacementList *replacements;
    const char *expected;
  } cases[] = {
      {"ifInOctets", true, {}, &none, "if in octets"},
      {"demoTCPConns", true, {q("TCP")}, &none, "demo tcp conns"},
      {"demoTCPConns", true, {}, &none, "demotcpconns"},           // runs of capitals stay together
      {"demoTCPConns", false, {q("TCP")}, &none, "demotcpconns"},  // acronyms only when asked
      {"aBcd", true, {}, &none, "abcd"},                           // a single leading letter stays attached
      {"aBc", true, {}, &none, "a bc"},                            // ... only in texts longer than 4
      {"demoSystem", false, {}, &demo, "acme system"},
      {"cpuDemo", false, {}, &demo, "cpu demo"},
      {"theDemoAndDemoEnd",
       false,
       {},
       &single,
       "the acme and demo end"},  // first occurrence only                   // a key at the very end is never
                                  // replaced
      {"theDemoAndDemoEnd",
       false,
       {},
       &demo,
       "the acme and acme end"},                                   // once per line; the first line's value
      {"atmVCLCount", true, {q("VCLs")}, &none, "atm vcl count"},  // a plural acronym found without its "s"
      // The search position is not reset between words: "IP" before the hit of "ATM" stays glued.
      {"xIPyATMz", true, {q("ATM"), q("IP")}, &none, "xipy atm z"},
      {"fooIPbarIPbaz", true, {q("IP")}, &none, "foo ip bar ip baz"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(readableName(q(c.text), c.split, c.acronyms, *c.replacements), q(c.expected)) << c.text;
}

TEST(Acronyms, AreWordsWithTwoCapitalsSortedWithoutDuplicates) {
  EXPECT_EQ(collectAcronyms(q("The CPU, cpu and Cpu; TCP/IP over ATM-LAN (IPv6) \"SNMPv2\" x")),
            (QStringList{q("ATM"), q("CPU"), q("IP"), q("IPv6"), q("LAN"), q("SNMPv2"), q("TCP")}));
  EXPECT_EQ(collectAcronyms(q("Tcp tcp TCP tCP")), QStringList{q("TCP")});
  EXPECT_TRUE(collectAcronyms(QString()).isEmpty());
}

TEST(Units, FirstFragmentOfTheTableWins) {
  struct Case {
    const char *name;
    UnitKind type;
    const char *units;
    const char *scale;
    bool multiply;
    const char *indicator;
  } cases[] = {
      {"memFreeKBytes", UnitKind::Bytes, "bytes", "1024", true, "memFree"},
      {"ifMBytesIn", UnitKind::Bytes, "bytes", "1048576", true, "ifIn"},
      {"diskMegabytes", UnitKind::Bytes, "bytes", "1048576", true, "disk"},
      {"diskKilobytes", UnitKind::Bytes, "bytes", "1024", true, "disk"},
      {"rxBytesPerSec", UnitKind::Custom, "bytes/second", "1", false, "rxPerSec"},
      {"pktLength", UnitKind::Custom, "length", "1", false, "pkt"},
      {"cpuPercentPerSec", UnitKind::Percent, "%/second", "1", false, "cpuPerSec"},
      {"cpuLoadPerSecPercent", UnitKind::Custom, "seconds", "1", false, "cpuLoadPercent"},
      {"linkKBPerSec", UnitKind::Custom, "kbytes/sec", "1", false, "link"},
      {"ifInOctets", UnitKind::Custom, "#", "1", false, "ifInOctets"},
      {"callsPerSec", UnitKind::Custom, "#/second", "1", false, "callsPerSec"},
      {"ifBytes", UnitKind::Bytes, "bytes", "1", false, "if"},
  };
  for (const Case &c : cases) {
    const UnitInfo info = unitsForName(q(c.name));
    EXPECT_EQ(info.unitType, c.type) << c.name;
    EXPECT_EQ(info.units, q(c.units)) << c.name;
    EXPECT_EQ(info.scale, q(c.scale)) << c.name;
    EXPECT_EQ(info.scaleMultiply, c.multiply) << c.name;
    EXPECT_EQ(info.indicator, q(c.indicator)) << c.name;
  }
}

// Where a word of the name starts: the name's start and after a hyphen (either case), a capital
// after a small letter or a digit, the last capital of a run that a small letter follows.
TEST(Units, WordsCountWhereAWordOfTheNameStarts) {
  struct Case {
    const char *name;
    const char *units;
    const char *scale;
    const char *indicator;
  } cases[] = {
      {"aristaVxlanVtepDecapBUMBytes", "bytes", "1", "aristaVxlanVtepDecapBUM"},
      {"ncStreamingRtspWMBytesToClients", "bytes", "1", "ncStreamingRtspWMToClients"},
      {"ifInMBytes", "bytes", "1048576", "ifIn"},
      {"mbytesFree", "bytes", "1048576", "Free"},
      {"MBytesFree", "bytes", "1048576", "Free"},
      {"kilobytesUsed", "bytes", "1024", "Used"},
      {"percentUsed", "%", "1", "Used"},
      {"disk-kbytes", "bytes", "1024", "disk-"},
      {"ifHC64KBytes", "bytes", "1024", "ifHC64"},
      {"ifHCKBytes", "bytes", "1", "ifHCK"},                 // KB inside the run HCKB: Bytes starts a word
      {"cpuHCPercentUsed", "%", "1", "cpuHCUsed"},           // P ends the run HCP and starts Percent
      {"sysUPTIMEPercent", "%", "1", "sysUPTIME"},           // a word after a run that ends in a capital
      {"tUDPLENGTH", "#", "1", "tUDPLENGTH"},                // capitals of a run start no word
      {"wlanMbytes", "#", "1", "wlanMbytes"},                // inside a word the case must agree
      {"fooKBytesMBytes", "bytes", "1048576", "fooKBytes"},  // the table's order, then the place
      {"cpuLoadPerSecPercent", "seconds", "1", "cpuLoadPercent"},
      {"xyzzyPercentage", "%", "1", "xyzzyage"},  // the end of a word is not looked at
  };
  for (const Case &c : cases) {
    const UnitInfo info = unitsForName(q(c.name));
    EXPECT_EQ(info.units, q(c.units)) << c.name;
    EXPECT_EQ(info.scale, q(c.scale)) << c.name;
    EXPECT_EQ(info.indicator, q(c.indicator)) << c.name;
  }
}

TEST(Units, ClauseGivesKindFactorAndText) {
  struct Case {
    const char *clause;
    UnitKind type;
    const char *units;
    const char *scale;
    bool multiply;
  } cases[] = {
      {"%", UnitKind::Percent, "%", "1", false},
      {" Percent ", UnitKind::Percent, "%", "1", false},
      {"percentage", UnitKind::Percent, "%", "1", false},
      {"0.01 percent", UnitKind::Percent, "%", "100", false},
      {"1/10 %", UnitKind::Percent, "%", "10", false},
      {"0.1%", UnitKind::Percent, "%", "10", false},
      {"milli-percent", UnitKind::Percent, "%", "1000", false},
      {"bytes", UnitKind::Bytes, "bytes", "1", false},
      {"Octets", UnitKind::Bytes, "bytes", "1", false},
      {"byte", UnitKind::Bytes, "bytes", "1", false},
      {"KBytes", UnitKind::Bytes, "bytes", "1024", true},
      {"kilo-bytes", UnitKind::Bytes, "bytes", "1024", true},
      {"kilo bytes", UnitKind::Bytes, "bytes", "1024", true},
      {"kB", UnitKind::Bytes, "bytes", "1024", true},
      {"Megabytes", UnitKind::Bytes, "bytes", "1048576", true},
      {"MB", UnitKind::Bytes, "bytes", "1048576", true},
      {"GBytes", UnitKind::Bytes, "bytes", "1073741824", true},
      {"0.1 degrees Celsius", UnitKind::Custom, "degrees Celsius", "10", false},
      {".1 mA", UnitKind::Custom, "mA", "10", false},
      {"1/100 dBm", UnitKind::Custom, "dBm", "100", false},
      {"0.25 dB", UnitKind::Custom, "dB", "4", false},
      {"100 bps", UnitKind::Custom, "bps", "100", true},
      {"hundredths of a second", UnitKind::Custom, "second", "100", false},
      {"tenth dB", UnitKind::Custom, "dB", "10", false},
      {"hundredths-seconds", UnitKind::Custom, "seconds", "100", false},
      {"milliseconds", UnitKind::Custom, "seconds", "1000", false},
      {"micro-seconds", UnitKind::Custom, "seconds", "1000000", false},
      {"centi-seconds", UnitKind::Custom, "seconds", "100", false},
      {"100 milli-seconds", UnitKind::Custom, "seconds", "10", false},
      {".001", UnitKind::Custom, "#", "1000", false},  // a factor without a unit
      {"decibels", UnitKind::Custom, "decibels", "1", false},
      {"micron", UnitKind::Custom, "micron", "1", false},  // too short to be a prefix and a unit
      {"packets", UnitKind::Custom, "packets", "1", false},
      {"KBytes/second", UnitKind::Custom, "KBytes/second", "1", false},
      {"Kb", UnitKind::Custom, "Kb", "1", false},  // kilobits or kilobytes: left as written
      {"512-byte blocks", UnitKind::Custom, "512-byte blocks", "1", false},
      // No single scale says these: the text stays whole.
      {"2.5 dB", UnitKind::Custom, "2.5 dB", "1", false},
      {"802.11 frames", UnitKind::Custom, "802.11 frames", "1", false},
      {"0 dB", UnitKind::Custom, "0 dB", "1", false},
      {".000000001 millionths of a nanosecond", UnitKind::Custom, ".000000001 millionths of a nanosecond",
       "1", false},  // beyond 64 bits
      {"1234567890 bytes", UnitKind::Custom, "1234567890 bytes", "1", false},
  };
  for (const Case &c : cases) {
    const UnitInfo info = unitsForClause(q(c.clause));
    EXPECT_EQ(info.unitType, c.type) << c.clause;
    EXPECT_EQ(info.units, q(c.units)) << c.clause;
    EXPECT_EQ(info.scale, q(c.scale)) << c.clause;
    EXPECT_EQ(info.scaleMultiply, c.multiply) << c.clause;
  }
}

TEST(Description, IsCutAbove4096Characters) {
  const QString exact(4096, u'x');
  EXPECT_EQ(truncateDescription(exact), exact);
  const QString longer(4097, u'x');
  const QString cut = truncateDescription(longer);
  EXPECT_TRUE(cut.startsWith(QString(3800, u'x') + q(" ###### This description is too long")));
  EXPECT_EQ(cut.indexOf(u'#'), 3801);
}

// Against the pattern that names the mark, lazy as the library's lookup names have always read
// it: the first mark goes, marks after it stay.
TEST(IndexMark, FirstWholeMarkGoes) {
  const QRegularExpression mark(QStringLiteral("(: #\\[([0-9]+\\.)*[0-9]+\\]( \\[([0-9]+\\.)*[0-9]+\\])*)"),
                                QRegularExpression::InvertedGreedinessOption);
  const char *const names[] = {"Interfaces|ifTable: #[1]|",
                               "T: #[1.3.6] [2] [4.5]|",
                               "T: #[]|",
                               "T: #[.1]|",
                               "T: #[1.]|",
                               "T: #[1..2]|",
                               "T: #[1a]|: #[2]|",
                               "T: #[1]: #[2]|",
                               "T: #[12",
                               ": #[7]",
                               "T:#[1]| : #[x] : #[3.4]",
                               "T: #[١]|",
                               "",
                               "no mark at all|",
                               "T: # [1]|: #[9]"};
  for (const char *name : names) {
    const QString text = QString::fromUtf8(name);
    QString expected = text;
    const QRegularExpressionMatch m = mark.match(text);
    if (m.hasMatch()) expected.remove(m.capturedStart(), m.capturedLength());
    EXPECT_EQ(withoutIndexMark(text), expected) << name;
  }
  EXPECT_EQ(withoutIndexMark(QStringLiteral("T: #[1.3.6] [2]|")), QStringLiteral("T [2]|"));
}

TEST(CommaText, SplitsAndJoinsLikeTheStoredLists) {
  EXPECT_EQ(splitCommaText(q("up(1),down(2)")), (QStringList{q("up(1)"), q("down(2)")}));
  EXPECT_EQ(splitCommaText(q(" a b,\"c, \"\"d\"\"\" ,e,")),
            (QStringList{q("a"), q("b"), q("c, \"d\""), q("e"), QString()}));
  EXPECT_TRUE(splitCommaText(q("  ")).isEmpty());
  EXPECT_EQ(joinCommaText({q("demoIfEntry"), q("???"), q("a b")}), q("demoIfEntry,???,\"a b\""));
  const auto arcText = [](quint32 arc) {
    QString text = q("1.3.");
    appendArcText(text, arc);
    return text.mid(4);
  };
  // Arcs are unsigned 32-bit numbers: written as such, never negative.
  EXPECT_EQ(arcText(4294967295u), q("4294967295"));
  EXPECT_EQ(arcText(2147483647u), q("2147483647"));
  for (const quint32 arc : {0u, 7u, 10u, 99u, 1000000u, 2147483647u, 2147483648u, 4294967295u, 4294967286u})
    EXPECT_EQ(arcText(arc), QString::number(arc)) << arc;
}

}  // namespace

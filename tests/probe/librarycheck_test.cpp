/*
 * Runs checkLibrary over a FakeSource built from fixed rows and checks what comes back. The tests
 * look at which subtrees were walked and in what order, the counts of walks and requests, and each
 * entry's mark, reason, note and rows. Entries are made with small helpers, and CheckOptions sets
 * the interval, the row cap, cancellation and progress. The cases cover grouping entries into
 * walks, why an entry does not answer, the second reading of Difference entries, source errors,
 * cancelling, a walk cut short by the cap, and how entryOid reads OIDs.
 */
#include <gtest/gtest.h>

#include "fakesource.h"
#include "librarycheck.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Dereferences the optional from oidFromString without checking it, so callers must pass only
// well-formed dotted OIDs.
VarBind row(const char *oid, SnmpValue value) {
  return {*oidFromString(QString::fromLatin1(oid)), std::move(value)};
}
SnmpValue integer(qint64 v) {
  return SnmpValue{SnmpType::Integer, v};
}
// Sets number after construction. The Difference test later adds to this same field between walks.
SnmpValue counter(quint64 v) {
  SnmpValue value{SnmpType::Counter32};
  value.number = v;
  return value;
}
SnmpValue text(const char *t) {
  SnmpValue value{SnmpType::OctetString};
  value.octets = t;
  return value;
}

// Entries default to Direct and Absolute with units "#". That "#" is what appears in shown text
// such as "4211 #".
CheckEntry entry(const char *name, const char *oid, EntryKind kind = EntryKind::Direct,
                 ValueMode mode = ValueMode::Absolute) {
  CheckEntry e;
  e.name = QString::fromLatin1(name);
  e.oid = QString::fromLatin1(oid);
  e.kind = kind;
  e.display.mode = mode;
  e.display.units = u"#"_s;
  return e;
}

// An interval of 0 means one reading only. A Difference entry then gets no second walk and shows
// its raw value with a note.
CheckOptions oneReading() {
  CheckOptions options;
  options.intervalSeconds = 0;
  return options;
}

// A small agent: system scalars, a two-row interface table with three columns, and one scalar of
// the snmp group.
std::vector<VarBind> agentRows() {
  // These rows need not be in order, since FakeSource sorts them by OID when it is built.
  return {
      row("1.3.6.1.2.1.1.1.0", text("Linux probe")), row("1.3.6.1.2.1.1.3.0", integer(4211)),
      row("1.3.6.1.2.1.1.9.1.2.1", text("sysORID")), row("1.3.6.1.2.1.2.2.1.1.1", integer(1)),
      row("1.3.6.1.2.1.2.2.1.1.2", integer(2)),      row("1.3.6.1.2.1.2.2.1.2.1", text("lo")),
      row("1.3.6.1.2.1.2.2.1.2.2", text("eth0")),    row("1.3.6.1.2.1.2.2.1.10.1", counter(100)),
      row("1.3.6.1.2.1.2.2.1.10.2", counter(5000)),  row("1.3.6.1.2.1.11.1.0", counter(77)),
  };
}

// Keeps the subtrees in walk order, repeats included, so a test can check both the grouping and
// the sequence of walks.
QStringList walkedRoots(const FakeSource &source) {
  QStringList roots;
  for (const Oid &oid : source.walked) roots << oidToString(oid);
  return roots;
}

// The entries are given out of OID order. The system scalars and the sysORID column under
// 1.3.6.1.2.1.1 should share one walk, and the three interface columns should share the table's
// walk. The expected roots come out in OID order, not entry order.
TEST(LibraryCheck, WalksATableOnceAndScalarsUnderTheirParent) {
  FakeSource source(agentRows());
  const std::vector<CheckEntry> entries = {
      entry("ifDescr", "1.3.6.1.2.1.2.2.1.2", EntryKind::Table, ValueMode::String),
      entry("sysDescr", "1.3.6.1.2.1.1.1.0", EntryKind::Direct, ValueMode::String),
      entry("ifIndex", "1.3.6.1.2.1.2.2.1.1", EntryKind::Table),
      entry("sysUpTime", "1.3.6.1.2.1.1.3.0"),
      entry("ifInOctets", "1.3.6.1.2.1.2.2.1.10", EntryKind::Table),
      // Inside the system group: walked with it.
      entry("sysORID", "1.3.6.1.2.1.1.9.1.2", EntryKind::Table, ValueMode::String),
      entry("snmpInPkts", "1.3.6.1.2.1.11.1.0"),
  };
  const LibraryCheckResult result = checkLibrary(entries, source, oneReading());
  EXPECT_EQ(walkedRoots(source),
            (QStringList{u"1.3.6.1.2.1.1"_s, u"1.3.6.1.2.1.2.2.1"_s, u"1.3.6.1.2.1.11"_s}));
  // FakeSource counts one request per walk, so walks and requests must both be 3.
  EXPECT_EQ(result.walks, 3);
  EXPECT_EQ(result.requests, 3);
  EXPECT_TRUE(result.sourceAnswered);
  EXPECT_FALSE(result.stoppedBy);
  for (const EntryCheck &check : result.entries)
    EXPECT_EQ(check.mark, EntryMark::Answering) << check.reason.toStdString();

  // Results keep the order of the entries, so index 0 is ifDescr even though its table was walked
  // second. Each row's index is what follows the column OID: 1.3.6.1.2.1.2.2.1.2.1 gives {1}.
  const EntryCheck &ifDescr = result.entries[0];
  ASSERT_EQ(ifDescr.rows.size(), 2u);
  EXPECT_EQ(ifDescr.rows[0].index, Oid{1});
  EXPECT_EQ(ifDescr.rows[0].shown.text, u"lo");
  EXPECT_EQ(ifDescr.rows[1].index, Oid{2});
  EXPECT_EQ(ifDescr.rows[1].shown.text, u"eth0");
  // Index 3 is sysUpTime, a Direct scalar. It has one row with an empty index, and its Absolute
  // value is followed by the units.
  ASSERT_EQ(result.entries[3].rows.size(), 1u);
  EXPECT_EQ(result.entries[3].rows[0].shown.text, u"4211 #");
  EXPECT_TRUE(result.entries[3].rows[0].index.isEmpty());
}

// Every entry of table T lies under 1.3.6.1.4.1.99999.T.1. Only odd columns get a row (at instance
// .7), so 25 of 50 columns answer per table: 100 × 25 = 2500.
TEST(LibraryCheck, ManyTablesGiveOneWalkEach) {
  // 100 tables of 50 columns: 5000 entries, 100 walks.
  std::vector<CheckEntry> entries;
  std::vector<VarBind> rows;
  for (int table = 1; table <= 100; ++table)
    for (int column = 1; column <= 50; ++column) {
      const QByteArray oid =
          "1.3.6.1.4.1.99999." + QByteArray::number(table) + ".1." + QByteArray::number(column);
      entries.push_back(entry("c", oid.constData(), EntryKind::Table));
      // The temporary QByteArray lives until the end of the full expression, so constData stays
      // valid while row reads it.
      if (column % 2) rows.push_back(row(QByteArray(oid + ".7").constData(), integer(column)));
    }
  FakeSource source(rows);
  const LibraryCheckResult result = checkLibrary(entries, source, oneReading());
  EXPECT_EQ(result.walks, 100);
  EXPECT_EQ(source.requestCount(), 100);
  int answering = 0;
  for (const EntryCheck &check : result.entries) answering += check.mark == EntryMark::Answering;
  EXPECT_EQ(answering, 2500);
}

// Entry 0: 1.3.6.1.2.1.1.1 exists only with instance 0. Entry 1: nothing is under 1.3.6.1.2.1.1.2.
// Entry 2: the table has no column 3. Entries 3 and 4 cannot be checked at all. Entry 5 uses
// GETNEXT from 1.3.6.1.2.1.1.1 and reaches 1.3.6.1.2.1.1.1.0. Entry 6 starts GETNEXT at the last
// row the agent has.
TEST(LibraryCheck, MarksSayWhyAnEntryDoesNotAnswer) {
  FakeSource source(agentRows());
  std::vector<CheckEntry> entries = {
      entry("missing instance", "1.3.6.1.2.1.1.1.1"),
      entry("missing object", "1.3.6.1.2.1.1.2.0"),
      entry("empty column", "1.3.6.1.2.1.2.2.1.3", EntryKind::Table),
      entry("not an OID", "1.3.six.1"),
      entry("trap", "1.3.6.1.6.3.1.1.5.3", EntryKind::Direct, ValueMode::Trap),
      entry("with GETNEXT", "1.3.6.1.2.1.1.1"),
      entry("GETNEXT past the end", "1.3.6.1.2.1.11.1.0"),
  };
  // entry() has no parameter for GETNEXT, so the flag is set on the built entries.
  entries[5].useGetNext = true;
  entries[6].useGetNext = true;
  const LibraryCheckResult result = checkLibrary(entries, source, oneReading());
  const auto &e = result.entries;
  EXPECT_EQ(e[0].mark, EntryMark::NotAnswering);
  EXPECT_EQ(e[0].reason, u"the device has no instance 1.3.6.1.2.1.1.1.1 of object 1.3.6.1.2.1.1.1");
  EXPECT_EQ(e[1].mark, EntryMark::NotAnswering);
  EXPECT_EQ(e[1].reason, u"the device has no object 1.3.6.1.2.1.1.2");
  EXPECT_EQ(e[2].mark, EntryMark::NotAnswering);
  EXPECT_EQ(e[2].reason, u"the device has no object 1.3.6.1.2.1.2.2.1.3 (no rows)");
  EXPECT_EQ(e[3].mark, EntryMark::NotChecked);
  EXPECT_EQ(e[3].reason, u"the OID \"1.3.six.1\" is not a numeric OID");
  EXPECT_EQ(e[4].mark, EntryMark::NotChecked);
  EXPECT_TRUE(e[4].reason.contains(u"trap"));
  EXPECT_EQ(e[5].mark, EntryMark::Answering);
  ASSERT_EQ(e[5].rows.size(), 1u);
  EXPECT_EQ(e[5].rows[0].oid, (Oid{1, 3, 6, 1, 2, 1, 1, 1, 0}));
  EXPECT_EQ(e[6].mark, EntryMark::NotAnswering);
  // The trap and the broken OID cost no walk.
  EXPECT_EQ(walkedRoots(source),
            (QStringList{u"1.3.6.1.2.1.1"_s, u"1.3.6.1.2.1.2.2.1"_s, u"1.3.6.1.2.1.11"_s}));
}

// FakeSource pushes the subtree onto walked before calling beforeWalk, so walked.back() is the
// walk now being answered. The size check skips the table's first walk (the second walk overall)
// and changes values only on the third. Rows of length 11 with arc 9 equal to 10 are the
// ifInOctets rows. Arc 10 picks +1000 for row 1 or +3000 for row 2, and the change stays in the
// fake's rows.
TEST(LibraryCheck, DifferenceTakesASecondWalkOfItsGroupOnly) {
  FakeSource source(agentRows());
  // The counters grow by 1000 (row 1) and 3000 (row 2) between the walks of the table.
  source.beforeWalk = [&source](std::vector<VarBind> &rows) {
    if (source.walked.back() != Oid{1, 3, 6, 1, 2, 1, 2, 2, 1} || source.walked.size() < 3) return;
    for (VarBind &r : rows)
      if (r.oid.size() == 11 && r.oid[9] == 10) r.value.number += r.oid[10] == 1 ? 1000 : 3000;
  };
  std::vector<CheckEntry> entries = {
      entry("sysUpTime", "1.3.6.1.2.1.1.3.0"),
      entry("ifInOctets", "1.3.6.1.2.1.2.2.1.10", EntryKind::Table, ValueMode::Difference)};
  entries[1].display.units = u"bytes"_s;
  CheckOptions options;
  // A nonzero interval makes the check read twice. Only the group holding the Difference entry
  // should be walked again, not the system group.
  options.intervalSeconds = 0.2;
  const LibraryCheckResult result = checkLibrary(entries, source, options);
  EXPECT_EQ(walkedRoots(source),
            (QStringList{u"1.3.6.1.2.1.1"_s, u"1.3.6.1.2.1.2.2.1"_s, u"1.3.6.1.2.1.2.2.1"_s}));
  const EntryCheck &octets = result.entries[1];
  ASSERT_EQ(octets.rows.size(), 2u);
  // Every row needs a second reading. Its seconds is the time between the two readings: at least
  // the interval and, in this test, under 2 s.
  for (const CheckedRow &r : octets.rows) {
    ASSERT_TRUE(r.second.has_value());
    EXPECT_GE(r.seconds, 0.2);
    EXPECT_LT(r.seconds, 2.0);
    EXPECT_TRUE(r.shown.note.isEmpty()) << r.shown.note.toStdString();
  }
  // The rate is the change divided by the elapsed time. For example, 1000 over 0.25 s gives 4000,
  // shown as "4000 bytes/s" with the units and "/s".
  EXPECT_EQ(octets.rows[0].shown.text,
            formatNumber(1000 / (long double)octets.rows[0].seconds) + u" bytes/s");
  EXPECT_EQ(octets.rows[1].shown.text,
            formatNumber(3000 / (long double)octets.rows[1].seconds) + u" bytes/s");
}

// With one reading, the second counter shows its raw 5000 without units, and a note says it is
// only a first reading.
TEST(LibraryCheck, IntervalZeroShowsTheFirstReadingWithANote) {
  FakeSource source(agentRows());
  const LibraryCheckResult result =
      checkLibrary({entry("ifInOctets", "1.3.6.1.2.1.2.2.1.10", EntryKind::Table, ValueMode::Difference)},
                   source, oneReading());
  EXPECT_EQ(source.walked.size(), 1u);
  ASSERT_EQ(result.entries[0].rows.size(), 2u);
  EXPECT_EQ(result.entries[0].rows[1].shown.text, u"5000");
  EXPECT_TRUE(result.entries[0].rows[1].shown.note.contains(u"raw first reading"));
}

// The three entries fall in three walks in this order: the system group, the table, then the snmp
// group. Each case chooses which walk throws and what kind of error it is. Every NotChecked entry
// must carry the error message word for word.
TEST(LibraryCheck, SourceFailures) {
  const std::vector<CheckEntry> entries = {entry("sysDescr", "1.3.6.1.2.1.1.1.0"),
                                           entry("ifIndex", "1.3.6.1.2.1.2.2.1.1", EntryKind::Table),
                                           entry("snmpInPkts", "1.3.6.1.2.1.11.1.0")};
  const Oid table{1, 3, 6, 1, 2, 1, 2, 2, 1};
  struct Case {
    const char *what;
    SnmpError::Kind kind;
    bool failFirst;  // fail the first walk, else the table's (the second)
    std::vector<EntryMark> marks;
    bool stopped;
  };
  const Case cases[] = {
      {"no answer at all",
       SnmpError::Kind::Timeout,
       true,
       {EntryMark::NotChecked, EntryMark::NotChecked, EntryMark::NotChecked},
       true},
      {"one subtree times out after answers",
       SnmpError::Kind::Timeout,
       false,
       {EntryMark::Answering, EntryMark::NotChecked, EntryMark::Answering},
       false},
      {"authentication ends the check",
       SnmpError::Kind::Authentication,
       false,
       {EntryMark::Answering, EntryMark::NotChecked, EntryMark::NotChecked},
       true},
  };
  for (const Case &c : cases) {
    FakeSource source(agentRows());
    const QString message = u"no answer from 127.0.0.1:16161 in 1 s (2 tries)"_s;
    source.failWith = [&](const Oid &subtree) {
      // failWith runs after the request is counted and the subtree recorded. With failFirst set,
      // it throws on every walk, not only the first.
      if (c.failFirst || subtree == table) throw SnmpError(c.kind, message);
    };
    const LibraryCheckResult result = checkLibrary(entries, source, oneReading());
    for (size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(result.entries[i].mark, c.marks[i]) << c.what << ", entry " << i;
      if (c.marks[i] == EntryMark::NotChecked) {
        EXPECT_EQ(result.entries[i].reason, message) << c.what;
      }
    }
    EXPECT_EQ(result.stoppedBy.has_value(), c.stopped) << c.what;
    // sourceAnswered should be true as soon as any walk has answered, even when a later one fails.
    EXPECT_EQ(result.sourceAnswered, !c.failFirst) << c.what;
  }
}

// Progress reports finished walks out of 3. Setting the flag after the first walk should stop the
// check before the second, leaving the later entries NotChecked with a cancellation reason.
TEST(LibraryCheck, CancelStopsBeforeTheNextWalk) {
  FakeSource source(agentRows());
  std::atomic_bool cancel = false;
  CheckOptions options = oneReading();
  options.cancel = &cancel;
  options.progress = [&](int done, int total) {
    EXPECT_EQ(total, 3);
    if (done == 1) cancel = true;
  };
  const LibraryCheckResult result = checkLibrary(
      {entry("sysDescr", "1.3.6.1.2.1.1.1.0"), entry("ifIndex", "1.3.6.1.2.1.2.2.1.1", EntryKind::Table),
       entry("snmpInPkts", "1.3.6.1.2.1.11.1.0")},
      source, options);
  EXPECT_EQ(source.walked.size(), 1u);
  ASSERT_TRUE(result.stoppedBy.has_value());
  EXPECT_EQ(result.stoppedBy->kind(), SnmpError::Kind::Cancelled);
  EXPECT_EQ(result.entries[0].mark, EntryMark::Answering);
  EXPECT_EQ(result.entries[1].mark, EntryMark::NotChecked);
  EXPECT_EQ(result.entries[1].reason, u"the check was cancelled");
}

TEST(LibraryCheck, CancelDuringTheIntervalKeepsTheFirstReadings) {
  FakeSource source(agentRows());
  std::atomic_bool cancel = false;
  CheckOptions options;
  options.intervalSeconds = 30;
  options.cancel = &cancel;
  // Sets the flag once the first of the two readings is in. The check should end during the 30 s
  // wait rather than after it, and the first-reading rows are kept.
  options.progress = [&](int done, int) { cancel = done == 1; };
  const LibraryCheckResult result =
      checkLibrary({entry("ifInOctets", "1.3.6.1.2.1.2.2.1.10", EntryKind::Table, ValueMode::Difference)},
                   source, options);
  ASSERT_TRUE(result.stoppedBy.has_value());
  EXPECT_EQ(result.entries[0].mark, EntryMark::Answering);
  EXPECT_EQ(result.entries[0].rows.size(), 2u);
  EXPECT_EQ(source.walked.size(), 1u);
}

TEST(LibraryCheck, AWalkCutShortLeavesTheEntriesPastItUnchecked) {
  FakeSource source(agentRows());
  CheckOptions options = oneReading();
  // FakeSource returns rows in sorted order and stops with RowCap when a fourth row would exceed
  // 3. So ifIndex is complete, ifDescr is partial and gets a note, and ifInOctets gets no rows, so
  // it is NotChecked.
  options.maxRowsPerWalk = 3;  // the table walk ends after ifIndex.1, ifIndex.2, ifDescr.1
  const LibraryCheckResult result =
      checkLibrary({entry("ifIndex", "1.3.6.1.2.1.2.2.1.1", EntryKind::Table),
                    entry("ifDescr", "1.3.6.1.2.1.2.2.1.2", EntryKind::Table),
                    entry("ifInOctets", "1.3.6.1.2.1.2.2.1.10", EntryKind::Table)},
                   source, options);
  EXPECT_EQ(result.entries[0].mark, EntryMark::Answering);
  EXPECT_TRUE(result.entries[0].note.isEmpty());
  EXPECT_EQ(result.entries[1].mark, EntryMark::Answering);
  EXPECT_EQ(result.entries[1].rows.size(), 1u);
  EXPECT_EQ(result.entries[1].note,
            u"more rows may follow: the walk of 1.3.6.1.2.1.2.2.1 stopped at the cap of 3 rows");
  EXPECT_EQ(result.entries[2].mark, EntryMark::NotChecked);
  EXPECT_EQ(result.entries[2].reason, u"the walk of 1.3.6.1.2.1.2.2.1 stopped at the cap of 3 rows");
}

// A leading dot is accepted, and negative arcs are read as 32-bit two's complement: -1 becomes
// 4294967295 and -2147483648 becomes 2147483648. Rejected inputs: an empty string, an empty arc, a
// trailing dot, a value below the 32-bit signed minimum, a value above the unsigned maximum, and
// an embedded space.
TEST(EntryOid, ReadsArcsWrittenAsNegativeNumbers) {
  EXPECT_EQ(entryOid(u".1.3.6.1.4.1.-1.0"_s), (Oid{1, 3, 6, 1, 4, 1, 4294967295u, 0}));
  EXPECT_EQ(entryOid(u"1.3.6.1.4.1.-2147483648"_s), (Oid{1, 3, 6, 1, 4, 1, 2147483648u}));
  for (const QString &bad : {u""_s, u"1..3"_s, u"1.3."_s, u"1.-2147483649"_s, u"1.4294967296"_s, u"1.3 .6"_s})
    EXPECT_FALSE(entryOid(bad).has_value()) << bad.toStdString();
}

}  // namespace

/*
 * Tests the probe command of the CLI on a walk saved to a file instead of a live device.
 * libraryBytes builds a six-entry library in memory and saves it. The fixture writes that library
 * and kWalk, which has one malformed line, into the test folder. Each test runs the command
 * through probe and checks one result: the text output, the JSON output, the library written by
 * --keep, or the exit codes of good and bad argument sets. The walk answers four entries, lacks
 * the object of sys missing and leaves the trap unchecked, and the expected counts follow from
 * that.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "clitest.h"
#include "oidlibrary.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Runs the probe subcommand with args; the tests read the exit code, stdout and stderr from the
// returned Outcome.
Outcome probe(const QStringList &args) {
  return runCli(u"probe"_s, args);
}

// A library of six entries: two system scalars, an enumerated and a counting column of the
// interface table, an entry the walk lacks and a trap.
QByteArray libraryBytes() {
  OidLibrary library;
  // Each entry gets custom units and hands its ownership to the library through unique_ptr; lookup
  // defaults to empty, which gives the entry no lookup table.
  auto add = [&](const char *name, const char *oid, EntryKind kind, ValueMode mode, const char *units,
                 const char *lookup = "") {
    auto *e = new OidEntry;
    e->name = QString::fromLatin1(name);
    e->oid = QString::fromLatin1(oid);
    e->kind = kind;
    e->valueMode = mode;
    e->unitType = UnitType::Custom;
    e->units = QString::fromLatin1(units);
    e->lookupName = QString::fromLatin1(lookup);
    library.add(std::unique_ptr<OidEntry>(e));
  };
  add("M|system|sys descr", "1.3.6.1.2.1.1.1.0", EntryKind::Direct, ValueMode::String, "#");
  add("M|system|sys up time", "1.3.6.1.2.1.1.3.0", EntryKind::Direct, ValueMode::Absolute, "ticks");
  add("M|if|if oper status", "1.3.6.1.2.1.2.2.1.8", EntryKind::Table, ValueMode::Absolute, "#",
      "oid.m.ifoperstatus");
  add("M|if|if in octets", "1.3.6.1.2.1.2.2.1.10", EntryKind::Table, ValueMode::Difference, "bytes");
  add("M|system|sys missing", "1.3.6.1.2.1.1.77.0", EntryKind::Direct, ValueMode::Absolute, "#",
      "oid.m.unused");
  add("M|traps|link down", "1.3.6.1.6.3.1.1.5.3", EntryKind::Direct, ValueMode::Trap, "#");
  // The values are the raw integers the walk carries (1 and 2), so the text output shows them as
  // "up (1)" and "down (2)".
  NamedLookup *status = library.lookupTable(u"oid.m.ifoperstatus"_s);
  status->setValue(0, u"1"_s);
  status->setDescription(0, u"up"_s);
  status->addRow();
  status->setValue(1, u"2"_s);
  status->setDescription(1, u"down"_s);
  // This table belongs only to sys missing, which the walk never answers; the --keep test checks
  // that it is left behind.
  NamedLookup *unused = library.lookupTable(u"oid.m.unused"_s);
  unused->setValue(0, u"1"_s);
  unused->setDescription(0, u"one"_s);
  return library.saveToBytes();
}

const QByteArray kWalk =
    ".1.3.6.1.2.1.1.1.0 = STRING: \"Linux probe\"\n"
    ".1.3.6.1.2.1.1.3.0 = Timeticks: (4211) 0:00:42.11\n"
    "this line is broken\n"
    ".1.3.6.1.2.1.2.2.1.8.1 = INTEGER: up(1)\n"
    ".1.3.6.1.2.1.2.2.1.8.2 = INTEGER: down(2)\n"
    ".1.3.6.1.2.1.2.2.1.10.1 = Counter32: 1234\n"
    ".1.3.6.1.2.1.2.2.1.10.2 = Counter32: 99\n";

// SetUp writes both files, and lib and walk keep the paths that write returns, ready to pass as
// arguments.
class ProbeCommand : public CliTest {
protected:
  void SetUp() override {
    lib = write(u"lib.vqlib"_s, libraryBytes());
    walk = write(u"walk.txt"_s, kWalk);
  }
  QString lib, walk;
};

TEST_F(ProbeCommand, PrintsOneLinePerEntryAndARowLinePerIndex) {
  const Outcome run = probe({u"--walk"_s, walk, lib});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // A Difference entry read from a walk has only one reading, so each row shows the raw counter
  // followed by this note, e.g. "1234" then the note.
  const QString oneReading = u" [one reading: a difference needs two, this is the raw first reading]"_s;
  EXPECT_EQ(run.out,
            u"M|system|sys descr\t1.3.6.1.2.1.1.1.0\tanswers\tLinux probe\n"
            "M|system|sys up time\t1.3.6.1.2.1.1.3.0\tanswers\t4211 ticks\n"
            "M|if|if oper status\t1.3.6.1.2.1.2.2.1.8\tanswers\t2 rows\n"
            "\t1\tup (1)\n"
            "\t2\tdown (2)\n"
            "M|if|if in octets\t1.3.6.1.2.1.2.2.1.10\tanswers\t2 rows\n"
            "\t1\t1234"_s +
                oneReading + u"\n\t2\t99"_s + oneReading +
                u"\n"
                "M|system|sys missing\t1.3.6.1.2.1.1.77.0\tthe device has no object 1.3.6.1.2.1.1.77\t\n"
                "M|traps|link down\t1.3.6.1.6.3.1.1.5.3\tnot checked: a trap entry: the device sends it in a "
                "notification, it cannot be polled\t\n"_s);
  EXPECT_TRUE(run.err.startsWith(walk + u":3: not a variable of a walk"_s)) << run.err;
  // 6 entries = 4 answering (two scalars, two columns) + 1 not answering (sys missing) + 1 not
  // checked (the trap); a file source is expected to report 0 requests.
  EXPECT_TRUE(
      run.err.contains(u"6 entries: 4 answering, 1 not answering, 1 not checked; 2 walks, 0 requests"_s))
      << run.err;
}

TEST_F(ProbeCommand, JsonGivesMarksRawAndShownValues) {
  const Outcome run = probe({u"--format"_s, u"json"_s, u"--walk"_s, walk, lib});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  QJsonParseError error;
  // If the parse fails, the next assertion prints the whole stdout so the broken JSON can be seen.
  const QJsonObject top = QJsonDocument::fromJson(run.out.toUtf8(), &error).object();
  ASSERT_EQ(error.error, QJsonParseError::NoError) << run.out;
  EXPECT_EQ(top[u"source"_s].toString(), walk);
  EXPECT_TRUE(top[u"answered"_s].toBool());
  EXPECT_EQ(top[u"walks"_s].toInt(), 2);
  const QJsonArray entries = top[u"entries"_s].toArray();
  // Entries keep library order, so index 1 is sys up time, 2 is if oper status and 4 is sys
  // missing.
  ASSERT_EQ(entries.size(), 6);
  QStringList marks;
  for (const QJsonValue &e : entries) marks << e[u"mark"_s].toString();
  EXPECT_EQ(marks, (QStringList{u"answering"_s, u"answering"_s, u"answering"_s, u"answering"_s,
                                u"not answering"_s, u"not checked"_s}));
  // rows[1] is index 2 of the status column: raw "2", shown with the lookup description "down
  // (2)", and number 2.0.
  const QJsonObject down = entries[2][u"rows"_s][1].toObject();
  EXPECT_EQ(down[u"index"_s].toString(), u"2");
  EXPECT_EQ(down[u"type"_s].toString(), u"INTEGER");
  EXPECT_EQ(down[u"raw"_s].toString(), u"2");
  EXPECT_EQ(down[u"shown"_s].toString(), u"down (2)");
  EXPECT_EQ(down[u"number"_s].toDouble(), 2.0);
  EXPECT_EQ(entries[4][u"reason"_s].toString(), u"the device has no object 1.3.6.1.2.1.1.77");
  // A scalar's single row carries no index key, unlike the table rows above.
  EXPECT_FALSE(entries[1][u"rows"_s][0].toObject().contains(u"index"_s));
}

// --keep together with -o writes a library holding only the answering entries, in their original
// order.
TEST_F(ProbeCommand, KeepWritesTheAnsweringEntriesWithTheirLookupTables) {
  const QString out = dir.filePath(u"kept.vqlib"_s);
  const Outcome run = probe({u"--walk"_s, walk, u"--keep"_s, u"-o"_s, out, lib});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  OidLibrary kept;
  // loadFile returns an empty result on success, so a non-empty one fails here.
  ASSERT_TRUE(kept.loadFile(out).isEmpty());
  QStringList names;
  for (int i = 0; i < kept.count(); ++i) names << kept.entry(i)->name;
  EXPECT_EQ(names, (QStringList{u"M|system|sys descr"_s, u"M|system|sys up time"_s, u"M|if|if oper status"_s,
                                u"M|if|if in octets"_s}));
  // The table of the answering entry comes along, the one of the entry left out does not.
  EXPECT_TRUE(kept.hasLookup(u"oid.m.ifoperstatus"_s));
  EXPECT_FALSE(kept.hasLookup(u"oid.m.unused"_s));
  // Exactly one lookup table is kept, and its rows survive the round trip, as description(1)
  // shows.
  EXPECT_EQ(kept.lookups().count(), 1);
  EXPECT_EQ(kept.lookupTable(u"oid.m.ifoperstatus"_s)->description(1), u"down");
}

// Exit code 0 means answered, 1 means the walk gave no variable, and 2 means an argument,
// credential or input file was refused.
TEST_F(ProbeCommand, ExitStatus) {
  // This file holds only a line that is not a variable, so the walk yields nothing and the exit
  // code is 1, not 2.
  const QString empty = write(u"empty.txt"_s, "junk\n");
  const QString notLibrary = write(u"not.vqlib"_s, "plain text");
  // A passphrase file, needed by the v3 and v2c cases that must be refused for their option mix
  // and not for a missing file.
  const QString secret = write(u"community"_s, "s3cret\n");
  struct Case {
    const char *what;
    QStringList args;
    int exitCode;
  };
  const Case cases[] = {
      {"walk answered", {u"--walk"_s, walk, lib}, 0},
      {"walk without a variable", {u"--walk"_s, empty, lib}, 1},
      {"no library", {u"--walk"_s, walk}, 2},
      {"library missing", {u"--walk"_s, walk, dir.filePath(u"none.vqlib"_s)}, 2},
      {"library refused", {u"--walk"_s, walk, notLibrary}, 2},
      {"walk file missing", {u"--walk"_s, dir.filePath(u"none.txt"_s), lib}, 2},
      {"neither host nor walk", {lib}, 2},
      {"both host and walk", {u"--host"_s, u"127.0.0.1"_s, u"--walk"_s, walk, lib}, 2},
      {"device option with a walk", {u"--walk"_s, walk, u"--retries"_s, u"2"_s, lib}, 2},
      {"keep without an output", {u"--walk"_s, walk, u"--keep"_s, lib}, 2},
      {"output without keep", {u"--walk"_s, walk, u"-o"_s, dir.filePath(u"x.vqlib"_s), lib}, 2},
      {"unknown format", {u"--walk"_s, walk, u"--format"_s, u"xml"_s, lib}, 2},
      {"bad interval", {u"--walk"_s, walk, u"--interval"_s, u"-1"_s, lib}, 2},
      {"community on the command line", {u"--host"_s, u"127.0.0.1"_s, u"--community"_s, u"public"_s, lib}, 2},
      {"community file missing",
       {u"--host"_s, u"127.0.0.1"_s, u"--community-file"_s, dir.filePath(u"none"_s), lib},
       2},
      {"v3 without a user", {u"--host"_s, u"127.0.0.1"_s, u"--snmp-version"_s, u"3"_s, lib}, 2},
      {"v3 privacy without authentication",
       {u"--host"_s, u"127.0.0.1"_s, u"--snmp-version"_s, u"3"_s, u"--user"_s, u"u"_s, u"--priv-protocol"_s,
        u"AES"_s, u"--priv-pass-file"_s, secret, lib},
       2},
      {"a user with v2c",
       {u"--host"_s, u"127.0.0.1"_s, u"--community-file"_s, secret, u"--user"_s, u"u"_s, lib},
       2},
  };
  for (const Case &c : cases) {
    const Outcome run = probe(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.what << "\n" << run.err;
    // Every usage error must explain itself on stderr; exit 1 cases are not held to this.
    if (c.exitCode == 2) {
      EXPECT_FALSE(run.err.isEmpty()) << c.what;
    }
  }
}

}  // namespace

/*
 * Tests TOidFile, an ordered list of TOidData entries with a lookup store, together with
 * TOidData's defaults and assign. add removes the first entry with the same case-sensitive name
 * and then appends. The name index behind add must follow names edited in place, remove, removeIf
 * and clear. Saving is compared byte for byte with a golden file and read back, a failed or
 * encrypted save must leave the target alone, a missing file raises with its path, and 50,000
 * replacing adds must stay fast.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "libraryerror.h"
#include "oidfile.h"
#include "testutil.h"

namespace {

// Heap-allocates an entry with only name and oid set, ready to hand to add.
TOidData *entry(const QString &name, const QString &oid = QString()) {
  auto *e = new TOidData;
  e->name = name;
  e->oid = oid;
  return e;
}

// Lists each entry's oid by position, which is how the tests follow order and replacement.
QStringList oids(const TOidFile &lib) {
  QStringList out;
  for (int i = 0; i < lib.count(); ++i) out << lib.GetOidData(i)->oid;
  return out;
}

// The library of the documented example: one entry, one table of two rows.
void fillExample(TOidFile &lib) {
  auto *e = new TOidData;
  e->name = QStringLiteral("IF-MIB|Interface 1|Oper Status");
  e->lookupname = QStringLiteral("oid.if-mib.interface1.ifoperstatus");
  e->oid = QStringLiteral("1.3.6.1.2.1.2.2.1.8.1");
  e->unittype = sutCustom;
  e->units = QStringLiteral("#");
  e->indicator = QStringLiteral("Oper Status");
  e->description = QStringLiteral("The current operational state of the interface.");
  lib.add(e);
  // getitem makes the table for the entry's lookup name; the two rows pair 1 with up and 2 with
  // down, which read back as up(1) and down(2).
  TVekProperty *table = lib.Lookups().getitem(e->lookupname);
  table->AddRow();
  table->setStrings(0, QStringLiteral("1"));
  table->setDescriptions(0, QStringLiteral("up"));
  table->AddRow();
  table->setStrings(1, QStringLiteral("2"));
  table->setDescriptions(1, QStringLiteral("down"));
}

}  // namespace

TEST(TOidData, CreateDefaultsAndAssignCopiesEveryField) {
  TOidData fresh;
  EXPECT_TRUE(fresh.isunsigned);
  EXPECT_EQ(fresh.scale, u"1");
  EXPECT_EQ(fresh.unittype, sutBytes);
  EXPECT_EQ(fresh.typ, vmAbsolute);
  EXPECT_EQ(fresh.kind, mkDirect);
  EXPECT_EQ(fresh.max, 0);

  TOidData src;
  src.name = QStringLiteral("a|b|c");
  src.max = -7;
  src.typ = vmTrap;
  src.isunsigned = false;
  src.suffix = QStringLiteral("s");
  src.intname = QStringLiteral("i");
  src.device = QStringLiteral("d");
  src.status = QStringLiteral("st");
  src.hostalias = QStringLiteral("h");
  TOidData copy;
  // The source moves fields away from their defaults, with a negative max and isunsigned false, so
  // a copy that skipped any field would show here.
  copy.assign(src);
  EXPECT_EQ(copy.name, src.name);
  EXPECT_EQ(copy.max, -7);
  EXPECT_EQ(copy.typ, vmTrap);
  EXPECT_FALSE(copy.isunsigned);
  EXPECT_EQ(QStringList({copy.suffix, copy.intname, copy.device, copy.status, copy.hostalias}),
            QStringList({u"s"_qs, u"i"_qs, u"d"_qs, u"st"_qs, u"h"_qs}));
}

TEST(TOidFile, AddReplacesFirstEntryOfSameNameAndAppends) {
  TOidFile lib;
  EXPECT_EQ(lib.add(entry(u"a"_qs, u"1"_qs)), 0);
  lib.add(entry(u"b"_qs, u"2"_qs));
  lib.add(entry(u"c"_qs, u"3"_qs));
  // Re-adding a, which sits at 0, removes it and appends the new entry, so the returned position
  // is 2, the new count minus one.
  EXPECT_EQ(lib.add(entry(u"a"_qs, u"4"_qs)), 2);
  EXPECT_EQ(oids(lib), QStringList({u"2"_qs, u"3"_qs, u"4"_qs}));

  // Two entries of one name (made by editing in place): only the first goes.
  lib.GetOidData(2)->name = u"b"_qs;
  // Positions 0 and 2 are both named b here; only position 0 goes, so the edited entry moves to
  // position 1.
  lib.add(entry(u"b"_qs, u"5"_qs));
  EXPECT_EQ(oids(lib), QStringList({u"3"_qs, u"4"_qs, u"5"_qs}));
  EXPECT_EQ(lib.GetOidData(1)->name, u"b");

  // Letter case matters; two empty names are equal.
  lib.add(entry(u"B"_qs, u"6"_qs));
  EXPECT_EQ(lib.count(), 4);
  lib.add(entry(QString(), u"7"_qs));
  // Two null names count as equal, so 8 replaces 7.
  lib.add(entry(QString(), u"8"_qs));
  EXPECT_EQ(oids(lib), QStringList({u"3"_qs, u"4"_qs, u"5"_qs, u"6"_qs, u"8"_qs}));
}

TEST(TOidFile, AddSeesNamesEditedAfterAdding) {
  // The editor adds an entry with an empty name and fills the name in afterwards.
  TOidFile lib;
  TOidData *fresh = entry(QString(), u"1"_qs);
  lib.add(fresh);
  fresh->name = u"x"_qs;
  // The first entry is now named x and no longer matches an empty name, so this appends; the x
  // added next then replaces it.
  lib.add(entry(QString(), u"2"_qs));
  EXPECT_EQ(lib.count(), 2);
  lib.add(entry(u"x"_qs, u"3"_qs));
  EXPECT_EQ(oids(lib), QStringList({u"2"_qs, u"3"_qs}));
}

TEST(TOidFile, RemoveAndOutOfRangePositions) {
  TOidFile lib;
  lib.add(entry(u"a"_qs, u"1"_qs));
  lib.add(entry(u"b"_qs, u"2"_qs));
  // Out-of-range removals are ignored and out-of-range reads return null rather than raising.
  lib.remove(-1);
  lib.remove(2);
  EXPECT_EQ(lib.count(), 2);
  EXPECT_EQ(lib.GetOidData(2), nullptr);
  EXPECT_EQ(lib.GetOidData(-1), nullptr);
  lib.remove(0);
  EXPECT_EQ(oids(lib), QStringList({u"2"_qs}));
  // The removed name is gone from the index: a new "a" replaces nothing.
  lib.add(entry(u"a"_qs, u"3"_qs));
  EXPECT_EQ(oids(lib), QStringList({u"2"_qs, u"3"_qs}));
}

TEST(TOidFile, RemoveIfKeepsTheOrderOfTheRestAndTheNameIndex) {
  TOidFile lib;
  for (const char *name : {"A|g|1", "B|g|2", "A|h|3", "B|g|4", "A|g|5"})
    lib.add(entry(QString::fromLatin1(name), QString::fromLatin1(name).right(1)));
  EXPECT_EQ(lib.removeIf([](const TOidData &e) { return e.name.startsWith(u"A|"); }), 3);
  EXPECT_EQ(oids(lib), QStringList({u"2"_qs, u"4"_qs}));
  // Removed names replace nothing; a remaining one is still found by the next add.
  lib.add(entry(u"A|g|1"_qs, u"6"_qs));
  lib.add(entry(u"B|g|2"_qs, u"7"_qs));
  EXPECT_EQ(oids(lib), QStringList({u"4"_qs, u"6"_qs, u"7"_qs}));
  EXPECT_EQ(lib.removeIf([](const TOidData &) { return false; }), 0);
}

TEST(TOidFile, ClearEmptiesEntriesAndLookupsButKeepsSettings) {
  TOidFile lib;
  int calls = 0;
  // The status callback gets the file itself and the text; clear has to keep it and the verbose
  // level.
  lib.setonstatus([&](TOidFile *sender, const QString &s) {
    EXPECT_EQ(sender, &lib);
    EXPECT_EQ(s, u"hello");
    ++calls;
  });
  lib.setverbose(2);
  fillExample(lib);
  lib.clear();
  EXPECT_EQ(lib.count(), 0);
  EXPECT_EQ(lib.Lookups().Count(), 0);
  EXPECT_EQ(lib.verbose(), 2);
  lib.status(u"hello"_qs);
  lib.progress(u"m"_qs, u"s"_qs);  // unset: nothing happens
  EXPECT_EQ(calls, 1);
}

TEST(TOidFile, ExampleLibrarySavesToTheDocumentedBytes) {
  TOidFile lib;
  fillExample(lib);
  const QByteArray golden =
      testutil::readFile(QStringLiteral(TOLVANE_SOURCE_DIR "/tests/library/golden/example.vqlib"));
  ASSERT_FALSE(golden.isEmpty());

  QTemporaryDir dir;
  const QString path = dir.filePath(u"example.vqlib"_qs);
  lib.savetofile(path, false);
  EXPECT_EQ(testutil::readFile(path), golden);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
            QStringList({u"example.vqlib"_qs}));  // no temporaries left

  TOidFile back;
  EXPECT_EQ(back.loadfromfile(path), QString());
  ASSERT_EQ(back.count(), 1);
  const TOidData *e = back.GetOidData(0);
  EXPECT_EQ(e->name, u"IF-MIB|Interface 1|Oper Status");
  EXPECT_EQ(e->units, u"#");
  EXPECT_EQ(e->unittype, sutCustom);
  EXPECT_EQ(e->description, u"The current operational state of the interface.");
  QStringList lines;
  // fillWithLookup writes one line per row, in the form description(value).
  back.fillWithLookup(lines, e->lookupname);
  EXPECT_EQ(lines, QStringList({u"up(1)"_qs, u"down(2)"_qs}));
  // Saving the loaded library gives the golden bytes again, so load and save agree.
  EXPECT_EQ(back.savetobytes(), golden);
}

TEST(TOidFile, EncryptedSaveTouchesNoFile) {
  TOidFile lib;
  fillExample(lib);
  QTemporaryDir dir;
  const QString path = dir.filePath(u"x.vqlib"_qs);
  lib.savetofile(path, true);
  EXPECT_FALSE(QFile::exists(path));
}

TEST(TOidFile, FailedSaveKeepsThePreviousFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"lib.vqlib"_qs);
  TOidFile lib;
  fillExample(lib);
  lib.savetofile(path);
  const QByteArray before = testutil::readFile(path);

  // A target that cannot be created raises, and the folder's file stays as it was.
  TOidFile other;
  EXPECT_THROW(other.savetofile(dir.filePath(u"missing/lib.vqlib"_qs)), LibraryError);
  EXPECT_EQ(testutil::readFile(path), before);
}

TEST(TOidFile, MissingFileRaises) {
  TOidFile lib;
  try {
    lib.loadfromfile(u"/nonexistent/x.vqlib"_qs);
    FAIL();
  } catch (const LibraryError &e) {
    EXPECT_TRUE(e.message().contains(u"/nonexistent/x.vqlib")) << e.what();
  }
}

TEST(TOidFile, LoadingManyEntriesStaysFast) {
  // 50,000 distinct names and a second round that replaces them all: quadratic work would
  // take minutes here.
  TOidFile lib;
  // In the second round each add finds its name at position 0, removes it and appends, so the list
  // ends as n0 to n49999 in order, all with oid 1.
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 50000; ++i) lib.add(entry(QStringLiteral("m|g|n%1").arg(i), QString::number(round)));
  ASSERT_EQ(lib.count(), 50000);
  EXPECT_EQ(lib.GetOidData(0)->name, u"m|g|n0");
  EXPECT_EQ(lib.GetOidData(0)->oid, u"1");
}

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <random>

#include "libraryerror.h"
#include "oidlibrary.h"
#include "testutil.h"

namespace {

std::unique_ptr<OidEntry> entry(const QString &name, const QString &oid = QString()) {
  auto e = std::make_unique<OidEntry>();
  e->name = name;
  e->oid = oid;
  return e;
}

QStringList oids(const OidLibrary &lib) {
  QStringList out;
  for (int i = 0; i < lib.count(); ++i) out << lib.entry(i)->oid;
  return out;
}

// The library of the documented example: one entry, one table of two rows.
void fillExample(OidLibrary &lib) {
  auto eOwned = std::make_unique<OidEntry>();
  OidEntry *e = eOwned.get();
  e->name = QStringLiteral("IF-MIB|Interface 1|Oper Status");
  e->lookupName = QStringLiteral("oid.if-mib.interface1.ifoperstatus");
  e->oid = QStringLiteral("1.3.6.1.2.1.2.2.1.8.1");
  e->unitType = UnitType::Custom;
  e->units = QStringLiteral("#");
  e->indicator = QStringLiteral("Oper Status");
  e->description = QStringLiteral("The current operational state of the interface.");
  lib.add(std::move(eOwned));
  NamedLookup *table = lib.lookups().lookup(e->lookupName);
  table->addRow();
  table->setValue(0, QStringLiteral("1"));
  table->setDescription(0, QStringLiteral("up"));
  table->addRow();
  table->setValue(1, QStringLiteral("2"));
  table->setDescription(1, QStringLiteral("down"));
}

}  // namespace

TEST(OidEntry, CreateDefaultsAndAssignCopiesEveryField) {
  OidEntry fresh;
  EXPECT_TRUE(fresh.isUnsigned);
  EXPECT_EQ(fresh.scale, u"1");
  EXPECT_EQ(fresh.unitType, UnitType::Bytes);
  EXPECT_EQ(fresh.valueMode, ValueMode::Absolute);
  EXPECT_EQ(fresh.kind, EntryKind::Direct);
  EXPECT_EQ(fresh.max, 0);

  OidEntry src;
  src.name = QStringLiteral("a|b|c");
  src.max = -7;
  src.valueMode = ValueMode::Trap;
  src.isUnsigned = false;
  src.setSuffix(QStringLiteral("s"));
  src.setInterfaceName(QStringLiteral("i"));
  src.setDevice(QStringLiteral("d"));
  src.setStatus(QStringLiteral("st"));
  src.setHostAlias(QStringLiteral("h"));
  OidEntry copy;
  copy.assign(src);
  EXPECT_EQ(copy.name, src.name);
  EXPECT_EQ(copy.max, -7);
  EXPECT_EQ(copy.valueMode, ValueMode::Trap);
  EXPECT_FALSE(copy.isUnsigned);
  EXPECT_EQ(
      QStringList({copy.suffix(), copy.interfaceName(), copy.device(), copy.status(), copy.hostAlias()}),
      QStringList({u"s"_qs, u"i"_qs, u"d"_qs, u"st"_qs, u"h"_qs}));
}

// The five texts kept apart from the rest of an entry still belong to it: they are compared,
// copied and set back like the other fields.
TEST(OidEntry, UnsavedTextsAreComparedAndCopiedLikeTheOtherFields) {
  using Getter = const QString &(OidEntry::*)() const;
  using Setter = void (OidEntry::*)(const QString &);
  const std::pair<Getter, Setter> texts[] = {{&OidEntry::suffix, &OidEntry::setSuffix},
                                             {&OidEntry::interfaceName, &OidEntry::setInterfaceName},
                                             {&OidEntry::device, &OidEntry::setDevice},
                                             {&OidEntry::status, &OidEntry::setStatus},
                                             {&OidEntry::hostAlias, &OidEntry::setHostAlias}};
  for (const auto &[get, set] : texts) {
    OidEntry entry;
    EXPECT_TRUE((entry.*get)().isNull());
    (entry.*set)(u"x"_qs);
    EXPECT_EQ((entry.*get)(), u"x");
    EXPECT_FALSE(entry == OidEntry());
    for (const auto &[otherGet, otherSet] : texts)
      if (otherGet != get) {
        EXPECT_TRUE((entry.*otherGet)().isEmpty());
      }

    OidEntry copy(entry);
    EXPECT_TRUE(copy == entry);
    (copy.*set)(u"y"_qs);  // copies do not share the texts
    EXPECT_EQ((entry.*get)(), u"x");
    EXPECT_FALSE(copy == entry);
    copy = entry;
    EXPECT_TRUE(copy == entry);

    // Back to nothing, the entry equals a fresh one again; an empty text is still a text.
    (entry.*set)(QString());
    EXPECT_TRUE(entry == OidEntry());
    (entry.*set)(u""_qs);
    EXPECT_FALSE((entry.*get)().isNull());
  }
}

// add against a plain list that applies the rule directly, through edits in place, lists put
// back with several entries of one name, removals and enough names to grow the index often.
TEST(OidLibrary, AddFollowsTheFirstOfSameNameRuleThroughEveryChange) {
  struct Held {
    QString name;
    QString oid;
  };
  std::vector<Held> model;
  OidLibrary lib;
  std::mt19937 random(5);
  int serial = 0;
  auto check = [&](int step) {
    ASSERT_EQ(lib.count(), int(model.size())) << "step " << step;
    for (int i = 0; i < lib.count(); ++i) {
      ASSERT_EQ(std::as_const(lib).entry(i)->name, model[size_t(i)].name) << "step " << step;
      ASSERT_EQ(std::as_const(lib).entry(i)->oid, model[size_t(i)].oid) << "step " << step;
    }
  };
  for (int step = 0; step < 6000; ++step) {
    const unsigned action = random() % 100;
    const QString oid = QString::number(++serial);
    if (action < 70 || model.empty()) {
      // Runs of adds with nothing read by position in between, which would rebuild the index.
      // Few names early on, so that they repeat; many later, so the index grows.
      const unsigned names = step < 3000 ? 12 : 4000;
      for (unsigned run = 1 + random() % 8; run > 0; --run) {
        const QString name = u"n"_qs + QString::number(random() % names);
        const QString runOid = oid + u'.' + QString::number(run);
        lib.add(entry(name, runOid));
        const auto same =
            std::find_if(model.begin(), model.end(), [&](const Held &h) { return h.name == name; });
        if (same != model.end()) model.erase(same);
        model.push_back({name, runOid});
      }
    } else if (action < 80) {
      const size_t at = random() % model.size();
      const QString name = u"n"_qs + QString::number(random() % 12);
      lib.entry(int(at))->name = name;
      model[at].name = name;
    } else if (action < 85) {
      const size_t at = random() % model.size();
      lib.remove(int(at));
      model.erase(model.begin() + long(at));
    } else if (action < 90) {
      // A list put back as it was taken, plus copies of some entries: names held twice or more.
      std::vector<std::unique_ptr<OidEntry>> entries = lib.takeEntries();
      for (int copies = 0; copies < 3; ++copies) {
        const size_t at = random() % entries.size();
        entries.push_back(std::make_unique<OidEntry>(*entries[at]));
        model.push_back(model[at]);
      }
      lib.setEntries(std::move(entries));
    } else {
      const QString name = u"n"_qs + QString::number(random() % 12);
      lib.removeIf([&](const OidEntry &e) { return e.name == name; });
      std::erase_if(model, [&](const Held &h) { return h.name == name; });
    }
    check(step);
    if (HasFatalFailure()) return;
  }
}

TEST(OidLibrary, AddReplacesFirstEntryOfSameNameAndAppends) {
  OidLibrary lib;
  EXPECT_EQ(lib.add(entry(u"a"_qs, u"1"_qs)), 0);
  lib.add(entry(u"b"_qs, u"2"_qs));
  lib.add(entry(u"c"_qs, u"3"_qs));
  EXPECT_EQ(lib.add(entry(u"a"_qs, u"4"_qs)), 2);
  EXPECT_EQ(oids(lib), QStringList({u"2"_qs, u"3"_qs, u"4"_qs}));

  // Two entries of one name (made by editing in place): only the first goes.
  lib.entry(2)->name = u"b"_qs;
  lib.add(entry(u"b"_qs, u"5"_qs));
  EXPECT_EQ(oids(lib), QStringList({u"3"_qs, u"4"_qs, u"5"_qs}));
  EXPECT_EQ(lib.entry(1)->name, u"b");

  // Letter case matters; two empty names are equal.
  lib.add(entry(u"B"_qs, u"6"_qs));
  EXPECT_EQ(lib.count(), 4);
  lib.add(entry(QString(), u"7"_qs));
  lib.add(entry(QString(), u"8"_qs));
  EXPECT_EQ(oids(lib), QStringList({u"3"_qs, u"4"_qs, u"5"_qs, u"6"_qs, u"8"_qs}));
}

TEST(OidLibrary, AddSeesNamesEditedAfterAdding) {
  // The editor adds an entry with an empty name and fills the name in afterwards.
  OidLibrary lib;
  std::unique_ptr<OidEntry> owned = entry(QString(), u"1"_qs);
  OidEntry *fresh = owned.get();
  lib.add(std::move(owned));
  fresh->name = u"x"_qs;
  lib.add(entry(QString(), u"2"_qs));
  EXPECT_EQ(lib.count(), 2);
  lib.add(entry(u"x"_qs, u"3"_qs));
  EXPECT_EQ(oids(lib), QStringList({u"2"_qs, u"3"_qs}));
}

TEST(OidLibrary, RemoveAndOutOfRangePositions) {
  OidLibrary lib;
  lib.add(entry(u"a"_qs, u"1"_qs));
  lib.add(entry(u"b"_qs, u"2"_qs));
  lib.remove(-1);
  lib.remove(2);
  EXPECT_EQ(lib.count(), 2);
  EXPECT_EQ(lib.entry(2), nullptr);
  EXPECT_EQ(lib.entry(-1), nullptr);
  lib.remove(0);
  EXPECT_EQ(oids(lib), QStringList({u"2"_qs}));
  // The removed name is gone from the index: a new "a" replaces nothing.
  lib.add(entry(u"a"_qs, u"3"_qs));
  EXPECT_EQ(oids(lib), QStringList({u"2"_qs, u"3"_qs}));
}

TEST(OidLibrary, RemoveIfKeepsTheOrderOfTheRestAndTheNameIndex) {
  OidLibrary lib;
  for (const char *name : {"A|g|1", "B|g|2", "A|h|3", "B|g|4", "A|g|5"})
    lib.add(entry(QString::fromLatin1(name), QString::fromLatin1(name).right(1)));
  EXPECT_EQ(lib.removeIf([](const OidEntry &e) { return e.name.startsWith(u"A|"); }), 3);
  EXPECT_EQ(oids(lib), QStringList({u"2"_qs, u"4"_qs}));
  // Removed names replace nothing; a remaining one is still found by the next add.
  lib.add(entry(u"A|g|1"_qs, u"6"_qs));
  lib.add(entry(u"B|g|2"_qs, u"7"_qs));
  EXPECT_EQ(oids(lib), QStringList({u"4"_qs, u"6"_qs, u"7"_qs}));
  EXPECT_EQ(lib.removeIf([](const OidEntry &) { return false; }), 0);
}

TEST(OidLibrary, ClearEmptiesEntriesLookupsAndTheNameIndex) {
  OidLibrary lib;
  fillExample(lib);
  lib.clear();
  EXPECT_EQ(lib.count(), 0);
  EXPECT_EQ(lib.lookups().count(), 0);
  // The cleared entry's name replaces nothing any more.
  lib.add(entry(u"IF-MIB|Interface 1|Oper Status"_qs, u"1"_qs));
  EXPECT_EQ(oids(lib), QStringList({u"1"_qs}));
}

TEST(OidLibrary, ExampleLibrarySavesToTheDocumentedBytes) {
  OidLibrary lib;
  fillExample(lib);
  const QByteArray golden =
      testutil::readFile(QStringLiteral(TOLVANE_SOURCE_DIR "/tests/library/golden/example.vqlib"));
  ASSERT_FALSE(golden.isEmpty());

  QTemporaryDir dir;
  const QString path = dir.filePath(u"example.vqlib"_qs);
  lib.saveToFile(path);
  EXPECT_EQ(testutil::readFile(path), golden);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
            QStringList({u"example.vqlib"_qs}));  // no temporaries left

  OidLibrary back;
  EXPECT_EQ(back.loadFile(path), QString());
  ASSERT_EQ(back.count(), 1);
  const OidEntry *e = back.entry(0);
  EXPECT_EQ(e->name, u"IF-MIB|Interface 1|Oper Status");
  EXPECT_EQ(e->units, u"#");
  EXPECT_EQ(e->unitType, UnitType::Custom);
  EXPECT_EQ(e->description, u"The current operational state of the interface.");
  QStringList lines;
  back.fillWithLookup(lines, e->lookupName);
  EXPECT_EQ(lines, QStringList({u"up(1)"_qs, u"down(2)"_qs}));
  EXPECT_EQ(back.saveToBytes(), golden);
}

TEST(OidLibrary, FailedSaveKeepsThePreviousFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"lib.vqlib"_qs);
  OidLibrary lib;
  fillExample(lib);
  lib.saveToFile(path);
  const QByteArray before = testutil::readFile(path);

  // A target that cannot be created raises, and the folder's file stays as it was.
  OidLibrary other;
  EXPECT_THROW(other.saveToFile(dir.filePath(u"missing/lib.vqlib"_qs)), LibraryError);
  EXPECT_EQ(testutil::readFile(path), before);
}

TEST(OidLibrary, MissingFileRaises) {
  OidLibrary lib;
  try {
    lib.loadFile(u"/nonexistent/x.vqlib"_qs);
    FAIL();
  } catch (const LibraryError &e) {
    EXPECT_TRUE(e.message().contains(u"/nonexistent/x.vqlib")) << e.what();
  }
}

TEST(OidLibrary, LoadingManyEntriesStaysFast) {
  // 50,000 distinct names and a second round that replaces them all: quadratic work would
  // take minutes here.
  OidLibrary lib;
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 50000; ++i) lib.add(entry(QStringLiteral("m|g|n%1").arg(i), QString::number(round)));
  ASSERT_EQ(lib.count(), 50000);
  EXPECT_EQ(lib.entry(0)->name, u"m|g|n0");
  EXPECT_EQ(lib.entry(0)->oid, u"1");
}

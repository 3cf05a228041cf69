#include <gtest/gtest.h>

#include "oidlibrary.h"
#include "testutil.h"

namespace {

NamedLookup *table(OidLibrary &lib, const QString &key, const QStringList &rows,
                   const QString &users = QString()) {
  NamedLookup *t = lib.lookups().lookup(key);
  for (int i = 0; i < rows.size(); ++i) {
    t->addRow();
    t->setValue(i, QString::number(i + 1));
    t->setDescription(i, rows[i]);
  }
  if (!users.isEmpty()) t->usage().setValue(0, users);
  return t;
}

void addEntry(OidLibrary &lib, const QString &name, const QString &lookup) {
  auto eOwned = std::make_unique<OidEntry>();
  OidEntry *e = eOwned.get();
  e->name = name;
  e->lookupName = lookup;
  lib.add(std::move(eOwned));
}

QStringList keys(const OidLibrary &lib) {
  QStringList out;
  for (int i = 0; i < lib.lookups().count(); ++i) out << lib.lookups().keyAt(i);
  return out;
}

}  // namespace

TEST(Lookups, OptimizeRenamesSharedTablesAndTheirEntries) {
  OidLibrary lib;
  table(lib, u"oid.a-mib.t.first"_qs, {u"up"_qs, u"down"_qs}, u"second-third-"_qs);
  table(lib, u"oid.a-mib.t.alone"_qs, {u"x"_qs});
  table(lib, u"volq.shared"_qs, {u"y"_qs});
  // Users already named in the key: no change.
  table(lib, u"oid.b-mib.multiple.x-y"_qs, {u"z"_qs}, u"y-"_qs);
  addEntry(lib, u"A|t|first"_qs, u"oid.a-mib.t.first"_qs);
  addEntry(lib, u"A|t|second"_qs, u"oid.a-mib.t.first"_qs);
  addEntry(lib, u"A|t|other"_qs, u"oid.a-mib.t.alone"_qs);

  lib.optimizeLookups();
  EXPECT_EQ(keys(lib), QStringList({u"oid.a-mib.multiple.first-second-third"_qs, u"oid.a-mib.t.alone"_qs,
                                    u"oid.b-mib.multiple.x-y"_qs, u"volq.shared"_qs}));
  EXPECT_EQ(lib.entry(0)->lookupName, u"oid.a-mib.multiple.first-second-third");
  EXPECT_EQ(lib.entry(1)->lookupName, u"oid.a-mib.multiple.first-second-third");
  EXPECT_EQ(lib.entry(2)->lookupName, u"oid.a-mib.t.alone");
  const NamedLookup *renamed = lib.lookups().lookup(u"oid.a-mib.multiple.first-second-third"_qs);
  EXPECT_EQ(renamed->description(1), u"down");
  EXPECT_EQ(renamed->usage().value(0), u"second-third-");  // the users travel along

  // A second pass finds the users in the new name and changes nothing.
  lib.optimizeLookups();
  EXPECT_EQ(lib.lookups().count(), 4);
}

TEST(Lookups, OptimizeCutsLongNames) {
  OidLibrary lib;
  const QString users = QString(200, u'u') + u'-';
  table(lib, u"oid.m.t.v"_qs, {u"a"_qs}, users);
  lib.optimizeLookups();
  const QString key = lib.lookups().keyAt(0);
  EXPECT_EQ(key.size(), 150);
  EXPECT_TRUE(key.startsWith(u"oid.m.multiple.v-uuu"));
  EXPECT_TRUE(key.endsWith(u"uuu..."));

  // Its users do not fit into the cut name; another pass computes the same name again and
  // must not lose the table.
  lib.optimizeLookups();
  ASSERT_EQ(lib.lookups().count(), 1);
  EXPECT_EQ(lib.lookups().lookupAt(0)->description(0), u"a");
}

TEST(Lookups, FillWithLookupAndAccessByName) {
  OidLibrary lib;
  table(lib, u"oid.if"_qs, {u"up"_qs, u"down"_qs});
  QStringList lines{u"kept"_qs};
  lib.fillWithLookup(lines, u"oid.none"_qs);
  EXPECT_EQ(lines, QStringList({u"kept"_qs}));
  lib.fillWithLookup(lines, u"oid.if"_qs);
  EXPECT_EQ(lines, QStringList({u"up(1)"_qs, u"down(2)"_qs}));
  // Found by the lower-cased name, read under the exact one: an empty table appears there.
  lib.fillWithLookup(lines, u"OID.IF"_qs);
  EXPECT_EQ(lines, QStringList());
  EXPECT_EQ(lib.lookups().count(), 2);

  EXPECT_TRUE(lib.hasLookup(u"Oid.If"_qs));
  EXPECT_EQ(lib.lookupTable(u"OID.if"_qs), lib.lookups().lookup(u"oid.if"_qs));
  EXPECT_FALSE(lib.hasLookup(u"oid.new"_qs));
  lib.lookupTable(u"OID.NEW"_qs);
  EXPECT_TRUE(lib.hasLookup(u"oid.new"_qs));
}

// A file may give a table a million rows with one cell in it: the lines follow the cells.
TEST(Lookups, FillWithLookupListsTheRowsThatHoldCells) {
  OidLibrary lib;
  ASSERT_EQ(
      lib.loadBytes("<?xml version=\"1.0\"?><oidlist><system><version>2</version></system><list/><lookups>"
                    "<t><cell row=\"2\" col=\"0\">2</cell><cell row=\"2\" col=\"1\">two</cell>"
                    "<cell row=\"999999\" col=\"999\">far</cell></t></lookups></oidlist>"),
      QString());
  ASSERT_EQ(lib.lookups().lookup(u"t"_qs)->rowCount(), 1'000'000);
  QStringList lines;
  lib.fillWithLookup(lines, u"t"_qs);
  EXPECT_EQ(lines, QStringList({u"two(2)"_qs, u"()"_qs}));
}

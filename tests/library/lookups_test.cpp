#include <gtest/gtest.h>

#include "oidfile.h"
#include "testutil.h"

namespace {

TVekProperty *table(TOidFile &lib, const QString &key, const QStringList &rows,
                    const QString &users = QString()) {
  TVekProperty *t = lib.Lookups().getitem(key);
  for (int i = 0; i < rows.size(); ++i) {
    t->AddRow();
    t->setStrings(i, QString::number(i + 1));
    t->setDescriptions(i, rows[i]);
  }
  if (!users.isEmpty()) t->LookupList().setStrings(0, users);
  return t;
}

void addEntry(TOidFile &lib, const QString &name, const QString &lookup) {
  auto *e = new TOidData;
  e->name = name;
  e->lookupname = lookup;
  lib.add(e);
}

QStringList keys(const TOidFile &lib) {
  QStringList out;
  for (int i = 0; i < lib.Lookups().Count(); ++i) out << lib.Lookups().getnames(i);
  return out;
}

}  // namespace

TEST(Lookups, OptimizeRenamesSharedTablesAndTheirEntries) {
  TOidFile lib;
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
  EXPECT_EQ(lib.GetOidData(0)->lookupname, u"oid.a-mib.multiple.first-second-third");
  EXPECT_EQ(lib.GetOidData(1)->lookupname, u"oid.a-mib.multiple.first-second-third");
  EXPECT_EQ(lib.GetOidData(2)->lookupname, u"oid.a-mib.t.alone");
  const TVekProperty *renamed = lib.Lookups().getitem(u"oid.a-mib.multiple.first-second-third"_qs);
  EXPECT_EQ(renamed->Descriptions(1), u"down");
  EXPECT_EQ(renamed->LookupList().Strings(0), u"second-third-");  // the users travel along

  // A second pass finds the users in the new name and changes nothing.
  lib.optimizeLookups();
  EXPECT_EQ(lib.Lookups().Count(), 4);
}

TEST(Lookups, OptimizeCutsLongNames) {
  TOidFile lib;
  const QString users = QString(200, u'u') + u'-';
  table(lib, u"oid.m.t.v"_qs, {u"a"_qs}, users);
  lib.optimizeLookups();
  const QString key = lib.Lookups().getnames(0);
  EXPECT_EQ(key.size(), 150);
  EXPECT_TRUE(key.startsWith(u"oid.m.multiple.v-uuu"));
  EXPECT_TRUE(key.endsWith(u"uuu..."));

  // Its users do not fit into the cut name; another pass computes the same name again and
  // must not lose the table.
  lib.optimizeLookups();
  ASSERT_EQ(lib.Lookups().Count(), 1);
  EXPECT_EQ(lib.Lookups().getproperties(0)->Descriptions(0), u"a");
}

TEST(Lookups, FillWithLookupAndAccessByName) {
  TOidFile lib;
  table(lib, u"oid.if"_qs, {u"up"_qs, u"down"_qs});
  QStringList lines{u"kept"_qs};
  lib.fillWithLookup(lines, u"oid.none"_qs);
  EXPECT_EQ(lines, QStringList({u"kept"_qs}));
  lib.fillWithLookup(lines, u"oid.if"_qs);
  EXPECT_EQ(lines, QStringList({u"up(1)"_qs, u"down(2)"_qs}));
  // Found by the lower-cased name, read under the exact one: an empty table appears there.
  lib.fillWithLookup(lines, u"OID.IF"_qs);
  EXPECT_EQ(lines, QStringList());
  EXPECT_EQ(lib.Lookups().Count(), 2);

  EXPECT_TRUE(lib.existsLookup(u"Oid.If"_qs));
  EXPECT_EQ(lib.getLookup(u"OID.if"_qs), lib.Lookups().getitem(u"oid.if"_qs));
  EXPECT_FALSE(lib.existsLookup(u"oid.new"_qs));
  lib.getLookup(u"OID.NEW"_qs);
  EXPECT_TRUE(lib.existsLookup(u"oid.new"_qs));
}

#include <gtest/gtest.h>

#include "libraryerror.h"
#include "testutil.h"
#include "lookupstore.h"
#include "xmldocument.h"

namespace {

QString errorOf(const std::function<void()> &f) {
  try {
    f();
  } catch (const LibraryError &e) {
    return e.message();
  }
  return QString();
}

// The XML a map writes, from the first table on.
QByteArray saved(const LookupStore &map) {
  XmlDocument doc;
  doc.root()->setName(u"lookups"_qs);
  map.saveToXml(doc.root());
  const QByteArray bytes = doc.toBytes();
  return bytes.mid(bytes.indexOf("<lookups"));
}

void load(LookupStore &map, const QByteArray &xml) {
  XmlDocument doc;
  doc.readBytes(xml);
  map.loadFromXml(doc.root());
}

}  // namespace

TEST(LookupStore, MissingKeysAreCreatedUnusedAndNotSaved) {
  LookupStore map;
  NamedLookup *table = map.lookup(u"Mixed.Case"_qs);
  EXPECT_TRUE(table->hasNoData());
  EXPECT_EQ(map.count(), 1);
  EXPECT_EQ(map.lookup(u"Mixed.Case"_qs), table);
  EXPECT_FALSE(map.contains(u"Mixed.Case"_qs));  // Exists looks for the lower-cased key
  map.lookup(u"lower"_qs);
  EXPECT_TRUE(map.contains(u"LOWER"_qs));

  // Rows whose cells are all empty are not written either.
  map.lookup(u"rows"_qs)->addRow();
  map.lookup(u"rows"_qs)->addRow();
  EXPECT_TRUE(map.lookup(u"rows"_qs)->hasNoData());
  EXPECT_EQ(saved(map), "<lookups/>\r\n");
}

TEST(LookupStore, KeysSortByCodeUnits) {
  LookupStore map;
  for (const QString &key : {u"ab"_qs, u"a"_qs, u"a.b"_qs, u"aB"_qs, u"a0"_qs, u"\u00e9"_qs, u"B"_qs})
    map.lookup(key);
  QStringList keys;
  for (int i = 0; i < map.count(); ++i) keys << map.keyAt(i);
  EXPECT_EQ(keys, QStringList({u"B"_qs, u"a"_qs, u"a.b"_qs, u"a0"_qs, u"aB"_qs, u"ab"_qs, u"\u00e9"_qs}));
  map.remove(u"a"_qs);
  map.remove(u"absent"_qs);
  EXPECT_EQ(map.indexOf(u"a.b"_qs), 1);
}

TEST(LookupStore, TablesTravelAsCellsOrSingleValues) {
  LookupStore map;
  NamedLookup *single = map.lookup(u"single"_qs);
  single->setValue(0, u"only"_qs);
  NamedLookup *row = map.lookup(u"row"_qs);
  row->setValue(0, u"1"_qs);
  EXPECT_EQ(row->columnCount(), 1);
  row->setDescription(0, u"up"_qs);  // a description adds the second column
  EXPECT_EQ(row->columnCount(), 2);
  NamedLookup *grid = map.lookup(u"grid"_qs);
  grid->addRow();
  grid->addRow();
  grid->setValue(1, u"2"_qs);
  grid->setFlags(flagBit(LookupFlag::Inherited) | flagBit(LookupFlag::Masked));
  map.lookup(u"hidden"_qs)->setValue(0, u"x"_qs);
  map.lookup(u"hidden"_qs)->setFlags(flagBit(LookupFlag::DontSave));

  const QByteArray xml = saved(map);
  EXPECT_EQ(xml,
            "<lookups>\r\n"
            "    <grid>\r\n"
            "      <flags>\r\n"
            "        <inherited/>\r\n"
            "        <masked/>\r\n"
            "      </flags>\r\n"
            "      <cell row=\"1\">\r\n"
            "        2\r\n"
            "      </cell>\r\n"
            "    </grid>\r\n"
            "    <row>\r\n"
            "      <cell col=\"0\">\r\n"
            "        1\r\n"
            "      </cell>\r\n"
            "      <cell col=\"1\">\r\n"
            "        up\r\n"
            "      </cell>\r\n"
            "    </row>\r\n"
            "    <single>\r\n"
            "      only\r\n"
            "    </single>\r\n"
            "  </lookups>\r\n");

  LookupStore back;
  load(back, xml);
  ASSERT_EQ(back.count(), 3);
  const NamedLookup *r = back.lookup(u"row"_qs);
  EXPECT_EQ(r->rowCount(), 1);
  EXPECT_EQ(r->columnCount(), 2);
  EXPECT_EQ(r->description(0), u"up");
  const NamedLookup *g = back.lookup(u"grid"_qs);
  EXPECT_EQ(g->flags(), flagBit(LookupFlag::Inherited) | flagBit(LookupFlag::Masked));
  EXPECT_EQ(g->rowCount(), 2);
  EXPECT_EQ(g->value(1), u"2");
  EXPECT_EQ(back.lookup(u"single"_qs)->value(0), u"only");
}

TEST(LookupStore, ReadingKeysAndCells) {
  LookupStore map;
  map.lookup(u"old"_qs)->setValue(0, u"x"_qs);
  load(map,
       "<lookups><First><cell>a</cell><cell col=\"x\" row=\"\">b</cell></First><FIRST>dropped</FIRST>"
       "<gap><cell row=\"3\" col=\"1\">z</cell><other>ignored</other></gap></lookups>");
  ASSERT_EQ(map.count(), 2);  // the map was cleared first
  const NamedLookup *first = map.lookup(u"first"_qs);
  EXPECT_EQ(first->rowCount(), 1);
  EXPECT_EQ(first->value(0), u"b");  // both cells are (0,0): the later one stays
  const NamedLookup *gap = map.lookup(u"gap"_qs);
  EXPECT_EQ(gap->rowCount(), 4);
  EXPECT_EQ(gap->columnCount(), 2);
  EXPECT_EQ(gap->value(2), QString());
  EXPECT_EQ(gap->description(3), u"z");
}

TEST(LookupStore, PositionErrors) {
  NamedLookup loose(1);
  loose.addRow();
  LookupStore map;
  NamedLookup *owned = map.lookup(u"k"_qs);
  owned->addRow();
  owned->addRow();
  EXPECT_EQ(NamedLookup(1).value(5), QString());  // no rows: empty, no error

  struct Case {
    std::function<void()> call;
    QString message;
  } cases[] = {
      {[&] { loose.value(1); }, u"TVekInternalList.GetValues: List index out of bounds: 1(0)"_qs},
      {[&] { loose.description(-1); },
       u"TVekInternalList.GetDescriptions: List index out of bounds: -1(0)"_qs},
      {[&] { owned->setDescription(2, u"x"_qs); },
       u"Property \"k\": TVekInternalList.SetDescriptions: List index out of bounds: 2(1)"_qs},
      {[&] { owned->setValue(7, u"x"_qs); },
       u"Property \"k\": TVekInternalList.SetValues: List index out of bounds: 7(1)"_qs},
      {[&] { owned->table().cell(2, 0); },
       u"Property \"k\": TVekInternalList.GetData: Row index out of bounds: 2(1)"_qs},
      {[&] { map.keyAt(1); }, u"TVekPropertyMap.GetNames: Map key out of bounds: 1(1)"_qs},
      {[&] { map.lookupAt(-1); }, u"TVekPropertyMap.GetProperties: Map key out of bounds: -1(1)"_qs},
  };
  for (const Case &c : cases) EXPECT_EQ(errorOf(c.call), c.message);
}

TEST(LookupStore, HostileCellPositionsFailTheRead) {
  for (const char *cell : {"<cell row=\"-1\">x</cell>", "<cell col=\"-3\">x</cell>",
                           "<cell row=\"1000000\">x</cell>", "<cell col=\"1000\">x</cell>"}) {
    LookupStore map;
    EXPECT_EQ(errorOf([&] { load(map, QByteArray("<lookups><t>") + cell + "</t></lookups>"); }),
              u"TVekInternalList.LoadFromXML: Wrong XML structure in Node: t, SubNode: cell"_qs)
        << cell;
  }
  // A long table loads in linear time.
  {
    QByteArray xml = "<lookups><long>";
    for (int row = 0; row < 300'000; ++row) xml += "<cell row=\"" + QByteArray::number(row) + "\">v</cell>";
    LookupStore longMap;
    load(longMap, xml + "</long></lookups>");
    EXPECT_EQ(longMap.lookup(u"long"_qs)->rowCount(), 300'000);
  }
  // Large but allowed positions cost nothing for the cells left empty.
  LookupStore map;
  load(map, "<lookups><t><cell row=\"999999\" col=\"999\">x</cell></t></lookups>");
  EXPECT_EQ(map.lookup(u"t"_qs)->rowCount(), 1'000'000);
  EXPECT_EQ(map.lookup(u"t"_qs)->description(999'999), QString());  // column 1 of that row
}

TEST(NamedLookup, AssignCopiesRowsUsageFlagsAndState) {
  NamedLookup source(1);
  source.setValue(0, u"1"_qs);
  source.setDescription(0, u"up"_qs);
  source.usage().setValue(0, u"users-"_qs);
  source.setFlags(flagBit(LookupFlag::Revert));
  NamedLookup copy(1);
  EXPECT_TRUE(copy.unused());
  copy.assign(source);
  EXPECT_FALSE(copy.unused());
  EXPECT_EQ(copy.description(0), u"up");
  EXPECT_EQ(copy.usage().value(0), u"users-");
  EXPECT_TRUE(copy.usage().isUsageList());
  EXPECT_EQ(copy.flags(), flagBit(LookupFlag::Revert));
}

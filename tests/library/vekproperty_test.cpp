/*
 * Tests the keyed tables of TVekPropertyMap and TVekProperty: how missing keys appear, how keys
 * sort, how tables save to and load from XML, which positions raise errors, and what Assign
 * copies. Three helpers carry most cases. errorOf turns a thrown LibraryError into its message, so
 * a case table can compare text. saved writes a map under a lookups root with TECXMLParser and
 * keeps the bytes from that element on. load parses bytes and hands the root to LoadFromXml.
 */
#include <gtest/gtest.h>

#include "libraryerror.h"
#include "testutil.h"
#include "vekproperty.h"
#include "xmlparser.h"

namespace {

// Returns the message of the LibraryError that f throws, or an empty string when f returns
// normally; any other exception still reaches the test.
QString errorOf(const std::function<void()> &f) {
  try {
    f();
  } catch (const LibraryError &e) {
    return e.message();
  }
  return QString();
}

// The XML a map writes, from the first table on.
QByteArray saved(const TVekPropertyMap &map) {
  // A fresh document with its root renamed to lookups, so the map's tables become that element's
  // children.
  TECXMLParser doc;
  doc.Root()->setName(u"lookups"_qs);
  map.SaveToXml(doc.Root());
  const QByteArray bytes = doc.SaveToBytes();
  // Cutting at "<lookups" drops whatever SaveToBytes writes before the root element, so the
  // expectations hold only the element and what follows it, trailing CR LF included.
  return bytes.mid(bytes.indexOf("<lookups"));
}

// Any exception from parsing or from the map's read reaches the caller, which errorOf in the
// position tests relies on.
void load(TVekPropertyMap &map, const QByteArray &xml) {
  TECXMLParser doc;
  doc.LoadFromBytes(xml);
  map.LoadFromXml(doc.Root());
}

}  // namespace

// getitem creates a table for an unknown key and returns the same pointer on the next call, but
// Exists compares against the lower-cased key, so a key stored with capitals is found by getitem
// and not by Exists.
TEST(TVekPropertyMap, MissingKeysAreCreatedUnusedAndNotSaved) {
  TVekPropertyMap map;
  TVekProperty *table = map.getitem(u"Mixed.Case"_qs);
  EXPECT_TRUE(table->HasNoData());
  EXPECT_EQ(map.Count(), 1);
  EXPECT_EQ(map.getitem(u"Mixed.Case"_qs), table);
  EXPECT_FALSE(map.Exists(u"Mixed.Case"_qs));  // Exists looks for the lower-cased key
  map.getitem(u"lower"_qs);
  // "lower" was stored in lower case, so Exists finds it even when it is asked with capitals.
  EXPECT_TRUE(map.Exists(u"LOWER"_qs));

  // Rows whose cells are all empty are not written either.
  map.getitem(u"rows"_qs)->AddRow();
  // Two AddRow calls give two rows of empty cells, which still count as no data, so the map saves
  // as an empty root element although it holds three tables.
  map.getitem(u"rows"_qs)->AddRow();
  EXPECT_TRUE(map.getitem(u"rows"_qs)->HasNoData());
  EXPECT_EQ(saved(map), "<lookups/>\r\n");
}

// Keys sort by UTF-16 code unit, not by locale: 'B' (0x42) precedes every lower-case key, '.'
// (0x2E) and '0' (0x30) precede letters, "aB" precedes "ab", and é (0xE9) comes last.
TEST(TVekPropertyMap, KeysSortByCodeUnits) {
  TVekPropertyMap map;
  for (const QString &key : {u"ab"_qs, u"a"_qs, u"a.b"_qs, u"aB"_qs, u"a0"_qs, u"\u00e9"_qs, u"B"_qs})
    map.getitem(key);
  QStringList keys;
  for (int i = 0; i < map.Count(); ++i) keys << map.getnames(i);
  EXPECT_EQ(keys, QStringList({u"B"_qs, u"a"_qs, u"a.b"_qs, u"a0"_qs, u"aB"_qs, u"ab"_qs, u"\u00e9"_qs}));
  map.Delete(u"a"_qs);
  map.Delete(u"absent"_qs);
  // With "a" gone the order is B, a.b, …, so a.b sits at index 1; deleting the absent key changed
  // nothing and threw nothing.
  EXPECT_EQ(map.IndexOf(u"a.b"_qs), 1);
}

// A table of one cell in row 0 saves as plain text; any other table saves as cell elements that
// carry only the coordinate its shape needs (col in a one-row table, row in a one-column table),
// after any flags.
TEST(TVekPropertyMap, TablesTravelAsCellsOrSingleValues) {
  TVekPropertyMap map;
  TVekProperty *single = map.getitem(u"single"_qs);
  single->setStrings(0, u"only"_qs);
  TVekProperty *row = map.getitem(u"row"_qs);
  row->setStrings(0, u"1"_qs);
  EXPECT_EQ(row->ColCount(), 1);
  row->setDescriptions(0, u"up"_qs);  // a description adds the second column
  EXPECT_EQ(row->ColCount(), 2);
  TVekProperty *grid = map.getitem(u"grid"_qs);
  grid->AddRow();
  grid->AddRow();
  grid->setStrings(1, u"2"_qs);
  // The flags are written as empty child elements of a flags element, ahead of the cells.
  grid->setFlagSet(flagBit(ppfInherited) | flagBit(ppfMasked));
  map.getitem(u"hidden"_qs)->setStrings(0, u"x"_qs);
  map.getitem(u"hidden"_qs)->setFlagSet(flagBit(ppfDontSave));

  // Tables come out in key order; "hidden" is flagged ppfDontSave and is left out, and grid's
  // empty row 0 gets no cell.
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

  TVekPropertyMap back;
  load(back, xml);
  // Three tables, because the hidden one never reached the XML.
  ASSERT_EQ(back.Count(), 3);
  const TVekProperty *r = back.getitem(u"row"_qs);
  EXPECT_EQ(r->RowCount(), 1);
  EXPECT_EQ(r->ColCount(), 2);
  EXPECT_EQ(r->Descriptions(0), u"up");
  const TVekProperty *g = back.getitem(u"grid"_qs);
  // The flag set is rebuilt from the names inside the flags element.
  EXPECT_EQ(g->FlagSet(), flagBit(ppfInherited) | flagBit(ppfMasked));
  EXPECT_EQ(g->RowCount(), 2);
  EXPECT_EQ(g->Strings(1), u"2");
  EXPECT_EQ(back.getitem(u"single"_qs)->Strings(0), u"only");
}

// LoadFromXml clears the map, lower-cases element names into keys, and places each cell by its row
// and col attributes, reading missing or unparsable ones as 0; <FIRST> meets the table already
// read as First and is dropped.
TEST(TVekPropertyMap, ReadingKeysAndCells) {
  TVekPropertyMap map;
  map.getitem(u"old"_qs)->setStrings(0, u"x"_qs);
  load(map,
       "<lookups><First><cell>a</cell><cell col=\"x\" row=\"\">b</cell></First><FIRST>dropped</FIRST>"
       "<gap><cell row=\"3\" col=\"1\">z</cell><other>ignored</other></gap></lookups>");
  ASSERT_EQ(map.Count(), 2);  // the map was cleared first
  const TVekProperty *first = map.getitem(u"first"_qs);
  EXPECT_EQ(first->RowCount(), 1);
  EXPECT_EQ(first->Strings(0), u"b");  // both cells are (0,0): the later one stays
  const TVekProperty *gap = map.getitem(u"gap"_qs);
  // A cell at row 3, column 1 grows the table to four rows and two columns; rows 0 to 2 stay
  // empty, and the unknown <other> child is skipped.
  EXPECT_EQ(gap->RowCount(), 4);
  EXPECT_EQ(gap->ColCount(), 2);
  EXPECT_EQ(gap->Strings(2), QString());
  // Strings reads column 0 of a row and Descriptions column 1, so the cell at (3,1) is row 3's
  // description.
  EXPECT_EQ(gap->Descriptions(3), u"z");
}

// Out-of-range positions throw a LibraryError naming the method, the bad index and a bound in
// parentheses; a table owned by a map prefixes its key, as "k" shows, and a loose table has no
// prefix.
TEST(TVekPropertyMap, PositionErrors) {
  TVekProperty loose(1);
  loose.AddRow();
  TVekPropertyMap map;
  TVekProperty *owned = map.getitem(u"k"_qs);
  owned->AddRow();
  owned->AddRow();
  EXPECT_EQ(TVekProperty(1).Strings(5), QString());  // no rows: empty, no error

  struct Case {
    std::function<void()> call;
    QString message;
  } cases[] = {
      {[&] { loose.Strings(1); }, u"TVekInternalList.GetValues: List index out of bounds: 1(0)"_qs},
      {[&] { loose.Descriptions(-1); },
       u"TVekInternalList.GetDescriptions: List index out of bounds: -1(0)"_qs},
      {[&] { owned->setDescriptions(2, u"x"_qs); },
       u"Property \"k\": TVekInternalList.SetDescriptions: List index out of bounds: 2(1)"_qs},
      {[&] { owned->setStrings(7, u"x"_qs); },
       u"Property \"k\": TVekInternalList.SetValues: List index out of bounds: 7(1)"_qs},
      {[&] { owned->DataList().GetData(2, 0); },
       u"Property \"k\": TVekInternalList.GetData: Row index out of bounds: 2(1)"_qs},
      {[&] { map.getnames(1); }, u"TVekPropertyMap.GetNames: Map key out of bounds: 1(1)"_qs},
      {[&] { map.getproperties(-1); }, u"TVekPropertyMap.GetProperties: Map key out of bounds: -1(1)"_qs},
  };
  // Each call is compared by its full message, prefix and bound included.
  for (const Case &c : cases) EXPECT_EQ(errorOf(c.call), c.message);
}

// Negative positions, a row of 1000000 or more, and a column of 1000 or more fail the whole read
// with the structure error naming the table and the cell element.
TEST(TVekPropertyMap, HostileCellPositionsFailTheRead) {
  for (const char *cell : {"<cell row=\"-1\">x</cell>", "<cell col=\"-3\">x</cell>",
                           "<cell row=\"1000000\">x</cell>", "<cell col=\"1000\">x</cell>"}) {
    TVekPropertyMap map;
    EXPECT_EQ(errorOf([&] { load(map, QByteArray("<lookups><t>") + cell + "</t></lookups>"); }),
              u"TVekInternalList.LoadFromXML: Wrong XML structure in Node: t, SubNode: cell"_qs)
        << cell;
  }
  // A long table loads in linear time.
  {
    QByteArray xml = "<lookups><long>";
    // 300000 cells in ascending rows: a read whose cost per cell grows with the table shows up as
    // a very long run at this size.
    for (int row = 0; row < 300'000; ++row) xml += "<cell row=\"" + QByteArray::number(row) + "\">v</cell>";
    TVekPropertyMap longMap;
    load(longMap, xml + "</long></lookups>");
    EXPECT_EQ(longMap.getitem(u"long"_qs)->RowCount(), 300'000);
  }
  // Large but allowed positions cost nothing for the cells left empty.
  TVekPropertyMap map;
  // The largest allowed position: row 999999 and column 999 make a table of a million rows, of
  // which only one cell holds text.
  load(map, "<lookups><t><cell row=\"999999\" col=\"999\">x</cell></t></lookups>");
  EXPECT_EQ(map.getitem(u"t"_qs)->RowCount(), 1'000'000);
  EXPECT_EQ(map.getitem(u"t"_qs)->Descriptions(999'999), QString());  // column 1 of that row
}

// Assign copies rows, the lookup list and the flags, and clears the target's Unused state.
TEST(TVekProperty, AssignCopiesRowsUsageFlagsAndState) {
  TVekProperty source(1);
  source.setStrings(0, u"1"_qs);
  source.setDescriptions(0, u"up"_qs);
  // LookupList is a second list inside the property; its value must reach the copy, and the copy's
  // list must still report IsLookupList.
  source.LookupList().setStrings(0, u"users-"_qs);
  source.setFlagSet(flagBit(ppfRevert));
  TVekProperty copy(1);
  EXPECT_TRUE(copy.Unused());
  copy.Assign(source);
  EXPECT_FALSE(copy.Unused());
  EXPECT_EQ(copy.Descriptions(0), u"up");
  EXPECT_EQ(copy.LookupList().Strings(0), u"users-");
  EXPECT_TRUE(copy.LookupList().IsLookupList());
  EXPECT_EQ(copy.FlagSet(), flagBit(ppfRevert));
}

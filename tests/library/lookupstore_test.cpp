/*
 * Tests LookupStore, a map from keys to NamedLookup tables, and NamedLookup itself. They cover how
 * missing keys are made, how keys sort, how tables are written to XML and read back, which
 * positions raise LibraryError and with what text, how the usage list is made and copied, and
 * which changes clear the kept mark. The helpers in the anonymous namespace do three jobs: turn a
 * thrown LibraryError into its message, write a map under a root named lookups, and read a map
 * back from bytes. Several tests load hundreds of thousands of cells, so a loader with quadratic
 * work would show up as a very long run.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>

#include "libraryerror.h"
#include "lookupstore.h"
#include "testutil.h"
#include "xmldocument.h"

namespace {

// Runs f and returns the message of a LibraryError it throws, or a null QString when it returns
// normally, so one EXPECT_EQ can check both the failing and the passing case; other exception
// types pass through.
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
  // Cuts off whatever the document writes before the root element, so tests compare only the
  // element text.
  return bytes.mid(bytes.indexOf("<lookups"));
}

// Errors from loadFromXml reach the caller unchanged, which lets tests wrap a load in errorOf.
void load(LookupStore &map, const QByteArray &xml) {
  XmlDocument doc;
  doc.readBytes(xml);
  map.loadFromXml(doc.root());
}

}  // namespace

// A missing key makes an empty table that is counted but never written: at the end three tables
// are held, yet the saved root has no children.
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
  // A second addRow on the same key reuses the table made by the first; two rows of empty cells
  // still count as no data.
  map.lookup(u"rows"_qs)->addRow();
  EXPECT_TRUE(map.lookup(u"rows"_qs)->hasNoData());
  EXPECT_EQ(saved(map), "<lookups/>\r\n");
}

// Keys are ordered by UTF-16 code unit, not by locale or case: B (0x42) precedes a (0x61), '.'
// (0x2E) precedes '0' (0x30), the capital B of aB precedes the b of ab, and é (0xE9) comes last.
TEST(LookupStore, KeysSortByCodeUnits) {
  LookupStore map;
  for (const QString &key : {u"ab"_qs, u"a"_qs, u"a.b"_qs, u"aB"_qs, u"a0"_qs, u"\u00e9"_qs, u"B"_qs})
    map.lookup(key);
  QStringList keys;
  for (int i = 0; i < map.count(); ++i) keys << map.keyAt(i);
  EXPECT_EQ(keys, QStringList({u"B"_qs, u"a"_qs, u"a.b"_qs, u"a0"_qs, u"aB"_qs, u"ab"_qs, u"\u00e9"_qs}));
  // Removing a moves the later keys down one place, so a.b goes from index 2 to 1; removing an
  // absent key changes nothing and raises nothing.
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

  // The expected text shows three shapes. A table holding one cell is written as bare text under
  // its key. A one-row table has cell elements with only col, and a one-column table has cell
  // elements with only row. Tables follow key order, flags come first as empty elements, empty
  // cells are skipped, and the DontSave table is left out.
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
  // Three tables come back because hidden was never written; the grid regains two rows from the
  // row="1" cell alone, with row 0 left empty.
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
  // Loading clears the map first. In First, a cell with no position and one with unreadable
  // attributes both land at (0,0). The second element FIRST differs only in case and is dropped,
  // as the count of 2 shows. In gap, row 3, column 1 stretches the table to 4 rows and 2 columns,
  // and the other child is ignored.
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
  // Row 2 was never given a cell and reads empty, while description(3) reads column 1 of row 3.
  EXPECT_EQ(gap->value(2), QString());
  EXPECT_EQ(gap->description(3), u"z");
}

// Bad row positions raise LibraryError whose message ends with the index and, in parentheses, the
// highest valid index: one row gives 1(0), two rows give 2(1). A table held in a map prefixes
// Property "k", and a loose table has no prefix.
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
  };
  for (const Case &c : cases) EXPECT_EQ(errorOf(c.call), c.message);
}

// Only the program chooses a map position, so one outside the map is a fault of the program: it
// stops with the map's message rather than showing it to the user.
TEST(LookupStoreDeathTest, APositionOutsideTheMapStopsWithTheMapsMessage) {
  LookupStore map;
  map.lookup(u"k"_qs);
  // Here the number in parentheses is 1 with one key held, the map's count, unlike the list
  // messages; both a position past the end and a negative one fail this way.
  EXPECT_DEATH(map.keyAt(1), "TVekPropertyMap\\.GetNames: Map key out of bounds: 1\\(1\\)");
  EXPECT_DEATH(map.lookupAt(-1), "TVekPropertyMap\\.GetProperties: Map key out of bounds: -1\\(1\\)");
}

// Negative positions and positions past a limit give one message that names the table node and the
// cell subnode, for rows and columns alike. Row 999999 and column 999 load further down, so the
// last allowed row index is 999,999 and the last allowed column index is 999.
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
    // Rows are written in order from 0 to 299,999, so a loader that did quadratic work would run
    // very long here.
    for (int row = 0; row < 300'000; ++row) xml += "<cell row=\"" + QByteArray::number(row) + "\">v</cell>";
    LookupStore longMap;
    load(longMap, xml + "</long></lookups>");
    EXPECT_EQ(longMap.lookup(u"long"_qs)->rowCount(), 300'000);
  }
  // Large but allowed positions cost nothing for the cells left empty.
  LookupStore map;
  load(map, "<lookups><t><cell row=\"999999\" col=\"999\">x</cell></t></lookups>");
  // A single cell at row 999,999 sets the row count to 1,000,000, although no row before it holds
  // anything.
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
  // assign brings over the cells, the usage list with its usage-list marker, and the flags, and a
  // table that was unused stops being unused.
  copy.assign(source);
  EXPECT_FALSE(copy.unused());
  EXPECT_EQ(copy.description(0), u"up");
  EXPECT_EQ(copy.usage().value(0), u"users-");
  EXPECT_TRUE(copy.usage().isUsageList());
  EXPECT_EQ(copy.flags(), flagBit(LookupFlag::Revert));
}

// Files the library writes hold cells in order; a reader must give any other order the same
// meaning (the last cell of a position wins, an empty one clears it) without shifting the cells
// read so far for every cell that comes before them.
TEST(LookupStore, CellsInAnyOrderReadAsApplyingThemInFileOrder) {
  struct Cell {
    int row;
    int col;
    const char *text;
  };
  // 400 random cells over 30 rows and 3 columns from a fixed seed, so every run sees the same
  // file; every seventh text is empty and clears its position, and the others alternate odd and
  // even.
  std::vector<Cell> shuffled;
  std::mt19937 random(11);
  for (int i = 0; i < 400; ++i)
    shuffled.push_back({int(random() % 30), int(random() % 3), i % 7 == 0 ? "" : (i % 2 ? "odd" : "even")});
  std::vector<Cell> reversed;
  // 300,000 rows written from last to first, where placing each cell ahead of those already read
  // would cost quadratic time.
  for (int row = 299'999; row >= 0; --row) reversed.push_back({row, 0, "v"});
  const std::pair<const char *, std::vector<Cell>> cases[] = {
      {"in order", {{0, 0, "a"}, {0, 1, "b"}, {2, 0, "c"}}},
      {"backwards", {{2, 0, "c"}, {0, 1, "b"}, {0, 0, "a"}}},
      {"a later empty cell clears", {{3, 0, "x"}, {1, 0, "y"}, {3, 0, ""}, {2, 0, "z"}}},
      {"the last of one position wins", {{1, 1, "first"}, {0, 0, "a"}, {1, 1, "second"}, {1, 1, "third"}}},
      {"cleared, then set again", {{1, 0, "x"}, {0, 0, "a"}, {1, 0, ""}, {1, 0, "back"}}},
      {"shuffled, with repeats", shuffled},
      {"a long table backwards", reversed},
  };
  for (const auto &[what, cells] : cases) {
    SCOPED_TRACE(what);
    QByteArray xml = "<lookups><t>";
    std::map<std::pair<int, int>, QString> expected;
    int rows = 0;
    int columns = 0;
    for (const Cell &cell : cells) {
      xml += "<cell row=\"" + QByteArray::number(cell.row) + "\" col=\"" + QByteArray::number(cell.col) +
             "\">" + cell.text + "</cell>\n";
      // The model applies cells in file order: a non-empty text sets its position and an empty one
      // erases it. Row and column counts still grow to the largest position plus one even for
      // empty cells, so in the clearing case rows is 4 though row 3 ends empty.
      if (*cell.text)
        expected[{cell.row, cell.col}] = QString::fromLatin1(cell.text);
      else
        expected.erase({cell.row, cell.col});
      rows = std::max(rows, cell.row + 1);
      columns = std::max(columns, cell.col + 1);
    }
    LookupStore map;
    load(map, xml + "</t></lookups>");
    const NamedLookup *table = map.lookup(u"t"_qs);
    EXPECT_EQ(table->rowCount(), rows);
    EXPECT_EQ(table->columnCount(), columns);
    std::map<std::pair<int, int>, QString> read;
    // filledRows gives only rows with stored cells, each with its row number and its cells by
    // column; empty cells inside a row are skipped, so both maps hold only non-empty texts.
    for (const LookupTable::FilledRow &row : table->table().filledRows())
      for (int col = 0; col < int(row.cells.size()); ++col)
        if (!row.cells[col].isEmpty()) read[{row.row, col}] = row.cells[col];
    EXPECT_EQ(read, expected);
    // Reading by position agrees with the rows.
    for (const auto &[at, text] : expected) EXPECT_EQ(table->table().cell(at.first, at.second), text);
  }
}

TEST(LookupStore, AFailedReadKeepsTheCellsReadBeforeTheFault) {
  LookupStore map;
  EXPECT_FALSE(
      errorOf([&] {
        load(map,
             "<lookups><a>x</a><t><cell row=\"5\">five</cell><cell row=\"2\">two</cell><cell row=\"5\"/>"
             "<cell row=\"3\">three</cell><cell row=\"-1\">bad</cell><cell row=\"1\">one</cell></t>"
             "<z>not read</z></lookups>");
      }).isEmpty());
  // The read stops at row -1 inside t, keeping what came before. Table a and table t are kept. Row
  // 5, set and then cleared, still sizes t to 6 rows, and t holds 2 and 3. Row 1 after the fault
  // and table z are never read.
  ASSERT_EQ(map.count(), 2);
  const NamedLookup *table = map.lookup(u"t"_qs);
  EXPECT_EQ(table->rowCount(), 6);
  QStringList rows;
  for (const LookupTable::FilledRow &row : table->table().filledRows())
    rows << QString::number(row.row) + u'=' + row.cells.join(u',');
  EXPECT_EQ(rows, QStringList({u"2=two"_qs, u"3=three"_qs}));
}

// Most tables never get a usage list: one is only made when asked for, and a table without one
// behaves as with an empty one-column list.
TEST(NamedLookup, UsageListIsMadeWhenFirstAskedFor) {
  NamedLookup plain(1);
  NamedLookup asked(1);
  EXPECT_EQ(std::as_const(asked).usage().rowCount(), 0);  // made by reading
  EXPECT_EQ(asked.usage().columnCount(), 1);
  EXPECT_TRUE(asked.usage().isUsageList());
  // An empty usage list that was made compares equal to having none, in both directions.
  EXPECT_TRUE(plain.sameContent(asked));
  EXPECT_TRUE(asked.sameContent(plain));
  // The usage list takes its column count from the table's constructor argument, and tables of
  // different column counts never compare equal.
  EXPECT_EQ(NamedLookup(2).usage().columnCount(), 2);
  EXPECT_FALSE(NamedLookup(2).sameContent(NamedLookup(1)));

  NamedLookup shared(1);
  shared.usage().setValue(0, u"a-"_qs);
  EXPECT_EQ(shared.usageText(), u"a-");
  EXPECT_EQ(plain.usageText(), QString());
  EXPECT_FALSE(plain.sameContent(shared));

  // Copying a table without a list drops the users of the target, and the other way round.
  NamedLookup target(1);
  target.usage().setValue(0, u"old-"_qs);
  target.assign(plain);
  EXPECT_EQ(target.usageText(), QString());
  EXPECT_TRUE(target.sameContent(plain));
  plain.assign(shared);
  EXPECT_EQ(plain.usageText(), u"a-");
  EXPECT_TRUE(plain.sameContent(shared));

  // The list's errors name its table, however it was reached.
  LookupStore map;
  const NamedLookup *stored = map.lookup(u"k"_qs);
  // A list reached through a const table in the map still names its table; with no rows the
  // highest index in the message is -1.
  EXPECT_EQ(errorOf([&] { stored->usage().description(0); }),
            u"Property \"k\": TVekInternalList.GetDescriptions: List index out of bounds: 0(-1)"_qs);
}

// The lookup optimizer skips tables it kept before and that did not change since: every way of
// changing a stored table must clear the mark.
TEST(NamedLookup, EveryChangeClearsTheKeptMark) {
  NamedLookup other(1);
  other.setValue(0, u"o"_qs);
  // Each entry changes the table one way, through the table, its raw table, its usage list or
  // assign; each runs on a fresh map and table, so one change cannot hide another.
  const std::pair<const char *, std::function<void(LookupStore &, NamedLookup &)>> changes[] = {
      {"value", [](LookupStore &, NamedLookup &t) { t.setValue(0, u"v"_qs); }},
      {"description", [](LookupStore &, NamedLookup &t) { t.setDescription(0, u"d"_qs); }},
      {"row", [](LookupStore &, NamedLookup &t) { t.addRow(); }},
      {"size", [](LookupStore &, NamedLookup &t) { t.table().setSize(3, 2); }},
      {"cleared", [](LookupStore &, NamedLookup &t) { t.table().clear(); }},
      {"users", [](LookupStore &, NamedLookup &t) { t.usage().setValue(0, u"u-"_qs); }},
      {"copied into", [&](LookupStore &, NamedLookup &t) { t.assign(other); }},
  };
  for (const auto &[what, change] : changes) {
    SCOPED_TRACE(what);
    LookupStore map;
    NamedLookup *table = map.lookup(u"k"_qs);
    table->setValue(0, u"x"_qs);
    table->setKeptUnchanged(true);
    EXPECT_TRUE(table->keptUnchanged());
    change(map, *table);
    EXPECT_FALSE(table->keptUnchanged());
  }
  // A table put into a map starts unkept there.
  LookupStore map;
  auto *moved = new NamedLookup(1);
  moved->setKeptUnchanged(true);
  map.setLookup(u"moved"_qs, moved);
  EXPECT_FALSE(moved->keptUnchanged());
}

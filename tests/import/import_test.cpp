/*
 * Runs whole MIB imports through ImportFixture and checks what reaches the library. Each test puts
 * module text under the user folder /u/ or the standard folder /prog/stdmib/ and calls import. It
 * then reads entries back by name or OID, or inspects the fixture's statistics and the status
 * lines sent to its observer. The checks cover entry names with their index marks, OIDs, units and
 * value modes, shared lookup tables and their keys, and the order in which modules are found and
 * loaded. They also cover the errors raised for missing modules, out-of-range arcs and rows that
 * cannot be placed.
 */
#include "importtestsupport.h"

#include "importerror.h"
#include "mibtext.h"

#include <QRegularExpression>

namespace {

QString q(const char *s) {
  return QString::fromUtf8(s);
}

// An empty subclass that only groups these tests under the Import name.
class Import : public ImportFixture {};

TEST_F(Import, WorkedExampleEntriesMatchFieldByField) {
  // The worked example module is read from the source tree and stored under the user folder, so
  // the import finds it where a user's own file would be.
  put("/u/DEMO-MIB.mib", readSource(q(TOLVANE_SOURCE_DIR "/tests/import/fixtures/DEMO-MIB.mib")));
  ASSERT_TRUE(import("/u/DEMO-MIB.mib"));

  // An entry name has three parts joined by '|': the module, the readable group name and the
  // readable object name. The two readable parts are split into lowercase words.
  const OidEntry *cpu = entryNamed(q("DEMO-MIB|demo system|demo cpu load percent"));
  // On a miss, every entry name is printed so the difference shows in the failure output.
  ASSERT_NE(cpu, nullptr) << names().join(u'\n').toStdString();
  EXPECT_EQ(cpu->oid, q("1.3.6.1.4.1.99999.1.3.0"));
  EXPECT_EQ(cpu->kind, EntryKind::Direct);
  EXPECT_EQ(cpu->valueMode, ValueMode::Absolute);
  EXPECT_EQ(cpu->indicator, q("demo cpu load"));
  EXPECT_EQ(cpu->units, q("%"));
  EXPECT_EQ(cpu->unitType, UnitType::Percent);
  EXPECT_EQ(cpu->scale, q("1"));
  EXPECT_FALSE(cpu->scaleMultiply);
  // A percent value gets a maximum of 100, while the byte column below gets 0.
  EXPECT_EQ(cpu->max, 100);
  EXPECT_EQ(cpu->description, q("The load of the CPU over the last minute."));
  EXPECT_TRUE(cpu->lookupName.isEmpty());

  // A table column's group and object names each carry an index mark ": #[...]" holding a column
  // OID. Here the KBytes in the object's name gives bytes with scale 1024 multiplied, and the
  // indicator keeps the name without that word.
  const OidEntry *rx = entryNamed(
      q("DEMO-MIB|demo if: #[1.3.6.1.4.1.99999.1.5.1.1]|demo if rxkbytes: #[1.3.6.1.4.1.99999.1.5.1.2]"));
  ASSERT_NE(rx, nullptr) << names().join(u'\n').toStdString();
  EXPECT_EQ(rx->oid, q("1.3.6.1.4.1.99999.1.5.1.3"));
  EXPECT_EQ(rx->kind, EntryKind::Table);
  EXPECT_EQ(rx->valueMode, ValueMode::Difference);
  EXPECT_EQ(rx->indicator, q("demo if rx"));
  EXPECT_EQ(rx->units, q("bytes"));
  EXPECT_EQ(rx->unitType, UnitType::Bytes);
  EXPECT_EQ(rx->scale, q("1024"));
  EXPECT_TRUE(rx->scaleMultiply);
  EXPECT_EQ(rx->max, 0);
  EXPECT_TRUE(rx->isUnsigned);
  EXPECT_FALSE(rx->is64Bit);

  // This column is found by OID, not by name; its value is read as a string.
  const OidEntry *name = entryWithOid("1.3.6.1.4.1.99999.1.5.1.4");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->valueMode, ValueMode::String);

  // Report: no module but the two found through the search; every object resolved.
  EXPECT_EQ(statistics.importedModules, (QStringList{q("SNMPv2-SMI=1"), q("SNMPv2-TC=1")}));
  // validOids holds two records for each of the six objects, twelve in all, and usedOids one
  // record each.
  EXPECT_EQ(statistics.validOids.size(), 2 * 6);
  EXPECT_EQ(statistics.usedOids.size(), 6);
}

// A module body with one object of each index situation. It holds a scalar, a table with a
// two-part index, a scalar after it, an AUGMENTS row, a table indexed by another table's column,
// an AUGMENTS of a missing row and an OID-valued scalar.
constexpr char kMarks[] = R"(
marks MODULE-IDENTITY
    LAST-UPDATED "202601010000Z" ORGANIZATION "x" CONTACT-INFO "x" DESCRIPTION "x"
    ::= { enterprises 4242 }

marksDirect OBJECT-TYPE SYNTAX Integer32 MAX-ACCESS read-only STATUS current
    DESCRIPTION "A scalar right under the module identity." ::= { marks 1 }

-- Two-part index.
ifxTable OBJECT-TYPE SYNTAX SEQUENCE OF IfxEntry MAX-ACCESS not-accessible STATUS current
    DESCRIPTION "t" ::= { marks 2 }
ifxEntry OBJECT-TYPE SYNTAX IfxEntry MAX-ACCESS not-accessible STATUS current
    DESCRIPTION "r" INDEX { ifxSlot, ifxPort } ::= { ifxTable 1 }
IfxEntry ::= SEQUENCE { ifxSlot Integer32, ifxPort Integer32, ifxOctets Counter32 }
ifxSlot OBJECT-TYPE SYNTAX Integer32 MAX-ACCESS read-only STATUS current DESCRIPTION "s" ::= { ifxEntry 1 }
ifxPort OBJECT-TYPE SYNTAX Integer32 MAX-ACCESS read-only STATUS current DESCRIPTION "p" ::= { ifxEntry 2 }
ifxOctets OBJECT-TYPE SYNTAX Counter32 MAX-ACCESS read-only STATUS current DESCRIPTION "o" ::= { ifxEntry 7 }

-- A scalar after a column with a two-part index gets no index text.
marksAfter OBJECT-TYPE SYNTAX Gauge32 MAX-ACCESS read-only STATUS current DESCRIPTION "a" ::= { marks 3 }

-- Augmenting the table above: the group mark is the base row's index column.
augTable OBJECT-TYPE SYNTAX SEQUENCE OF AugEntry MAX-ACCESS not-accessible STATUS current
    DESCRIPTION "t" ::= { marks 4 }
augEntry OBJECT-TYPE SYNTAX AugEntry MAX-ACCESS not-accessible STATUS current
    DESCRIPTION "r" AUGMENTS { ifxEntry } ::= { augTable 1 }
AugEntry ::= SEQUENCE { augErrors Counter32 }
augErrors OBJECT-TYPE SYNTAX Counter32 MAX-ACCESS read-only STATUS current DESCRIPTION "e" ::= { augEntry 1 }

-- Indexed by a column of another table: that table's first string column stands for it.
nameTable OBJECT-TYPE SYNTAX SEQUENCE OF NameEntry MAX-ACCESS not-accessible STATUS current
    DESCRIPTION "t" ::= { marks 5 }
nameEntry OBJECT-TYPE SYNTAX NameEntry MAX-ACCESS not-accessible STATUS current
    DESCRIPTION "r" INDEX { nameId } ::= { nameTable 1 }
NameEntry ::= SEQUENCE { nameId Integer32, nameKind UnknownKind, nameText DisplayString }
nameId OBJECT-TYPE SYNTAX Integer32 MAX-ACCESS read-only STATUS current DESCRIPTION "i" ::= { nameEntry 1 }
nameText OBJECT-TYPE SYNTAX DisplayString MAX-ACCESS read-only STATUS current DESCRIPTION "n" ::= { nameEntry 3 }

useTable OBJECT-TYPE SYNTAX SEQUENCE OF UseEntry MAX-ACCESS not-accessible STATUS current
    DESCRIPTION "t" ::= { marks 6 }
useEntry OBJECT-TYPE SYNTAX UseEntry MAX-ACCESS not-accessible STATUS current
    DESCRIPTION "r" INDEX { nameId, useSeq } ::= { useTable 1 }
UseEntry ::= SEQUENCE { useSeq Integer32, useCount Counter32 }
useSeq OBJECT-TYPE SYNTAX Integer32 MAX-ACCESS read-only STATUS current DESCRIPTION "q" ::= { useEntry 1 }
useCount OBJECT-TYPE SYNTAX Counter32 MAX-ACCESS read-only STATUS current DESCRIPTION "c" ::= { useEntry 2 }

-- AUGMENTS of a row that does not exist, and no INDEX of its own: no entry, result false.
lostTable OBJECT-TYPE SYNTAX SEQUENCE OF LostEntry MAX-ACCESS not-accessible STATUS current
    DESCRIPTION "t" ::= { marks 7 }
lostEntry OBJECT-TYPE SYNTAX LostEntry MAX-ACCESS not-accessible STATUS current
    DESCRIPTION "r" AUGMENTS { noSuchEntry } ::= { lostTable 1 }
LostEntry ::= SEQUENCE { lostValue Integer32 }
lostValue OBJECT-TYPE SYNTAX Integer32 MAX-ACCESS read-only STATUS current DESCRIPTION "v" ::= { lostEntry 1 }

-- Not polled: an OID-valued object and a row.
marksPointer OBJECT-TYPE SYNTAX OBJECT IDENTIFIER MAX-ACCESS read-only STATUS current
    DESCRIPTION "p" ::= { marks 8 }
)";

TEST_F(Import, IndexMarksOfEveryKind) {
  put("/u/MARKS-MIB.mib", module("MARKS-MIB", kMarks));
  QStringList status;
  // The status lines are collected to find the message about the missing AUGMENTS base.
  observer.onStatus = [&](const QString &s) { status.append(s); };
  // The import still writes every entry it can place; the missing base only turns the result
  // false.
  EXPECT_FALSE(import("/u/MARKS-MIB.mib"));  // the missing AUGMENTS base
  const QString root = q("1.3.6.1.4.1.4242");
  // A mark is a row OID followed by a column's position in the row's SEQUENCE. The group name
  // carries the first index column and each object the second, when the index has one. For
  // ifxEntry, ifxSlot is first (2.1 plus 1) and ifxPort second (2.1 plus 2). nameEntry has a
  // single index column, so its objects carry no mark.
  const QStringList expected{
      q("MARKS-MIB|marks|marks direct"),
      q("MARKS-MIB|ifx: #[1.3.6.1.4.1.4242.2.1.1]|ifx slot: #[1.3.6.1.4.1.4242.2.1.2]"),
      q("MARKS-MIB|ifx: #[1.3.6.1.4.1.4242.2.1.1]|ifx port: #[1.3.6.1.4.1.4242.2.1.2]"),
      // Column numbers are SEQUENCE positions, not the declared sub-identifiers.
      q("MARKS-MIB|ifx: #[1.3.6.1.4.1.4242.2.1.1]|ifx octets: #[1.3.6.1.4.1.4242.2.1.2]"),
      q("MARKS-MIB|marks|marks after"),
      // The base row's first index column; the extra marks from the object's own OID.
      q("MARKS-MIB|aug: #[1.3.6.1.4.1.4242.2.1.1]|aug errors: #[1.3.6.1.4.1.4242.4.1.2]"),
      q("MARKS-MIB|name: #[1.3.6.1.4.1.4242.5.1.1]|name id"),
      q("MARKS-MIB|name: #[1.3.6.1.4.1.4242.5.1.1]|name text"),
      // Borrowed index: nameText is the first string column of the index's own row.
      q("MARKS-MIB|use: #[1.3.6.1.4.1.4242.5.1.3]|use seq: #[1.3.6.1.4.1.4242.6.1.1]"),
      q("MARKS-MIB|use: #[1.3.6.1.4.1.4242.5.1.3]|use count: #[1.3.6.1.4.1.4242.6.1.1]"),
  };
  // The whole list must match exactly. So lostValue, whose base row does not exist, and
  // marksPointer, an OID-valued scalar, must have no entry.
  EXPECT_EQ(names(), expected);
  // expected[3] is ifx octets. Its mark names the second index column, but its own OID keeps the
  // declared arc 7.
  EXPECT_EQ(entryNamed(expected[3])->oid, root + q(".2.1.7"));
  // The status line is compared in full, text and spacing included.
  EXPECT_TRUE(status.contains(q("base table noSuchEntrynot found")));
  // The unknown column type of the borrowed index's row, once per column processed.
  EXPECT_EQ(statistics.unknownTypeOids,
            (QStringList{q("UnknownKind=UnknownKind"), q("UnknownKind=UnknownKind")}));
}

TEST_F(Import, AcronymsComeFromTheObjectsOwnDescription) {
  put("/u/ACR-MIB.mib", module("ACR-MIB", R"(
acr OBJECT IDENTIFIER ::= { enterprises 77 }
acrTCPConns OBJECT-TYPE SYNTAX Gauge32 MAX-ACCESS read-only STATUS current
    DESCRIPTION "Open TCP connections." ::= { acr 1 }
acrUDPConns OBJECT-TYPE SYNTAX Gauge32 MAX-ACCESS read-only STATUS current
    DESCRIPTION "Open connections." ::= { acr 2 }
)"));
  // Acronyms are taken only from each object's own description. TCP appears in acrTCPConns's text
  // and is split off as a word. UDP is absent from acrUDPConns's text, so its capitals run
  // together and the name stays one word.
  ASSERT_TRUE(import("/u/ACR-MIB.mib"));
  EXPECT_EQ(names(), (QStringList{q("ACR-MIB|acr|acr tcp conns"), q("ACR-MIB|acr|acrudpconns")}));
}

// Enumerations chosen for lookup sharing. lookA to lookC hold the same numbers and labels up to
// case, and lookD the same pairs in another order. lookE matches a table already in the library,
// lookF uses TruthValue and lookG has no named numbers. The two long names push a shared key past
// its length limit.
constexpr char kLookups[] = R"(
look OBJECT IDENTIFIER ::= { enterprises 88 }
lookGroup OBJECT IDENTIFIER ::= { look 1 }
lookA OBJECT-TYPE SYNTAX INTEGER { up(1), down(2) } MAX-ACCESS read-only STATUS current DESCRIPTION "a" ::= { lookGroup 1 }
lookB OBJECT-TYPE SYNTAX INTEGER { up(1), down(2) } MAX-ACCESS read-only STATUS current DESCRIPTION "b" ::= { lookGroup 2 }
lookC OBJECT-TYPE SYNTAX INTEGER { Up(1), DOWN(2) } MAX-ACCESS read-only STATUS current DESCRIPTION "c" ::= { lookGroup 3 }
lookD OBJECT-TYPE SYNTAX INTEGER { down(2), up(1) } MAX-ACCESS read-only STATUS current DESCRIPTION "d" ::= { lookGroup 4 }
lookE OBJECT-TYPE SYNTAX INTEGER { on(1), off(2) } MAX-ACCESS read-only STATUS current DESCRIPTION "e" ::= { lookGroup 5 }
lookF OBJECT-TYPE SYNTAX TruthValue MAX-ACCESS read-only STATUS current DESCRIPTION "f" ::= { lookGroup 6 }
lookG OBJECT-TYPE SYNTAX Integer32 MAX-ACCESS read-only STATUS current DESCRIPTION "g" ::= { lookGroup 7 }
lookWithAVeryLongNameThatKeepsGoingAndGoingUntilTheLookupKeyRunsPastItsLimitOne OBJECT-TYPE
    SYNTAX INTEGER { x(7) } MAX-ACCESS read-only STATUS current DESCRIPTION "l" ::= { lookGroup 8 }
lookWithAVeryLongNameThatKeepsGoingAndGoingUntilTheLookupKeyRunsPastItsLimitTwo OBJECT-TYPE
    SYNTAX INTEGER { x(7) } MAX-ACCESS read-only STATUS current DESCRIPTION "l" ::= { lookGroup 9 }
)";

TEST_F(Import, LookupTablesAreSharedAndRenamed) {
  // The third argument adds TruthValue to the module's imports, so lookF's syntax resolves.
  put("/u/LOOK-MIB.mib", module("LOOK-MIB", kLookups, "\n    TruthValue FROM SNMPv2-TC"));
  // A table of the monitor's own with the on/off content: shared, never renamed.
  NamedLookup *volq = library.lookupTable(q("volq.onoff"));
  volq->addRow();
  volq->setValue(0, q("1"));
  volq->setDescription(0, q("ON"));
  volq->addRow();
  volq->setValue(1, q("2"));
  volq->setDescription(1, q("off"));
  ASSERT_TRUE(import("/u/LOOK-MIB.mib"));

  // Finds an entry by the end of its name, after '|' or after a space. The space case lets the
  // last words of a long split name such as "limit one" match. A miss fails the test and yields an
  // empty key.
  auto lookupOf = [&](const char *object) {
    for (int i = 0; i < library.count(); ++i)
      if (library.entry(i)->name.endsWith(u'|' + QString::fromLatin1(object)) ||
          library.entry(i)->name.endsWith(u' ' + QString::fromLatin1(object)))
        return library.entry(i)->lookupName;
    ADD_FAILURE() << object;
    return QString();
  };
  // Objects with equal tables share one key of the form oid.<module>.multiple.<object names joined
  // by '-'>. No per-object key such as oid.look-mib.lookgroup.looka is left in the library.
  const QString shared = q("oid.look-mib.multiple.looka-lookb-lookc");
  EXPECT_EQ(lookupOf("looka"), shared);
  EXPECT_EQ(lookupOf("lookb"), shared);
  EXPECT_EQ(lookupOf("lookc"), shared);  // labels differing in case match
  EXPECT_TRUE(library.hasLookup(shared));
  EXPECT_FALSE(library.hasLookup(q("oid.look-mib.lookgroup.looka")));
  // The shared table's usage holds every sharing object but the first, each followed by a hyphen.
  EXPECT_EQ(library.lookups().lookup(shared)->usage().value(0), q("lookb-lookc-"));
  EXPECT_EQ(lookupOf("lookd"), q("oid.look-mib.lookgroup.lookd"));  // other order: its own table
  // lookE takes the library's existing table. Its key stays volq.onoff and its usage stays empty.
  EXPECT_EQ(lookupOf("looke"), q("volq.onoff"));
  EXPECT_TRUE(library.lookups().lookup(q("volq.onoff"))->usage().value(0).isEmpty());
  EXPECT_EQ(lookupOf("lookf"), q("oid.look-mib.lookgroup.lookf"));  // named numbers of the type
  // The type's named numbers become rows; the row at index 1 reads false.
  EXPECT_EQ(library.lookups().lookup(q("oid.look-mib.lookgroup.lookf"))->description(1), q("false"));
  // An Integer32 with no named numbers gets no lookup table at all.
  EXPECT_TRUE(lookupOf("lookg").isEmpty());

  // The key cut at the length limit ends in "...". The loop keeps the last such key in the
  // library's key order.
  QString cut;
  for (int i = 0; i < library.lookups().count(); ++i)
    if (library.lookups().keyAt(i).endsWith(q("..."))) cut = library.lookups().keyAt(i);
  // The cut key is 150 characters long, and both long-named objects share it.
  EXPECT_EQ(cut.size(), 150);
  EXPECT_TRUE(cut.startsWith(q("oid.look-mib.multiple.lookwithaverylongname")));
  EXPECT_EQ(lookupOf("limit one"), cut);
  EXPECT_EQ(lookupOf("limit two"), cut);

  // A second import finds its objects already named in the keys: nothing changes name.
  const int tables = library.lookups().count();
  // The table count taken before this second import shows that the same module creates no further
  // table.
  ASSERT_TRUE(import("/u/LOOK-MIB.mib"));
  EXPECT_EQ(lookupOf("looka"), shared);
  EXPECT_EQ(lookupOf("lookc"), shared);
  EXPECT_EQ(library.lookups().count(), tables);
}

TEST_F(Import, LookupIndexAgreesWithAScanInKeyOrder) {
  // Equal content under several keys: the smallest key wins, whichever was stored first.
  auto table = [&](const char *key, std::initializer_list<const char *> labels) {
    NamedLookup *p = library.lookupTable(q(key));
    int i = 0;
    for (const char *label : labels) {
      p->addRow();
      p->setValue(i, QString::number(i + 1));
      p->setDescription(i++, q(label));
    }
  };
  table("oid.m.zeta", {"a", "b"});
  table("oid.m.alpha", {"A", "b"});
  table("oid.m.beta", {"a"});
  // The index is built over the library's current tables. find returns the key whose rows match
  // the probe's values and labels, with labels compared without case.
  LookupIndex index(library.lookups());
  NamedLookup probe(1);
  probe.addRow();
  probe.setValue(0, q("1"));
  probe.setDescription(0, q("a"));
  probe.addRow();
  probe.setValue(1, q("2"));
  probe.setDescription(1, q("B"));
  // The probe a/B matches both zeta (a, b) and alpha (A, b). alpha is the smaller key, though zeta
  // was stored first.
  EXPECT_EQ(index.find(probe), std::optional<QString>(q("oid.m.alpha")));
  NamedLookup empty(1);
  // A probe with no rows finds no key, even though tables with rows exist.
  EXPECT_FALSE(index.find(empty).has_value());
  // added tells the index about a new table. "aardvark" sorts before "alpha", so it takes over the
  // answer.
  index.added(q("oid.m.aardvark"), probe);
  EXPECT_EQ(index.find(probe), std::optional<QString>(q("oid.m.aardvark")));
}

TEST_F(Import, LibrarysLookupIndexFollowsChangesMadeOutsideTheImport) {
  // The library keeps its index across imports; a table edited, removed or added by anyone else
  // must not leave it answering from the old tables.
  auto table = [&](const char *key, const char *label) {
    NamedLookup *p = library.lookupTable(q(key));
    // Sizing the table to no rows first makes a later call on the same key replace its content
    // instead of appending a second row.
    p->table().setSize(0, 1);
    p->addRow();
    p->setValue(0, q("1"));
    p->setDescription(0, q(label));
  };
  auto probe = [](const char *label) {
    auto p = std::make_unique<NamedLookup>(1);
    p->addRow();
    p->setValue(0, q("1"));
    p->setDescription(0, q(label));
    return p;
  };
  table("oid.m.alpha", "up");
  table("oid.m.beta", "up");
  // The library's own index is held by reference. It must see edits made through lookupTable() and
  // lookups() after it was first used.
  LookupIndex &index = library.lookupIndex();
  EXPECT_EQ(index.find(*probe("UP")), std::optional<QString>(q("oid.m.alpha")));
  table("oid.m.alpha", "down");  // edited in place
  // After alpha was rewritten to "down", only beta still holds "up".
  EXPECT_EQ(index.find(*probe("up")), std::optional<QString>(q("oid.m.beta")));
  EXPECT_EQ(index.find(*probe("down")), std::optional<QString>(q("oid.m.alpha")));
  // Once beta is removed, no table holds "up", and the index must say so.
  library.lookups().remove(q("oid.m.beta"));
  EXPECT_FALSE(index.find(*probe("up")).has_value());
  // A new key that sorts first wins for "down" over the older alpha.
  table("oid.m.aaa", "down");
  EXPECT_EQ(index.find(*probe("down")), std::optional<QString>(q("oid.m.aaa")));

  // Imports keep using the index: a shared table renamed by one import (optimizeLookups) and
  // then removed by hand must not be handed to the next import.
  auto lookupOf = [&](const char *object) {
    for (int i = 0; i < library.count(); ++i)
      if (library.entry(i)->name.endsWith(u'|' + QString::fromLatin1(object)))
        return library.entry(i)->lookupName;
    ADD_FAILURE() << object;
    return QString();
  };
  const char *objects = R"(
shareGroup OBJECT IDENTIFIER ::= { enterprises 9 }
shareA OBJECT-TYPE SYNTAX INTEGER { on(1), off(2) } MAX-ACCESS read-only STATUS current DESCRIPTION "a" ::= { shareGroup 1 }
shareB OBJECT-TYPE SYNTAX INTEGER { on(1), off(2) } MAX-ACCESS read-only STATUS current DESCRIPTION "b" ::= { shareGroup 2 }
)";
  put("/u/SHARE-MIB.mib", module("SHARE-MIB", objects));
  // Both on/off objects share one ".multiple." table after this import, and that table is then
  // removed by hand.
  ASSERT_TRUE(import("/u/SHARE-MIB.mib"));
  const QString shared = lookupOf("sharea");
  EXPECT_TRUE(shared.contains(q(".multiple."))) << shared.toStdString();
  EXPECT_EQ(lookupOf("shareb"), shared);
  // The index must forget the removed table. Otherwise otherC, with the same on/off content, would
  // be given a key the library no longer holds.
  library.lookups().remove(shared);
  put("/u/OTHER-MIB.mib", module("OTHER-MIB", R"(
otherGroup OBJECT IDENTIFIER ::= { enterprises 10 }
otherC OBJECT-TYPE SYNTAX INTEGER { on(1), off(2) } MAX-ACCESS read-only STATUS current DESCRIPTION "c" ::= { otherGroup 1 }
)"));
  ASSERT_TRUE(import("/u/OTHER-MIB.mib"));
  // otherC gets its own per-object key, and that key exists in the library.
  EXPECT_EQ(lookupOf("otherc"), q("oid.other-mib.othergroup.otherc"));
  EXPECT_TRUE(library.hasLookup(lookupOf("otherc")));
}

TEST_F(Import, ModulesAreFoundOnceUserFolderFirst) {
  // MAIN-MIB imports from ALPHA-MIB twice, under names differing in case, and from BETA-MIB;
  // ALPHA-MIB imports BETA-MIB too. BETA-MIB lives in /u/other.txt, so the standard folder's file
  // of that name must never be loaded.
  put("/u/MAIN-MIB.mib", module("MAIN-MIB", R"(
mainNode OBJECT IDENTIFIER ::= { enterprises 5 }
)",
                                "\n    x FROM ALPHA-MIB\n    y FROM alpha-mib\n    z FROM BETA-MIB"));
  put("/u/ALPHA-MIB.mib",
      module("ALPHA-MIB", "x OBJECT IDENTIFIER ::= { enterprises 6 }", "\n    z FROM BETA-MIB"));
  put("/u/other.txt", module("BETA-MIB", "z OBJECT IDENTIFIER ::= { enterprises 7 }"));
  put("/prog/stdmib/BETA-MIB.mib", q("this file is never read"));
  QStringList loads;
  observer.onStatus = [&](const QString &s) {
    if (s.startsWith(q("Load: "))) loads.append(s);
  };
  ASSERT_TRUE(import("/u/MAIN-MIB.mib"));
  // Each module is loaded once. "alpha-mib" reaches the already loaded ALPHA-MIB, and BETA-MIB's
  // second import adds no load.
  EXPECT_EQ(loads, (QStringList{q("Load: /u/MAIN-MIB.mib"), q("Load: /prog/stdmib/SNMPv2-SMI.mib"),
                                q("Load: /prog/stdmib/SNMPv2-TC.mib"), q("Load: /u/ALPHA-MIB.mib"),
                                q("Load: /u/other.txt")}));
  // The four are the two SNMPv2 modules, ALPHA-MIB and BETA-MIB. MAIN-MIB, the file chosen, is not
  // counted.
  EXPECT_EQ(statistics.importedModules.size(), 4);

  // With no standard folder given, the chosen file's own folder is searched second.
  put("/v/SOLO-MIB.mib",
      module("SOLO-MIB", "solo OBJECT IDENTIFIER ::= { enterprises 8 }", "\n    w FROM HELPER-MIB"));
  put("/v/HELPER-MIB.mib", q("HELPER-MIB DEFINITIONS ::= BEGIN END"));
  put("/w/SNMPv2-SMI.mib", readSource(q(TOLVANE_SOURCE_DIR "/stdmib/SNMPv2-SMI.mib")));
  put("/w/SNMPv2-TC.mib", readSource(q(TOLVANE_SOURCE_DIR "/stdmib/SNMPv2-TC.mib")));
  // Here /w/ is the user folder holding the SNMPv2 modules and the standard folder is empty. So
  // HELPER-MIB can only be found beside SOLO-MIB in /v/.
  EXPECT_TRUE(import("/v/SOLO-MIB.mib", "/w/", ""));
}

TEST_F(Import, MissingModuleIsReportedWhereItIsImported) {
  put("/u/MAIN-MIB.mib", module("MAIN-MIB", "", "\n    a FROM A-MIB"));
  // Lines end in \r\n, and the third line is "    b FROM NOWHERE-MIB;".
  const QString aText = q("A-MIB DEFINITIONS ::= BEGIN\r\nIMPORTS\r\n    b FROM NOWHERE-MIB;\r\nEND\r\n");
  put("/u/A-MIB.mib", aText);
  try {
    import("/u/MAIN-MIB.mib");
    FAIL() << "no error";
  } catch (const ParseError &e) {
    EXPECT_EQ(e.message(), q("Missing import module: NOWHERE-MIB"));
    EXPECT_EQ(e.fileName(), q("/u/A-MIB.mib"));
    const mibtext::Location at = mibtext::locate(aText, e.position());
    EXPECT_EQ(at.line, 3);
    EXPECT_EQ(at.column, 23);  // just after the module reference
  }
  // The error leaves the library empty: neither MAIN-MIB nor A-MIB writes an entry.
  EXPECT_EQ(library.count(), 0);
}

TEST_F(Import, ParseErrorInAnImportedModuleLeavesNoEntries) {
  put("/u/DEMO-MIB.mib", readSource(q(TOLVANE_SOURCE_DIR "/tests/import/fixtures/DEMO-MIB.mib")));
  ASSERT_TRUE(import("/u/DEMO-MIB.mib"));
  const int before = library.count();
  // MAIN-MIB imports A-MIB, B-MIB and C-MIB in that order, and only C-MIB holds a syntax error.
  put("/u/MAIN-MIB.mib", module("MAIN-MIB", R"(
mainValue OBJECT-TYPE SYNTAX Integer32 MAX-ACCESS read-only STATUS current DESCRIPTION "v" ::= { enterprises 9 1 }
)",
                                "\n    a FROM A-MIB b FROM B-MIB c FROM C-MIB"));
  put("/u/A-MIB.mib", q("A-MIB DEFINITIONS ::= BEGIN END"));
  put("/u/B-MIB.mib", q("B-MIB DEFINITIONS ::= BEGIN END"));
  put("/u/C-MIB.mib", q("C-MIB DEFINITIONS ::= BEGIN\nfoo OBJECT IDENTIFIER ::= { & }\nEND"));
  QStringList status;
  observer.onStatus = [&](const QString &s) { status.append(s); };
  // The ParseError propagates out of import, and the entry count stays at what the first import
  // wrote.
  EXPECT_THROW(import("/u/MAIN-MIB.mib"), ParseError);
  EXPECT_EQ(library.count(), before);
  // The modules before the faulty one were loaded; a failed import returns no statistics.
  EXPECT_TRUE(status.contains(q("Load: /u/B-MIB.mib")));
  EXPECT_TRUE(status.contains(q("Load: /u/C-MIB.mib")));
}

// An object whose OID does not reach iso (an unknown parent, a cycle of parents, a chain deeper
// than any OID) is listed in the report and makes the result false, but is not written: its OID
// would be made up. The module's rooted objects are written as ever.
TEST_F(Import, UnresolvedObjectsAreListedNotWritten) {
  // deep0 to deep199 form a chain of 200 arcs under enterprises. With the object hung below
  // deep199, the OID is longer than an OID can be.
  QString deep = q("deep0 OBJECT IDENTIFIER ::= { enterprises 1 }\n");
  for (int i = 1; i < 200; ++i)
    deep += QStringLiteral("deep%1 OBJECT IDENTIFIER ::= { deep%2 1 }\n").arg(i).arg(i - 1);
  struct Case {
    const char *what;
    QString definitions;
    const char *object;
    const char *record;  // its unresolved record in the statistics
  } cases[] = {
      {"unknown parent", q("orphanNode OBJECT IDENTIFIER ::= { nowhere 4 }\n"), "orphanCount",
       "orphanCount=nowhere.1.4.2"},
      {"cycle of parents", q("a OBJECT IDENTIFIER ::= { b 1 }\nb OBJECT IDENTIFIER ::= { a 1 }\n"),
       "cycCount", nullptr},
      {"deeper than an OID can be", deep, "deepValue", nullptr},
  };
  // The parent of each case's object, taken by the same index as cases.
  const char *parents[] = {"orphanNode", "a", "deep199"};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case &c = cases[i];
    SCOPED_TRACE(c.what);
    // Each case starts from an empty library, so names() shows only that case's entries.
    library.clear();
    const QString body =
        c.definitions +
        QStringLiteral(
            "%1 OBJECT-TYPE SYNTAX Counter32 MAX-ACCESS read-only STATUS current DESCRIPTION \"o\" "
            "::= { %2 2 }\n")
            .arg(q(c.object), q(parents[i])) +
        q("good OBJECT IDENTIFIER ::= { enterprises 77 }\n"
          "goodCount OBJECT-TYPE SYNTAX Counter32 MAX-ACCESS read-only STATUS current DESCRIPTION \"g\" "
          "::= { good 1 }\n");
    // toLatin1 is enough because the generated body is plain ASCII.
    put("/u/ODD-MIB.mib", module("ODD-MIB", body.toLatin1().constData()));
    EXPECT_FALSE(import("/u/ODD-MIB.mib"));
    // Only the rooted object is written.
    EXPECT_EQ(names(), QStringList{q("ODD-MIB|good|good count")});
    ASSERT_EQ(library.count(), 1);
    EXPECT_EQ(library.entry(0)->oid, q("1.3.6.1.4.1.77.1.0"));
    // Each unresolved object leaves two records in unresolvedOids, each starting with the object's
    // name followed by "=".
    const QStringList records =
        statistics.unresolvedOids.filter(QRegularExpression(u'^' + q(c.object) + u'='));
    EXPECT_EQ(records.size(), 2) << statistics.unresolvedOids.join(u'\n').toStdString();
    // Only the unknown parent gives a record whose full text is checked; the other cases are
    // checked by count alone.
    if (c.record) {
      EXPECT_TRUE(statistics.unresolvedOids.contains(q(c.record)));
    }
    QStringList report;
    // report appends summary lines. The unresolved object is listed with its kind, and the counts
    // show one entry written of two objects.
    statistics.report(report);
    EXPECT_TRUE(report.contains(q("  - ") + q(c.object) + q(" -> OBJECT-TYPE")))
        << report.join(u'\n').toStdString();
    EXPECT_TRUE(report.contains(q("Sucessfully imported OIDs: 1 of 2")));
  }
}

// OID arcs are unsigned 32-bit numbers from the reader to the written library; a larger one is a
// parse error at its place, never another arc.
TEST_F(Import, ArcsUpTo2To32Minus1ReachTheLibraryWholeLargerOnesAreRefused) {
  // The arcs sit at the edges of the unsigned 32-bit range. 4294967295 is the largest, 2147483648
  // is one past the largest signed value, and 3000000000 lies between them.
  put("/u/BIG-MIB.mib", module("BIG-MIB", R"(
big OBJECT IDENTIFIER ::= { enterprises 4294967295 }
bigTable OBJECT-TYPE SYNTAX SEQUENCE OF BigEntry MAX-ACCESS not-accessible STATUS current DESCRIPTION "t" ::= { big 2147483648 }
bigEntry OBJECT-TYPE SYNTAX BigEntry MAX-ACCESS not-accessible STATUS current DESCRIPTION "r" INDEX { bigIndex } ::= { bigTable 3000000000 }
BigEntry ::= SEQUENCE { bigIndex Integer32 }
bigIndex OBJECT-TYPE SYNTAX Integer32 MAX-ACCESS read-only STATUS current DESCRIPTION "i" ::= { bigEntry 4294967295 }
bigCount OBJECT-TYPE SYNTAX Counter32 MAX-ACCESS read-only STATUS current DESCRIPTION "c" ::= { big 1 }
)"));
  ASSERT_TRUE(import("/u/BIG-MIB.mib"));
  const OidEntry *count = entryNamed(q("BIG-MIB|big|big count"));
  ASSERT_NE(count, nullptr) << names().join(u'\n').toStdString();
  EXPECT_EQ(count->oid, q("1.3.6.1.4.1.4294967295.1.0"));
  // The index column's mark ends in 1, its position in BigEntry, after the large row arcs.
  const OidEntry *index = entryWithOid("1.3.6.1.4.1.4294967295.2147483648.3000000000.4294967295");
  ASSERT_NE(index, nullptr) << names().join(u'\n').toStdString();
  EXPECT_TRUE(index->name.contains(q("#[1.3.6.1.4.1.4294967295.2147483648.3000000000.1]")))
      << index->name.toStdString();
  // The saved bytes must hold the arcs as unsigned numbers. A large arc written as a signed 32-bit
  // value would show up as ".-" followed by digits.
  const QByteArray saved = library.saveToBytes();
  EXPECT_TRUE(saved.contains("1.3.6.1.4.1.4294967295.1.0"));
  EXPECT_FALSE(saved.contains(".-"));
  OidLibrary back;
  // loadBytes returns an empty string when loading succeeds, and the reloaded first entry keeps
  // the same OID text.
  ASSERT_EQ(back.loadBytes(saved), QString());
  EXPECT_EQ(back.entry(0)->oid, library.entry(0)->oid);

  // 4294967296 is one past the largest arc, so the reader must refuse it rather than wrap it.
  const QString tooLarge = module("LARGE-MIB", "large OBJECT IDENTIFIER ::= { enterprises 4294967296 }");
  put("/u/LARGE-MIB.mib", tooLarge);
  try {
    import("/u/LARGE-MIB.mib");
    FAIL() << "no error";
  } catch (const ParseError &e) {
    EXPECT_EQ(e.message(), q("OID arc out of range: an arc is a number from 0 to 4294967295."));
    EXPECT_EQ(e.fileName(), q("/u/LARGE-MIB.mib"));
    // The error position counts characters of the decoded text, so the file's bytes are decoded
    // the same way before locating it.
    const mibtext::Location at = mibtext::locate(mibtext::decode(tooLarge.toUtf8()), e.position());
    EXPECT_EQ(at.line, 7);
    EXPECT_EQ(at.column, 53);  // just after the number
  }
}

// A vendor's modules in files without an extension: the chosen one and the one it imports.
TEST_F(Import, ModulesInFilesWithoutAnExtensionAreFound) {
  put("/u/EATON-OIDS", module("EATON-OIDS", "eaton OBJECT IDENTIFIER ::= { enterprises 534 }"));
  put("/u/EATON-EMP-MIB", module("EATON-EMP-MIB", R"(
emp OBJECT IDENTIFIER ::= { eaton 6 }
empTemperature OBJECT-TYPE SYNTAX Integer32 MAX-ACCESS read-only STATUS current DESCRIPTION "t" ::= { emp 1 }
)",
                                 "\n    eaton FROM EATON-OIDS"));
  // A file without an extension that holds no module sits beside them, and the import must still
  // succeed.
  put("/u/README", q("not a module"));
  QStringList loads;
  observer.onStatus = [&](const QString &s) {
    if (s.startsWith(q("Load: "))) loads.append(s);
  };
  ASSERT_TRUE(import("/u/EATON-EMP-MIB"));
  // EATON-OIDS is found by its bare file name and loaded for the import of eaton.
  EXPECT_TRUE(loads.contains(q("Load: /u/EATON-OIDS"))) << loads.join(u'\n').toStdString();
  const OidEntry *temperature = entryNamed(q("EATON-EMP-MIB|emp|emp temperature"));
  ASSERT_NE(temperature, nullptr) << names().join(u'\n').toStdString();
  EXPECT_EQ(temperature->oid, q("1.3.6.1.4.1.534.6.1.0"));
}

// A syntax reached through a long chain of type aliases (T0 ::= T1, ..., Tn ::= Counter32) comes to
// the chain's base type; a chain that runs in a circle comes to none, and gives no entry.
TEST_F(Import, LongChainsOfTypeAliasesResolveToTheirBaseType) {
  QString body = q("chain OBJECT IDENTIFIER ::= { enterprises 88 }\n");
  // A chain of 20000 aliases, T0 to T20000, ends at Counter32.
  constexpr int kLength = 20000;
  for (int i = 0; i < kLength; ++i) body += QStringLiteral("T%1 ::= T%2\n").arg(i).arg(i + 1);
  body += QStringLiteral("T%1 ::= Counter32\n").arg(kLength);
  // L0, L1 and L2 form a circle that no base type ends.
  body += q("L0 ::= L1\nL1 ::= L2\nL2 ::= L0\n");
  body +=
      q("chainCount OBJECT-TYPE SYNTAX T0 MAX-ACCESS read-only STATUS current DESCRIPTION \"c\" ::= { chain "
        "1 }\n"
        "loopCount OBJECT-TYPE SYNTAX L0 MAX-ACCESS read-only STATUS current DESCRIPTION \"l\" ::= { chain 2 "
        "}\n");
  put("/u/CHAIN-MIB.mib", module("CHAIN-MIB", body.toLatin1().constData()));
  // The circular syntax costs only loopCount its entry; the import still succeeds.
  ASSERT_TRUE(import("/u/CHAIN-MIB.mib"));
  EXPECT_EQ(names(), QStringList{q("CHAIN-MIB|chain|chain count")});
  ASSERT_EQ(library.count(), 1);
  EXPECT_EQ(library.entry(0)->oid, q("1.3.6.1.4.1.88.1.0"));
  EXPECT_EQ(library.entry(0)->valueMode, ValueMode::Difference);  // a counter
}

TEST_F(Import, StandardModuleObjectsBecomeEntriesImportedOnesNever) {
  // The standard module is extended with one object, stdUptime, placed under mgmt just before END.
  put("/prog/stdmib/QUANDREL-STANDARD-MIB.mib",
      readSource(q(TOLVANE_SOURCE_DIR "/stdmib/QUANDREL-STANDARD-MIB.mib"))
          .replace(q("\nEND"),
                   q("\nstdUptime OBJECT-TYPE SYNTAX TimeTicks ACCESS read-only STATUS mandatory\n"
                     "    ::= { mgmt 99 }\nEND")));
  // USER-MIB defines no OBJECT-TYPE and imports demoSystem from DEMO-MIB. DEMO-MIB is reached only
  // as an import, so it gives no entries, and the single entry comes from the standard module.
  put("/u/DEMO-MIB.mib", readSource(q(TOLVANE_SOURCE_DIR "/tests/import/fixtures/DEMO-MIB.mib")));
  put("/u/USER-MIB.mib", module("USER-MIB", "userNode OBJECT IDENTIFIER ::= { demoSystem 9 }",
                                "\n    demoSystem FROM DEMO-MIB"));
  ASSERT_TRUE(import("/u/USER-MIB.mib"));
  EXPECT_EQ(names(), QStringList{q("USER-MIB|mgmt|std uptime")});
  // mgmt is 1.3.6.1.2. Arc 99 and the scalar suffix .0 give 1.3.6.1.2.99.0.
  EXPECT_EQ(library.entry(0)->oid, q("1.3.6.1.2.99.0"));
}

TEST_F(Import, ReplacementListRewritesNameWords) {
  // The import reads replacelist.txt from the program folder. Each key=value line replaces that
  // word in the readable names, lowercased, so "demo" becomes "acme" and "load" becomes "usage".
  put("/prog/replacelist.txt", q("demo=Acme\r\nload=Usage\r\n"));
  put("/u/DEMO-MIB.mib", readSource(q(TOLVANE_SOURCE_DIR "/tests/import/fixtures/DEMO-MIB.mib")));
  ASSERT_TRUE(import("/u/DEMO-MIB.mib"));
  ASSERT_NE(entryNamed(q("DEMO-MIB|acme system|acme cpu usage percent")), nullptr)
      << names().join(u'\n').toStdString();
}

// A replacement can put into a lookup table's name what an element name cannot hold; the
// import replaces each such character by "_" and keeps every other name as it was, so the
// saved library always opens again.
TEST_F(Import, LookupNamesBuiltFromReplacementsStayElementNames) {
  struct Case {
    const char *replacement;
    const char *name;
  };
  // Each replacement for "demo" ends up in the one lookup key. '/' and '>' become '_', '&' is
  // kept, and a replacement equal to its own key leaves the key as it was.
  const Case cases[] = {{"In/Out", "oid.demo-mib.in_outif.demoifstate"},
                        {"a>b", "oid.demo-mib.a_bif.demoifstate"},
                        {"In&Out", "oid.demo-mib.in&outif.demoifstate"},
                        {"demo", "oid.demo-mib.demoif.demoifstate"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.replacement);
    library.clear();
    put("/prog/replacelist.txt", q("demo=") + q(c.replacement) + q("\r\n"));
    put("/u/DEMO-MIB.mib", readSource(q(TOLVANE_SOURCE_DIR "/tests/import/fixtures/DEMO-MIB.mib")));
    ASSERT_TRUE(import("/u/DEMO-MIB.mib"));
    ASSERT_EQ(library.lookups().count(), 1);
    EXPECT_EQ(library.lookups().keyAt(0), q(c.name));

    // The saved library must load again and keep the same single key, so every kept character has
    // to be valid as written.
    OidLibrary back;
    ASSERT_EQ(back.loadBytes(library.saveToBytes()), QString());
    ASSERT_EQ(back.lookups().count(), 1);
    EXPECT_EQ(back.lookups().keyAt(0), q(c.name));
  }
}

TEST_F(Import, UnplaceableTableRowsStopTheImportWithTheirName) {
  // The augmented row exists but its type does not: the column cannot be placed.
  put("/u/BAD-MIB.mib", module("BAD-MIB", R"(
bad OBJECT IDENTIFIER ::= { enterprises 66 }
badFirst OBJECT-TYPE SYNTAX Integer32 MAX-ACCESS read-only STATUS current DESCRIPTION "f" ::= { bad 1 }
baseEntry OBJECT-TYPE SYNTAX MissingEntry MAX-ACCESS not-accessible STATUS current DESCRIPTION "b" ::= { bad 3 }
badTable OBJECT-TYPE SYNTAX SEQUENCE OF BadEntry MAX-ACCESS not-accessible STATUS current DESCRIPTION "t" ::= { bad 2 }
badEntry OBJECT-TYPE SYNTAX BadEntry MAX-ACCESS not-accessible STATUS current DESCRIPTION "r" AUGMENTS { baseEntry } ::= { badTable 1 }
BadEntry ::= SEQUENCE { badCol Integer32 }
badCol OBJECT-TYPE SYNTAX Integer32 MAX-ACCESS read-only STATUS current DESCRIPTION "c" ::= { badEntry 1 }
)"));
  // ImportError, not ParseError, reports the unplaceable column, naming the row, the column and
  // the row's missing type.
  try {
    import("/u/BAD-MIB.mib");
    FAIL() << "no error";
  } catch (const ImportError &e) {
    EXPECT_EQ(e.message(),
              q("The row \"baseEntry\" of table column \"badCol\" has the type \"MissingEntry\", "
                "which no module defines."));
  }
  EXPECT_EQ(names(), QStringList{q("BAD-MIB|bad|bad first")});  // entries made before stay
}

}  // namespace

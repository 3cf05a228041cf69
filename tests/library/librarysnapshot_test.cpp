/*
 * Checks that LibrarySnapshot takes an OidLibrary and restores it exactly. stateOf flattens every
 * entry field and every lookup table into one string, so comparing two strings compares all that a
 * snapshot must bring back. fill builds a small library with a shared entry name, fields held only
 * in memory, and three tables. Each test takes a snapshot, edits the library, takes a later
 * snapshot based on the earlier one, and calls restore with the snapshot of the library as it now
 * stands; the snapshot restore returns then serves as the current one.
 */
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QStringList>

#include <memory>
#include <vector>

#include "librarysnapshot.h"
#include "lookupstore.h"
#include "namedlookup.h"
#include "oidlibrary.h"
#include "testutil.h"

namespace {

// Everything a library holds that a snapshot must bring back: every field of every entry in
// order, and every table with its cells, usage list, flags and use state.
QString stateOf(const OidLibrary &library) {
  // One tab-joined line per entry in library order, then one line per table in store order, so
  // both a change of order and a change of content alter the string.
  QStringList lines;
  for (int i = 0; i < library.count(); ++i) {
    const OidEntry &e = *library.entry(i);
    lines << QStringList{e.name,
                         e.oid,
                         e.units,
                         QString::number(e.max),
                         QString::number(int(e.valueMode)),
                         e.indicator,
                         QString::number(int(e.unitType)),
                         e.scale,
                         QString::number(e.scaleMultiply),
                         QString::number(int(e.kind)),
                         e.description,
                         QString::number(e.useGetNext),
                         QString::number(e.is64Bit),
                         QString::number(e.isUnsigned),
                         QString::number(e.isFloat),
                         e.lookupName,
                         e.suffix(),
                         e.interfaceName(),
                         e.device(),
                         e.status(),
                         e.hostAlias()}
                 .join(u'\t');
  }
  const LookupStore &store = library.lookups();
  for (int i = 0; i < store.count(); ++i) {
    const NamedLookup *table = store.lookupAt(i);
    QString line = QStringLiteral("table ") + store.keyAt(i);
    // When lookupAt gives no table, only its key line is recorded.
    if (table) {
      line += QStringLiteral(" flags %1 unused %2").arg(table->flags()).arg(table->unused());
      // The cell grid and the usage list each get their size, as in "[2x2]", ahead of their cells,
      // so lists that differ only in size still give different lines.
      for (const LookupTable *list : {&table->table(), &table->usage()}) {
        line += QStringLiteral(" [%1x%2]").arg(list->rowCount()).arg(list->columnCount());
        for (int row = 0; row < list->rowCount(); ++row)
          for (int column = 0; column < list->columnCount(); ++column) line += u' ' + list->cell(row, column);
      }
    }
    lines << line;
  }
  return lines.join(u'\n');
}

std::unique_ptr<OidEntry> newEntry(const QString &name, int number) {
  auto e = std::make_unique<OidEntry>();
  e->name = name;
  // The oid ends in the number, so number 3 gives 1.3.6.1.4.1.9.3, which the sharing test reads
  // back.
  e->oid = QStringLiteral("1.3.6.1.4.1.9.%1").arg(number);
  e->units = QStringLiteral("octets");  // kept with a bytes unit in memory, not in a file
  e->setSuffix(QStringLiteral("s%1").arg(number));
  e->setHostAlias(QStringLiteral("host%1").arg(number));
  // Shifting by 33 bits puts max beyond 32 bits: number 1 gives 8589934592, so a restore that cut
  // the value to 32 bits would show.
  e->max = qint64(number) << 33;
  return e;
}

void addTable(OidLibrary &library, const QString &name, const QStringList &rows) {
  NamedLookup *table = library.lookups().lookup(name);
  for (int row = 0; row < rows.size(); ++row) {
    if (row > 0) table->addRow();
    table->setValue(row, QString::number(row + 1));
    table->setDescription(row, rows[row]);
  }
}

// A library with entries of one name (renamed in place, as the editor may leave them), fields
// no file keeps, and tables.
void fill(OidLibrary &library) {
  // Six entries a|g|e0 to a|g|e5, with oids ending .0 to .5.
  for (int i = 0; i < 6; ++i) library.add(newEntry(QStringLiteral("a|g|e%1").arg(i), i));
  // Entry 4 now shares the name a|g|e1 with entry 1; the first test's last checks depend on this
  // duplicate.
  library.entry(4)->name = QStringLiteral("a|g|e1");
  library.entry(2)->lookupName = QStringLiteral("oid.state");
  addTable(library, QStringLiteral("oid.state"), {QStringLiteral("up"), QStringLiteral("down")});
  addTable(library, QStringLiteral("oid.kind"), {QStringLiteral("one")});
  // oid.kind carries the DontSave flag and oid.unused is created without rows, so flags and
  // rowless tables are part of the compared state.
  library.lookups().lookup(QStringLiteral("oid.kind"))->setFlags(flagBit(LookupFlag::DontSave));
  library.lookups().lookup(QStringLiteral("oid.unused"));
}

TEST(LibrarySnapshot, RestoresEntriesTheirOrderAndTablesExactly) {
  OidLibrary library;
  fill(library);
  const QString original = stateOf(library);
  const QByteArray originalBytes = library.saveToBytes();
  const LibrarySnapshot saved = LibrarySnapshot::take(library);

  // Every kind of change the commands make: fields, names, order, removal, additions that
  // replace an entry of the same name, and table edits.
  library.entry(0)->description = QStringLiteral("changed");
  library.entry(1)->name = QStringLiteral("b|g|moved");
  library.remove(3);
  library.add(newEntry(QStringLiteral("a|g|e5"), 50));
  library.add(newEntry(QStringLiteral("c|h|new"), 51));
  library.lookups().lookup(QStringLiteral("oid.state"))->setDescription(1, QStringLiteral("lowerLayerDown"));
  library.lookups().remove(QStringLiteral("oid.kind"));
  addTable(library, QStringLiteral("oid.added"), {QStringLiteral("x")});
  ASSERT_NE(stateOf(library), original);

  // Taken with saved as its base, so unchanged entries can be shared with it.
  const LibrarySnapshot now = LibrarySnapshot::take(library, saved);
  saved.restore(library, now);
  EXPECT_EQ(stateOf(library), original);
  EXPECT_EQ(library.saveToBytes(), originalBytes);
  // The restored library goes on as a library does: adding a name that two entries share
  // replaces the first of them.
  library.add(newEntry(QStringLiteral("a|g|e1"), 60));
  // After the restore the order is e0, e1, e2, e3, e1, e5; adding a|g|e1 drops the first e1 and
  // appends the new one, giving e0, e2, e3, e1, e5, new: still six, e2 at 1, the old entry 4 at 3,
  // oid .60 at 5.
  EXPECT_EQ(library.count(), 6);
  EXPECT_EQ(library.entry(1)->name, QStringLiteral("a|g|e2"));
  EXPECT_EQ(library.entry(3)->name, QStringLiteral("a|g|e1"));
  EXPECT_EQ(library.entry(5)->oid, QStringLiteral("1.3.6.1.4.1.9.60"));
}

TEST(LibrarySnapshot, EntriesThatStayKeepTheirObjects) {
  OidLibrary library;
  fill(library);
  const OidEntry *kept = library.entry(0);
  OidEntry *edited = library.entry(2);
  const OidEntry *removed = library.entry(5);
  const LibrarySnapshot before = LibrarySnapshot::take(library);
  edited->indicator = QStringLiteral("edited");
  library.remove(5);
  const LibrarySnapshot after = LibrarySnapshot::take(library, before);

  // The returned snapshot describes the library as restored, so indexOf can be asked of it.
  const LibrarySnapshot restored = before.restore(library, after);
  EXPECT_EQ(library.entry(0), kept);
  // The edited entry is the same object with its fields set back, which clears the indicator.
  EXPECT_EQ(library.entry(2), edited) << "refilled in place";
  EXPECT_EQ(edited->indicator, QString());
  // Entry 5 was removed before and comes back at its old index.
  EXPECT_NE(library.entry(5), nullptr);
  EXPECT_EQ(restored.indexOf(edited), 2);
  EXPECT_EQ(before.indexOf(removed), 5);
  EXPECT_EQ(after.indexOf(removed), -1);
}

TEST(LibrarySnapshot, SharesTheCopiesOfWhatDidNotChange) {
  OidLibrary library;
  fill(library);
  const LibrarySnapshot first = LibrarySnapshot::take(library);
  // With nothing changed since first, the new snapshot shares all its state with it.
  EXPECT_TRUE(LibrarySnapshot::take(library, first).sharesStateWith(first));

  library.entry(3)->oid = QStringLiteral("9.9");
  library.remove(1);
  const LibrarySnapshot second = LibrarySnapshot::take(library, first);
  EXPECT_FALSE(second.sharesStateWith(first));
  ASSERT_EQ(second.count(), 5);
  EXPECT_EQ(second.entry(0), first.entry(0));
  // Removing entry 1 moves old entry 2 to index 1; its copy is still the one first holds.
  EXPECT_EQ(second.entry(1), first.entry(2)) << "moved up, still shared";
  // Old entry 3 had its oid changed and now sits at index 2, so it has a new copy.
  EXPECT_NE(second.entry(2), first.entry(3));
  EXPECT_EQ(second.entry(2)->oid, QStringLiteral("9.9"));
  EXPECT_EQ(first.entry(3)->oid, QStringLiteral("1.3.6.1.4.1.9.3")) << "a snapshot never changes";
}

// Random edits with a snapshot after each, then the snapshots restored in random order: every
// restore must give back exactly the library that was there. The library spans several of the
// chunks in which snapshots share their entries.
TEST(LibrarySnapshot, RandomEditsComeBackExactlyInAnyOrder) {
  // A fixed seed makes every run make the same edits and the same restores.
  QRandomGenerator random(20260304);
  OidLibrary library;
  fill(library);
  // 2500 more entries make the library span several sharing chunks.
  for (int i = 0; i < 2500; ++i)
    library.add(newEntry(QStringLiteral("big|g%1|e%2").arg(i / 100).arg(i), 1000 + i));
  std::vector<LibrarySnapshot> snapshots{LibrarySnapshot::take(library)};
  std::vector<QString> states{stateOf(library)};
  for (int step = 0; step < 200; ++step) {
    const int count = library.count();
    const int at = count > 0 ? int(random.bounded(count)) : 0;
    switch (random.bounded(7)) {
      case 0:
        library.add(
            newEntry(QStringLiteral("r|g%1|e%2").arg(random.bounded(4)).arg(random.bounded(30)), step));
        break;
      case 1:
        library.remove(at);
        break;
      case 2:
        if (count > 0) library.entry(at)->name = QStringLiteral("r|g|e%1").arg(random.bounded(30));
        break;
      case 3:
        if (count > 0) library.entry(at)->description += QStringLiteral("+");
        break;
      case 4:
        addTable(library, QStringLiteral("oid.t%1").arg(random.bounded(8)), {QString::number(step)});
        break;
      case 5:
        library.lookups().remove(QStringLiteral("oid.t%1").arg(random.bounded(8)));
        break;
      default:
        // Removes every entry whose name ends in the last digit of step, so one edit may remove
        // many entries at once.
        library.removeIf([&](const OidEntry &e) { return e.name.endsWith(QString::number(step % 10)); });
        break;
    }
    snapshots.push_back(LibrarySnapshot::take(library, snapshots.back()));
    states.push_back(stateOf(library));
  }

  LibrarySnapshot current = snapshots.back();
  for (int round = 0; round < 150; ++round) {
    // Any snapshot may be picked, including the one just restored or the current one.
    const size_t pick = random.bounded(quint32(snapshots.size()));
    // restore returns the snapshot of the library it leaves, which becomes the current one for the
    // next round.
    current = snapshots[pick].restore(library, current);
    ASSERT_EQ(stateOf(library), states[pick]) << "round " << round << ", snapshot " << pick;
  }
}

}  // namespace

/*
 * Copies library entries into self-contained CheckEntry records, each with the texts of the lookup
 * table it names. checkFieldsOf copies the plain fields. textsOf turns a table's filled rows into
 * a shared key-to-text map. findTable finds a table by its name as written, then in lower case.
 * checkEntriesOf builds each named table's texts once for all entries, while checkEntryOf builds
 * them for one entry.
 */
#include "checkentry.h"

#include <QHash>

#include "oidlibrary.h"

namespace {

// Rows with fewer than two cells or an empty second cell are skipped. The first cell, trimmed, is
// the key, and the second cell is kept as written.
std::shared_ptr<const LookupTexts> textsOf(const NamedLookup &table) {
  auto texts = std::make_shared<LookupTexts>();
  for (const LookupTable::FilledRow &row : table.table().filledRows()) {
    if (row.cells.size() < 2 || row.cells[1].isEmpty()) continue;
    texts->insert(row.cells[0].trimmed(), row.cells[1]);
  }
  return texts;
}

// The table under `name`; keys are kept in small letters, as a library file is read.
const NamedLookup *findTable(const LookupStore &store, const QString &name) {
  // The name as written is tried first. On a miss, only ASCII A to Z are lowered, e.g. "IfStatus"
  // to "ifstatus", and the lookup is tried again.
  int at = store.indexOf(name);
  if (at < 0) {
    QString lower = name;
    for (QChar &c : lower)
      if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + 32);
    at = store.indexOf(lower);
  }
  return at < 0 ? nullptr : store.lookupAt(at);
}

CheckEntry checkFieldsOf(const OidEntry &entry) {
  CheckEntry check;
  check.name = entry.name;
  check.oid = entry.oid;
  check.kind = entry.kind;
  check.useGetNext = entry.useGetNext;
  ValueDisplay &display = check.display;
  display.mode = entry.valueMode;
  display.units = entry.units;
  display.scale = entry.scale;
  display.scaleMultiply = entry.scaleMultiply;
  display.is64Bit = entry.is64Bit;
  display.isUnsigned = entry.isUnsigned;
  display.isFloat = entry.isFloat;
  display.lookupName = entry.lookupName;
  return check;
}

}  // namespace

CheckEntry checkEntryOf(const OidEntry &entry, const OidLibrary &library) {
  CheckEntry check = checkFieldsOf(entry);
  if (!entry.lookupName.isEmpty()) {
    const NamedLookup *table = findTable(library.lookups(), entry.lookupName);
    // A named table that cannot be found leaves lookup null, as checkEntriesOf does.
    check.display.lookup = table ? textsOf(*table) : nullptr;
  }
  return check;
}

std::vector<CheckEntry> checkEntriesOf(const OidLibrary &library) {
  std::vector<CheckEntry> entries;
  entries.reserve(size_t(library.count()));
  // Keyed by the name as written, with misses cached as null. Each distinct name is thus searched
  // and read once, and entries naming the same table share one texts object.
  QHash<QString, std::shared_ptr<const LookupTexts>> tables;
  for (int i = 0; i < library.count(); ++i) {
    const OidEntry &entry = *library.entry(i);
    CheckEntry check = checkFieldsOf(entry);
    ValueDisplay &display = check.display;
    if (!entry.lookupName.isEmpty()) {
      auto it = tables.find(entry.lookupName);
      if (it == tables.end()) {
        const NamedLookup *table = findTable(library.lookups(), entry.lookupName);
        it = tables.insert(entry.lookupName, table ? textsOf(*table) : nullptr);
      }
      display.lookup = it.value();
    }
    entries.push_back(std::move(check));
  }
  return entries;
}

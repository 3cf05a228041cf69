// Lookup management of the library that needs no MIB reader: renaming shared tables, showing a
// table, and access by lower-cased name.
#include "asciitext.h"
#include "libraryerror.h"
#include "oidlibrary.h"

namespace {
constexpr qsizetype kMaxLookupName = 150;
}

void OidLibrary::optimizeLookups() {
  LookupStore &map = *m_lookups;
  // The entries by lookup name, kept in step with every rename of the pass.
  QHash<QString, std::vector<OidEntry *>> users;
  for (const Slot &slot : Data)
    if (slot.item && !slot.item->lookupName.isEmpty())
      users[slot.item->lookupName].push_back(slot.item.get());
  try {
    const int n = map.count();
    // Renaming inserts one key and removes one, so positions are walked downwards and taken
    // afresh each time.
    for (int p = n - 1; p >= 0; --p) {
      const QString key = map.keyAt(p);
      NamedLookup *prop = map.lookupAt(p);
      const QString usage = prop->usage().value(0);
      if (usage.isEmpty()) continue;
      const QString body = usage.chopped(1);
      if (key.contains(asciitext::toLower(body))) continue;

      const qsizetype dot = key.indexOf(u'.', 4);
      const QString prefix = dot >= 0 ? key.left(dot + 1) : key;
      const qsizetype lastDot = key.lastIndexOf(u'.');
      const QString last = lastDot >= 0 ? key.mid(lastDot + 1) : QString();
      QString newKey = prefix + QStringLiteral("multiple.") + last + u'-' + body;
      if (newKey.size() > kMaxLookupName) newKey = newKey.left(kMaxLookupName - 3) + QStringLiteral("...");
      // A cut name can come out as the key it replaces; renaming a table onto itself would
      // delete it.
      if (newKey == key) continue;

      if (auto it = users.find(key); it != users.end()) {
        std::vector<OidEntry *> moved = std::move(it.value());
        users.erase(it);
        for (OidEntry *entry : moved) entry->lookupName = newKey;
        auto &target = users[newKey];
        target.insert(target.end(), moved.begin(), moved.end());
      }
      map.lookup(newKey)->assign(*prop);
      map.remove(key);
    }
  } catch (const LibraryError &) {
    // The pass ends quietly; the renames made so far stay.
  }
}

void OidLibrary::fillWithLookup(QStringList &lines, const QString &name) {
  if (!m_lookups->contains(name)) return;
  lines.clear();
  const NamedLookup *prop = m_lookups->lookup(name);
  // Rows without a cell are left out: a file may give a table a million rows and one cell.
  const int descriptionColumn = prop->columnCount() > 1 ? 1 : 0;
  for (const LookupTable::FilledRow &row : prop->table().filledRows())
    lines.append(row.cells.value(descriptionColumn) + u'(' + row.cells.value(0) + u')');
}

NamedLookup *OidLibrary::lookupTable(const QString &name) {
  return m_lookups->lookup(asciitext::toLower(name));
}

bool OidLibrary::hasLookup(const QString &name) const {
  return m_lookups->contains(name);
}

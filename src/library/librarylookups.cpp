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
  // A table that an earlier pass looked at and kept, unchanged since, gets the same answer
  // again: only the others are looked at.
  // Renames in the order made; the entries follow them after the pass.
  std::vector<std::pair<QString, QString>> renames;
  try {
    const int n = map.count();
    // Renaming inserts one key and removes one, so positions are walked downwards and taken
    // afresh each time.
    for (int p = n - 1; p >= 0; --p) {
      NamedLookup *prop = map.lookupAt(p);
      if (prop->keptUnchanged()) continue;
      const QString key = map.keyAt(p);
      const QString usage = prop->usageText();
      const QString body = usage.chopped(1);
      if (usage.isEmpty() || key.contains(asciitext::toLower(body))) {
        prop->setKeptUnchanged(true);
        continue;
      }

      const qsizetype dot = key.indexOf(u'.', 4);
      const QString prefix = dot >= 0 ? key.left(dot + 1) : key;
      const qsizetype lastDot = key.lastIndexOf(u'.');
      const QString last = lastDot >= 0 ? key.mid(lastDot + 1) : QString();
      QString newKey = prefix + QStringLiteral("multiple.") + last + u'-' + body;
      if (newKey.size() > kMaxLookupName) newKey = newKey.left(kMaxLookupName - 3) + QStringLiteral("...");
      // A cut name can come out as the key it replaces; renaming a table onto itself would
      // delete it.
      if (newKey == key) {
        prop->setKeptUnchanged(true);
        continue;
      }

      renames.emplace_back(key, newKey);
      // The index follows a move to a free key; anything else rebuilds it at its next use.
      const bool tracked = m_lookupIndex->isCurrent() && map.indexOf(newKey) < 0;
      NamedLookup *moved = map.lookup(newKey);
      moved->assign(*prop);
      map.remove(key);
      if (tracked) m_lookupIndex->renamed(key, newKey, *moved);
    }
  } catch (const LibraryError &) {
    // The pass ends quietly; the renames made so far stay.
  }
  if (renames.empty()) return;
  for (const std::unique_ptr<OidEntry> &entry : Data) {
    if (!entry) continue;
    QString &name = entry->lookupName;
    for (const auto &[from, to] : renames)
      if (name == from) name = to;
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

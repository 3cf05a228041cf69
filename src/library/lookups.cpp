// Lookup management of the library that needs no MIB reader: renaming shared tables, showing a
// table, and access by lower-cased name.
#include "asciitext.h"
#include "libraryerror.h"
#include "oidfile.h"

namespace {
constexpr qsizetype kMaxLookupName = 150;
}

void TOidFile::optimizeLookups() {
  TVekPropertyMap &map = *FLookups;
  // The entries by lookup name, kept in step with every rename of the pass.
  QHash<QString, std::vector<TOidData *>> users;
  for (const Slot &slot : Data)
    if (slot.item && !slot.item->lookupname.isEmpty())
      users[slot.item->lookupname].push_back(slot.item.get());
  try {
    const int n = map.Count();
    // Renaming inserts one key and removes one, so positions are walked downwards and taken
    // afresh each time.
    for (int p = n - 1; p >= 0; --p) {
      const QString key = map.getnames(p);
      TVekProperty *prop = map.getproperties(p);
      const QString usage = prop->LookupList().Strings(0);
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
        std::vector<TOidData *> moved = std::move(it.value());
        users.erase(it);
        for (TOidData *entry : moved) entry->lookupname = newKey;
        auto &target = users[newKey];
        target.insert(target.end(), moved.begin(), moved.end());
      }
      map.getitem(newKey)->Assign(*prop);
      map.Delete(key);
    }
  } catch (const LibraryError &) {
    // The pass ends quietly; the renames made so far stay.
  }
}

void TOidFile::fillWithLookup(QStringList &lines, const QString &name) {
  if (!FLookups->Exists(name)) return;
  lines.clear();
  const TVekProperty *prop = FLookups->getitem(name);
  for (int i = 0; i < prop->RowCount(); ++i)
    lines.append(prop->Descriptions(i) + u'(' + prop->Strings(i) + u')');
}

TVekProperty *TOidFile::getLookup(const QString &name) {
  return FLookups->getitem(asciitext::toLower(name));
}

bool TOidFile::existsLookup(const QString &name) const {
  return FLookups->Exists(name);
}

/*
 * Clears `target`, then adds a copy of each given entry and copies the lookup table that entry
 * names from `source` into `target`.
 */
#include "partialselection.h"

#include "oidlibrary.h"

void copyPartialSelection(OidLibrary &source, const std::vector<OidEntry *> &entries, OidLibrary &target) {
  target.clear();
  for (const OidEntry *entry : entries) {
    auto *copy = new OidEntry;
    copy->assign(*entry);
    target.add(copy);
    if (!entry->lookupName.isEmpty())
      target.lookups().lookup(entry->lookupName)->assign(*source.lookups().lookup(entry->lookupName));
  }
}

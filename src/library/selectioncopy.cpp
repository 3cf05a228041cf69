/*
 * Builds the library a partial selection saves: a cleared `target` gets a copy of each chosen
 * entry and of the lookup table it names in `source`.
 */
#include "selectioncopy.h"

#include "oidlibrary.h"

void copyPartialSelection(OidLibrary &source, const std::vector<OidEntry *> &entries, OidLibrary &target) {
  target.clear();
  for (const OidEntry *entry : entries) {
    auto copy = std::make_unique<OidEntry>();
    copy->assign(*entry);
    target.add(std::move(copy));
    if (!entry->lookupName.isEmpty())
      target.lookups().lookup(entry->lookupName)->assign(*source.lookups().lookup(entry->lookupName));
  }
}

#pragma once

#include <vector>

class OidEntry;
class OidLibrary;

// Fills `target` with what a partial selection of `source` saves: a copy of each of `entries`
// (entries of `source`, in the order given) and, for each entry with a lookup name, a copy of
// that lookup table from `source`. `target` is cleared first. As with OidLibrary::add, a later
// copy replaces an earlier one of the same name. A lookup table that `source` lacks is created
// empty in both libraries (and, being empty, is not saved).
void copyPartialSelection(OidLibrary &source, const std::vector<OidEntry *> &entries, OidLibrary &target);

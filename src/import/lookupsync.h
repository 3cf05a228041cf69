#pragma once

#include <QHash>
#include <QString>

#include <optional>

#include "lookupindex.h"
#include "mibreader.h"
#include "oidlibrary.h"

// Sharing lookup tables between the entries of an import: an enumeration becomes a table of the
// library, or points to an equal table already there.

// Gives `entry` the lookup table of `value`'s enumeration (the named numbers its SYNTAX clause
// lists, else those of `syntaxType`, the type that the clause names, or null), sharing an equal
// table already in the library. Leaves the entry alone when the object has no enumeration. With
// `index`, equal tables are found through it; without, by a scan of the map in key order.
void syncLookups(OidLibrary &library, OidEntry &entry, const MibValue &value, const AsnType *syntaxType,
                 LookupIndex *index);

// The lookup name for the enumeration table `prop` of `entry`: the key of the first equal
// table in key order (recording the object in `prop`'s usage list unless the table is one of
// the monitor's own "volq." tables or its key already names the object), else
// "oid." + the entry's path + the object name, in small letters, each character an element
// name cannot hold ("/", ">", blanks, line ends, XmlDocument::isElementName) replaced by "_"
// (XmlDocument::toElementName).
QString lookupNameFor(OidLibrary &library, const OidEntry &entry, const MibValue &value, NamedLookup &prop,
                      LookupIndex *index = nullptr);

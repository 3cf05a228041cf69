#pragma once

#include <QString>

#include "entrytext.h"
#include "moduleset.h"
#include "mibreader.h"
#include "oidlibrary.h"

// State of one import that entry generation reads.
struct ImportState {
  QString mainModule;            // module name of the chosen file: the agent part of every name
  ReplacementList replacements;  // replacelist.txt
};

// Walks the import's value table once and adds an entry to `library` for every polled object
// that was not imported (Counter, Gauge, Integer or String syntax, OBJECT-TYPE), with its lookup
// table and statistics. Returns false when an object's chain does not reach iso or an AUGMENTS
// base row is missing. Throws ImportError for a table row that cannot be placed.
bool generateEntries(OidLibrary &library, const ImportModel &reader, const ImportState &state);

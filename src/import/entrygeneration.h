#pragma once

#include <QString>

#include "entrytext.h"
#include "importobserver.h"
#include "importoptions.h"
#include "importstatistics.h"
#include "mibreader.h"
#include "moduleset.h"
#include "oidlibrary.h"

// One import as entry generation sees it: what it reads, where it reports and what it counts.
// The observer and the statistics belong to the caller and outlive the state.
struct ImportState {
  ImportState(const ImportObserver &observer, ImportStatistics &statistics)
      : observer(observer), statistics(statistics) {}

  QString mainModule;            // module name of the chosen file: the agent part of every name
  ReplacementList replacements;  // replacelist.txt
  ImportOptions options;
  const ImportObserver &observer;
  ImportStatistics &statistics;
};

// Walks the import's value table once and adds an entry to `library` for every polled object
// that was not imported (Counter, Gauge, Integer or String syntax, OBJECT-TYPE, and not a
// convention over BITS or OBJECT IDENTIFIER), with its lookup table, and records every polled
// object in the state's statistics. An entry's unsigned and 64-bit flags are those of the
// built-in type its syntax comes to through conventions and type assignments. Returns false when
// an object's chain does not reach iso or an AUGMENTS base row is missing. Throws ImportError for
// a table row that cannot be placed.
bool generateEntries(OidLibrary &library, const ImportModel &reader, const ImportState &state);

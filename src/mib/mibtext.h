#pragma once

#include <QByteArray>
#include <QString>

#include "readresult.h"

// Loading MIB text exactly as the reader sees it, and mapping reader positions back to lines.
// The parse-error display loads files through the same functions, so a position always names
// the same line and column wherever it is shown.

namespace mibtext {

// Decodes the bytes of a MIB file: a byte order mark selects UTF-8 or UTF-16 (LE/BE); without
// one, bytes that are all valid UTF-8 are read as UTF-8, anything else as Windows-1252 (one
// character per byte). Lines are split at CR LF, CR or LF and joined again with CR LF after
// every line, the last one included; an empty file gives an empty text.
QString decode(const QByteArray &bytes);

// Reads and decodes the file at `path`; the failure's message names the file.
ReadResult<QString> readFile(const QString &path);

// Line and column of a 1-based position in a decoded text, both 1-based; the column counts
// UTF-16 code units. `lineStart` is the 0-based index of the line's first character and
// `lineLength` its length without the line break. Positions past the end map to the end.
struct Location {
  int line = 1;
  int column = 1;
  int lineStart = 0;
  int lineLength = 0;
};
Location locate(const QString &text, qsizetype position);

}  // namespace mibtext

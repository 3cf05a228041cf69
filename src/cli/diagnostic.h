#pragma once

#include <QString>

#include <cstdio>

// Compiler-style error reports for MIB files:
//   FILE:LINE:COL: error: MESSAGE
//   the line of the error
//   a caret under the column
// LINE and COL are 1-based; COL counts UTF-16 code units of the text as loaded. Control
// characters of the line and the message are shown escaped (ESC as "\x1b"), and a line longer
// than kMaxShownColumns is shown as a window of that many characters around the column, with
// "…" where it is cut; the caret stays under the character it points at.
namespace cli {

inline constexpr qsizetype kMaxShownColumns = 160;

// The report for `position` (1-based, as ParseError gives it) in `text`, the file's text as
// mibtext::decode loads it. With an empty `text` only the first line is given.
QString formatDiagnostic(const QString &file, const QString &text, qsizetype position,
                         const QString &message);

// Writes `text` to `out` as UTF-8, whole: NUL characters and "%" signs are written as they are.
void printText(std::FILE *out, const QString &text);
// printText of `text` followed by a line feed.
void printLine(std::FILE *out, const QString &text);

// Writes out what `out` still holds and tells whether everything written to it arrived. When
// not (a full disk, a file-size limit, a closed pipe), prints "COMMAND: cannot write the
// output: REASON" to the error stream and returns false.
bool finishOutput(std::FILE *out, const QString &command);

// Writes formatDiagnostic(...) to `out` as UTF-8.
void printDiagnostic(std::FILE *out, const QString &file, const QString &text, qsizetype position,
                     const QString &message);

}  // namespace cli

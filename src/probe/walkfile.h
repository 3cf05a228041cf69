#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>
#include <vector>

#include "error.h"
#include "snmpvalue.h"

// A saved walk of a device, read from a file: the output of `snmpwalk -On` or `snmpbulkwalk -On`
// (also with -Ox, whose strings all come as Hex-STRING, and the "iso.3.6..." form snmpwalk prints
// when it loads no MIBs), or an snmpsim `.snmprec` file (OID|TAG|VALUE lines, "x" after the tag
// for hex values). Both forms may be mixed; each line is read by its own form.
//
// The file comes from outside, so reading it never fails on its content: a line that cannot be
// read is skipped with a message naming its line, and the rest of the file is used. Caps bound
// what a file can cost: lines, values, rows and the bytes kept.

// Why a line of a walk file was skipped, or why the reading stopped.
enum class WalkFileProblem : quint8 {
  NotAVariable,        // neither "OID = TYPE: VALUE" nor "OID|TAG|VALUE"
  OidNotNumeric,       // an OID by name (a walk taken without -On)
  ValueOidNotNumeric,  // an OID value by name
  ValueWithoutType,    // "OID = something" without "TYPE:"
  UnknownType,         // a TYPE snmpwalk does not print
  BadValue,            // a value its TYPE cannot hold
  RecordWithoutValue,  // "OID|TAG" without "|VALUE"
  UnknownTag,          // a TAG snmpsim does not write
  TagWithoutHexForm,   // "x" after a TAG whose values are not octets
  BadTagValue,         // a value its TAG cannot hold
  VariationModule,     // "TAG:module", which needs snmpsim to run
  UnclosedString,      // a quoted string whose closing quote never came
  ValueTooLong,        // a value over WalkFileReader::kMaxValueBytes
  LineTooLong,         // a line over WalkFileReader::kMaxLineLength
  RepeatedOid,         // an OID an earlier line gave
  FileTooLarge,        // the row or byte cap: the rest of the file is not read
};

// A line that was skipped, or a cap that stopped the reading. `line` is 1-based; `text` is the
// problem's sentence with what the line held.
struct WalkFileMessage {
  int line = 0;
  WalkFileProblem problem = WalkFileProblem::NotAVariable;
  QString text;
};

// What a walk file gave.
struct WalkFileContents {
  std::vector<VarBind> rows;              // sorted by OID, each OID once (the first line given wins)
  std::vector<WalkFileMessage> messages;  // in line order, at most WalkFileReader::kMaxMessages
  int messageCount = 0;                   // all messages, those not kept included
  bool truncated = false;                 // a cap stopped the reading before the end of the file
};

// "FILE:LINE: TEXT", the form a message is shown in.
QString formatWalkFileMessage(const QString &fileName, const WalkFileMessage &message);

// A walk file that cannot be opened or read at all.
class WalkFileError : public Error {
public:
  using Error::Error;
};

// Reads a walk file line by line. Feed each line (without its line end) with addLine, in order,
// then take the result with finish(). Holds the rows read so far; one reader per file.
class WalkFileReader {
public:
  // A line longer than this is skipped (a value of kMaxValueBytes in hex fits).
  static constexpr qsizetype kMaxLineLength = 256 * 1024;
  // The longest value kept; snmpwalk's longest real values (certificates, configs) are far below.
  static constexpr qsizetype kMaxValueBytes = 64 * 1024;
  // Reading stops after this many variables, or this many bytes of OIDs and values.
  static constexpr qsizetype kMaxRows = 1'000'000;
  static constexpr qsizetype kMaxStoredBytes = 256 * 1024 * 1024;
  static constexpr int kMaxMessages = 1000;

  WalkFileReader();
  ~WalkFileReader();
  WalkFileReader(const WalkFileReader &) = delete;
  WalkFileReader &operator=(const WalkFileReader &) = delete;

  // Reads the next line, numbered `lineNumber`. A trailing CR is dropped. Ignored once a cap
  // stopped the reading (see isFull).
  void addLine(QByteArrayView line, int lineNumber);
  // Records that line `lineNumber` was longer than kMaxLineLength and was not read.
  void addOverlongLine(int lineNumber);
  // Whether a cap stopped the reading: further lines are ignored.
  bool isFull() const;
  // The rows, sorted, and the messages. The reader is left empty.
  WalkFileContents finish();

private:
  class Impl;
  std::unique_ptr<Impl> d;
};

// Reads a whole walk file from memory (lines end in LF or CR LF).
WalkFileContents parseWalkText(QByteArrayView text);
// Reads the walk file at `path` without holding all of its text at once. Raises WalkFileError
// when the file cannot be opened or read.
WalkFileContents readWalkFile(const QString &path);

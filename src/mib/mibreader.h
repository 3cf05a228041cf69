#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "asntype.h"
#include "mibvalue.h"
#include "token.h"
#include "namedlist.h"
#include "parsemessages.h"
#include "parseerror.h"

// The MIB reader. One reader serves a whole import: load a module (loadFile), parse it
// (parse), load the next, parse it, and so on. Types, values and import records accumulate over
// all modules until clear(); the module name is that of the last module parsed.
//
// Every syntax error is raised as ParseError through raiseError, with the file and the
// position (m_pos + m_fileOffset) at that moment. After a parse error the reader's state is
// whatever the parse had reached; it is meant to be discarded.
class MibReader {
public:
  // Receives the reader's status texts. `sender` is the object that reports (the reader); the
  // library's own status event adapts to this with a lambda. Kept inside the class so that the
  // library's event type of the same name can sit beside it.
  using StatusHandler = std::function<void(const void *sender, const QString &status)>;

  MibReader();
  ~MibReader();
  MibReader(const MibReader &) = delete;
  MibReader &operator=(const MibReader &) = delete;

  // Frees every type and value and empties the two tables and the three import lists.
  void clear();

  // --- Loading --------------------------------------------------------------------------------

  // Loads the file `name` (decoded by mibtext::readFile), sets m_pos to 1 and the file name, then
  // runs checkModuleCount. Throws FileError when the file cannot be read. Tables and import
  // lists are left as they are.
  void loadFile(const QString &name);
  // The same for text already decoded and joined with CR LF (mibtext::decode), or for raw bytes.
  void loadText(const QString &text, const QString &name);
  void loadBytes(const QByteArray &bytes, const QString &name);

  // Raises a parse error at position 1 when the loaded text declares more than one module.
  void checkModuleCount();

  // --- Parsing --------------------------------------------------------------------------------

  // Parses one module from m_pos: its name goes to moduleName, its types, values and imports are
  // appended to the tables and lists. A module header right after its END raises the error of
  // checkModuleCount; anything else there is not read.
  void parse();

  // Reads the next lexical item into `item` (see Token for what is kept). At the end of the
  // text it yields TokenKind::End, and goes on doing so.
  void nextToken(Token &item);

  // The nth whitespace-delimited word at or after `pos` / ending at or before `pos`; neither
  // moves m_pos.
  QString wordAfter(int pos, int nth) const;
  QString wordBefore(int pos, int nth) const;

  // The kind of a reserved word, ReservedWord::None when `word` is not reserved.
  static ReservedWord reservedWord(QStringView word);

  // Reads one type at m_pos; the caller owns the result, whose m_name is `name`.
  std::unique_ptr<AsnType> parseType(const QString &name);

  // `s` on one line: lines trimmed of blanks and control characters, joined with one blank.
  static QString flattenText(const QString &s);

  // --- Errors and status ----------------------------------------------------------------------

  // Raises ParseError(message, file name, m_pos + m_fileOffset). Never returns.
  [[noreturn]] void raiseError(const QString &message) const;
  [[noreturn]] void raiseError(ParseMessage error, const QString &argument = QString()) const;

  // Sends `s` to statusHandler when one is assigned. Callers send only when verbose() >= 2.
  void status(const QString &s) const;

  // --- Types ----------------------------------------------------------------------------------

  int typeCount() const { return m_types.count(); }
  // The type at `index`; throws std::out_of_range outside the table.
  AsnType *type(int index) const { return m_types.object(index); }
  // Index of the first type whose name equals `s` in small letters; -1 when there is none.
  int findType(const QString &s) const { return m_types.indexOf(s); }
  // The type table itself (names and objects, first-match lookups).
  const NamedList<AsnType> &types() const { return m_types; }
  // Appends `type` under `name` as a parse would; for readers rebuilt from a stored parse.
  void addType(const QString &name, std::unique_ptr<AsnType> type) { m_types.add(name, std::move(type)); }

  // --- Values ---------------------------------------------------------------------------------

  int valueCount() const { return m_values.count(); }
  // The value at `index`; throws std::out_of_range outside the table.
  MibValue *value(int index) const { return m_values.object(index); }
  // Index of / the first value whose name equals `s` exactly (case included); -1 / null when
  // there is none.
  int indexOfValue(const QString &s) const { return m_values.indexOfExact(s); }
  MibValue *findValue(const QString &s) const;
  // The value table itself.
  const NamedList<MibValue> &values() const { return m_values; }
  // Appends `value` under `name` as a parse would; for readers rebuilt from a stored parse.
  void addValue(const QString &name, std::unique_ptr<MibValue> value) { m_values.add(name, std::move(value)); }

  // The built-in type text ("@...") that v's SYNTAX clause resolves to through the type table;
  // the last type name reached when the chain leaves the table; empty without SYNTAX or when a
  // type on the way has an empty type text. Chains that run in a circle stop.
  QString resolveSyntax(const MibValue *v) const;

  // --- Properties -----------------------------------------------------------------------------

  const QString &moduleName() const { return m_moduleName; }
  void setModuleName(const QString &v) { m_moduleName = v; }
  const QStringList &imports() const { return m_imports; }
  const QStringList &importPositions() const { return m_importPositions; }
  const QStringList &importFiles() const { return m_importFiles; }
  const StatusHandler &statusHandler() const { return m_statusHandler; }
  void setStatusHandler(StatusHandler v) { m_statusHandler = std::move(v); }
  int verbose() const { return m_verbose; }
  void setVerbose(int v) { m_verbose = v; }
  bool importing() const { return m_importing; }
  void setImporting(bool v) { m_importing = v; }
  int pos() const { return m_pos; }
  void setPos(int v) { m_pos = v; }
  const QString &source() const { return m_source; }
  const QString &fileName() const { return m_fileName; }

  // Deepest nesting of types (SEQUENCE OF, SEQUENCE and CHOICE members) the reader accepts.
  static constexpr int kMaxTypeDepth = 64;

  // --- State the import driver and the lexer's callers use directly ---------------------------

  // One line per imported symbol ("MODULE:symbol"); line for line the position just behind the
  // module name of its FROM clause (decimal), and the file that made the import.
  QStringList m_imports;
  QStringList m_importPositions;
  QStringList m_importFiles;
  // Position of the next character to read, 1-based in UTF-16 code units.
  int m_pos = 0;
  // Copied into every stored value's m_imported flag.
  bool m_importing = false;
  // Lexer flags set by the parser: a definition may start here; inside a SEQUENCE body;
  // inside the braces of an INDEX clause.
  bool m_atDefinitionStart = false;
  bool m_inSequence = false;
  bool m_inIndex = false;
  // Set where the parser keeps no number (the braces of a DEFVAL, a skipped compliance or
  // capabilities statement): a '...'H / '...'B string too long for 64 bits then reads as text
  // (TokenKind::HString) instead of raising UnsupportedHexValue.
  bool m_numbersUnused = false;

private:
  void parseBody();
  void checkNoModuleFollows();
  void parseImports();
  void parseExports();
  void parseTypeAssignment(Token item);
  void parseValueAssignment(Token item);
  std::unique_ptr<AsnType> parseType(const QString &name, int depth);
  void parseTypeTrailer(AsnType &type, Token &item);
  void parseTextualConvention(AsnType &type, Token &item);
  QString readJoinedTokens(Token &item);

  // wordAfter as a view into m_source; the last word is cut after `limit` + 1 characters.
  QStringView wordAfterView(int pos, int nth, qsizetype limit) const;
  QStringView wordBeforeView(int pos, int nth) const;
  // The last character of wordBefore(pos, 1), without reading the whole word; 0 when none.
  char16_t lastCharBefore(int pos) const;
  // Whether wordAfter(pos, 1), less one final "}", reads as a signed 32-bit whole number.
  bool isInt32At(int pos) const;
  // Longer than any word the lexer compares a look-ahead with.
  static constexpr qsizetype kPreviewLimit = 32;
  void readWord(Token &item);
  void readQuoted(Token &item);
  void readNumber(Token &item);
  void skipTag(Token &item);

  QString m_moduleName;
  QString m_source;
  QString m_fileName;
  int m_fileOffset = 0;
  NamedList<AsnType> m_types;
  NamedList<MibValue> m_values;
  StatusHandler m_statusHandler;
  int m_verbose = 1;
};

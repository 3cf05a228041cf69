#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

#include "asntype.h"
#include "lexer.h"
#include "mibvalue.h"
#include "moduleimport.h"
#include "namedlist.h"
#include "parseerror.h"
#include "parsemessages.h"
#include "token.h"

// The MIB reader. One reader serves a whole import: load a module (loadFile), parse it
// (parse), load the next, parse it, and so on. Types, values and imports accumulate over all
// modules until clear(); the module name is that of the last module parsed.
//
// Every syntax error is raised as ParseError with the file and the lexer's position at that
// moment. After a parse error the reader's state is whatever the parse had reached; it is meant
// to be discarded.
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

  // Frees every type and value and empties the two tables and the import list.
  void clear();

  // --- Loading --------------------------------------------------------------------------------

  // Loads the file `name` (decoded by mibtext::readFile), reading from its start, then runs
  // checkModuleCount. Throws FileError when the file cannot be read. Tables and imports are left
  // as they are.
  void loadFile(const QString &name);
  // The same for text already decoded and joined with CR LF (mibtext::decode), or for raw bytes.
  void loadText(const QString &text, const QString &name);
  void loadBytes(const QByteArray &bytes, const QString &name);

  // Raises a parse error at position 1 when the loaded text declares more than one module.
  void checkModuleCount();

  // --- Parsing --------------------------------------------------------------------------------

  // Parses one module from where the reading stands: its name goes to moduleName, its types,
  // values and imports are appended to the tables and the import list. A module header right
  // after its END raises the error of checkModuleCount; anything else there is not read.
  void parse();

  // `s` on one line: lines trimmed of blanks and control characters, joined with one blank.
  static QString flattenText(const QString &s);

  // Deepest nesting of types (SEQUENCE OF, SEQUENCE and CHOICE members) the reader accepts.
  static constexpr int kMaxTypeDepth = 64;

  // --- Types ----------------------------------------------------------------------------------

  int typeCount() const { return m_types.count(); }
  // The type at `index`, which must lie in the table.
  AsnType *type(int index) const { return m_types.object(index); }
  // Index of the first type whose name equals `s` in small letters; -1 when there is none.
  int findType(const QString &s) const { return m_types.indexOf(s); }
  // The type table itself (names and objects, first-match lookups).
  const NamedList<AsnType> &types() const { return m_types; }
  // Appends `type` under `name` as a parse would; for readers rebuilt from a stored parse.
  void addType(const QString &name, std::unique_ptr<AsnType> type) { m_types.add(name, std::move(type)); }

  // --- Values ---------------------------------------------------------------------------------

  int valueCount() const { return m_values.count(); }
  // The value at `index`, which must lie in the table.
  MibValue *value(int index) const { return m_values.object(index); }
  // Index of / the first value whose name equals `s` exactly (case included); -1 / null when
  // there is none.
  int indexOfValue(const QString &s) const { return m_values.indexOfExact(s); }
  MibValue *findValue(const QString &s) const;
  // The value table itself.
  const NamedList<MibValue> &values() const { return m_values; }
  // Appends `value` under `name` as a parse would; for readers rebuilt from a stored parse.
  void addValue(const QString &name, std::unique_ptr<MibValue> value) {
    m_values.add(name, std::move(value));
  }

  // The built-in type that v's SYNTAX clause comes to through the type table; None without
  // SYNTAX, when the chain of names leaves the table or runs in a circle, when a type on the way
  // is not described, and for a SEQUENCE OF written in the clause itself (only a named row type
  // is a SEQUENCE here).
  BuiltinType resolveSyntax(const MibValue *v) const;

  // --- Imports --------------------------------------------------------------------------------

  // Every imported symbol in parse order.
  const QList<ModuleImport> &imports() const { return m_imports; }
  // Appends one as a parse would; for readers rebuilt from a stored parse.
  void addImport(ModuleImport import) { m_imports.append(std::move(import)); }

  // --- Properties -----------------------------------------------------------------------------

  const QString &moduleName() const { return m_moduleName; }
  void setModuleName(const QString &v) { m_moduleName = v; }
  // Receives the status texts; an empty handler drops them.
  void setStatusHandler(StatusHandler v) { m_statusHandler = std::move(v); }
  // 2 and above: a status text for every type and value stored.
  int verbose() const { return m_verbose; }
  void setVerbose(int v) { m_verbose = v; }
  // Copied into every stored value's m_imported flag.
  void setImporting(bool v) { m_importing = v; }
  // The loaded text (with the lexer's recasing of names) and its file name.
  const QString &source() const { return m_lexer.text(); }
  const QString &fileName() const { return m_lexer.fileName(); }

private:
  void parseBody();
  void checkNoModuleFollows();
  void parseImports();
  void parseExports();
  void parseTypeAssignment(Token item);
  void parseValueAssignment(Token item);
  std::unique_ptr<AsnType> parseType(const QString &name, int depth = 1);
  void parseBuiltinType(AsnType &type, Token &item, int depth);
  void parseIntegerWord(AsnType &type, const Token &item);
  void parseSequence(AsnType &type, Token &item, int depth);
  void parseChoice(AsnType &type, Token &item, int depth);
  void parseNamedType(AsnType &type, Token &item);
  void parseTypeTrailer(AsnType &type, Token &item);
  void parseTextualConvention(AsnType &type, Token &item);
  void parseClauses(MibValue &entry, Token &item);
  void parseSyntaxClause(MibValue &entry, bool &seenSyntax);
  QString parseBraceClause(Token &item, LexerMode mode);
  void parseOidValue(MibValue &entry, Token &item);
  // The number item `item` as an OID arc; raises ArcOutOfRange outside 0 to 2^32 - 1.
  quint32 arcNumber(const Token &item) const;
  QString readJoinedTokens(Token &item);

  void next(Token &item) { m_lexer.next(item); }
  [[noreturn]] void raiseError(ParseMessage error, const QString &argument = QString()) const {
    m_lexer.raiseError(error, argument);
  }
  // Sends `s` to the status handler when one is assigned. Callers send only when verbose() >= 2.
  void status(const QString &s) const;

  Lexer m_lexer;
  QString m_moduleName;
  NamedList<AsnType> m_types;
  NamedList<MibValue> m_values;
  QList<ModuleImport> m_imports;
  bool m_importing = false;
  StatusHandler m_statusHandler;
  int m_verbose = 1;
};

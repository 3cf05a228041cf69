#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "asntype.h"
#include "mibentry.h"
#include "mibitem.h"
#include "namedlist.h"
#include "parseerrors.h"
#include "parseexception.h"

// Receives the reader's status texts. `sender` is the object that reports (the reader); the
// library's own status event adapts to this with a lambda.
using tonstatus = std::function<void(const void *sender, const QString &status)>;

// The MIB reader. One reader serves a whole import: load a module (loadfromfile), parse it
// (parse), load the next, parse it, and so on. Types, values and import records accumulate over
// all modules until clear(); the module name is that of the last module parsed.
//
// Every syntax error is raised as eparseexception through niceposerror, with the file and the
// position (fpos + ffileoffset) at that moment. After a parse error the reader's state is
// whatever the parse had reached; it is meant to be discarded.
class tmibfile {
public:
  tmibfile();
  ~tmibfile();
  tmibfile(const tmibfile &) = delete;
  tmibfile &operator=(const tmibfile &) = delete;

  // Frees every type and value and empties the two tables and the three import lists.
  void clear();

  // --- Loading --------------------------------------------------------------------------------

  // Loads the file `name` (decoded by mibtext::readFile), sets fpos to 1 and the file name, then
  // runs checkmodulecount. Throws efileerror when the file cannot be read. Tables and import
  // lists are left as they are.
  void loadfromfile(const QString &name);
  // The same for text already decoded and joined with CR LF (mibtext::decode), or for raw bytes.
  void loadfromtext(const QString &text, const QString &name);
  void loadfrombytes(const QByteArray &bytes, const QString &name);

  // Raises a parse error at position 1 when the loaded text declares more than one module.
  void checkmodulecount();

  // --- Parsing --------------------------------------------------------------------------------

  // Parses one module from fpos: its name goes to mibname, its types, values and imports are
  // appended to the tables and lists.
  void parse();

  // Reads the next lexical item into `item` (see tmibitem for what is kept). At the end of the
  // text it yields liEnd, and goes on doing so.
  void nextitem(tmibitem &item);

  // The nth whitespace-delimited word at or after `pos` / ending at or before `pos`; neither
  // moves fpos.
  QString previewtoken(int pos, int nth) const;
  QString reviewtoken(int pos, int nth) const;

  // The kind of a reserved word, rkNone when `word` is not reserved.
  static TReservedKind reservedkind(QStringView word);

  // Reads one type at fpos; the caller owns the result, whose fname is `name`.
  std::unique_ptr<tasntype> parsetype(const QString &name);

  // `s` on one line: lines trimmed of blanks and control characters, joined with one blank.
  static QString flattentext(const QString &s);

  // --- Errors and status ----------------------------------------------------------------------

  // Raises eparseexception(msg, file name, fpos + ffileoffset). Never returns.
  [[noreturn]] void niceposerror(const QString &msg) const;
  [[noreturn]] void niceposerror(tparseerror error, const QString &argument = QString()) const;

  // Sends `s` to onstatus when one is assigned. Callers send only when verbose() >= 2.
  void status(const QString &s) const;

  // --- Types ----------------------------------------------------------------------------------

  int gettypecount() const { return ftypelist.count(); }
  int typecount() const { return gettypecount(); }
  // The type at `index`; throws std::out_of_range outside the table.
  tasntype *gettype(int index) const { return ftypelist.object(index); }
  tasntype *typ(int index) const { return gettype(index); }
  // Index of the first type whose name equals `s` in small letters; -1 when there is none.
  int findtype(const QString &s) const { return ftypelist.indexof(s); }
  // The type table itself (names and objects, first-match lookups).
  const tnamedlist<tasntype> &typelist() const { return ftypelist; }

  // --- Values ---------------------------------------------------------------------------------

  int getvaluecount() const { return fvaluelist.count(); }
  int valuecount() const { return getvaluecount(); }
  // The value at `index`; throws std::out_of_range outside the table.
  tmibentry *getvalue(int index) const { return fvaluelist.object(index); }
  tmibentry *value(int index) const { return getvalue(index); }
  // Index of / the first value whose name equals `s` exactly (case included); -1 / null when
  // there is none.
  int findvalue(const QString &s) const { return fvaluelist.indexofexact(s); }
  tmibentry *searchvalue(const QString &s) const;
  // The value table itself.
  const tnamedlist<tmibentry> &valuelist() const { return fvaluelist; }

  // The built-in type text ("@...") that v's SYNTAX clause resolves to through the type table;
  // the last type name reached when the chain leaves the table; empty without SYNTAX or when a
  // type on the way has an empty type text. Chains that run in a circle stop.
  QString findsyntax(const tmibentry *v) const;

  // --- Properties -----------------------------------------------------------------------------

  const QString &mibname() const { return fmibname; }
  void setmibname(const QString &v) { fmibname = v; }
  const QStringList &imports() const { return fimports; }
  const QStringList &importpos() const { return fimportpos; }
  const QStringList &importfile() const { return fimportfile; }
  const tonstatus &onstatus() const { return fonstatus; }
  void setonstatus(tonstatus v) { fonstatus = std::move(v); }
  int verbose() const { return fverbose; }
  void setverbose(int v) { fverbose = v; }
  bool importing() const { return fimporting; }
  void setimporting(bool v) { fimporting = v; }
  int pos() const { return fpos; }
  void setpos(int v) { fpos = v; }
  const QString &source() const { return fsource; }
  const QString &filename() const { return ffilename; }

  // Deepest nesting of types (SEQUENCE OF, SEQUENCE and CHOICE members) the reader accepts.
  static constexpr int maxtypedepth = 64;

  // --- State the import driver and the lexer's callers use directly ---------------------------

  // One line per imported symbol ("MODULE:symbol"); line for line the position just behind the
  // module name of its FROM clause (decimal), and the file that made the import.
  QStringList fimports;
  QStringList fimportpos;
  QStringList fimportfile;
  // Position of the next character to read, 1-based in UTF-16 code units.
  int fpos = 0;
  // Copied into every stored value's fimported flag.
  bool fimporting = false;
  // Lexer flags set by the parser: a definition may start here; inside a SEQUENCE body;
  // inside the braces of an INDEX clause.
  bool newdefblock = false;
  bool insequence = false;
  bool isindex = false;

private:
  void parsebody();
  void parseimports();
  void parseexports();
  void parsetypeassignment(tmibitem item);
  void parsevalueassignment(tmibitem item);
  std::unique_ptr<tasntype> parsetype(const QString &name, int depth);
  void parsetrailer(tasntype &type, tmibitem &item);
  void parsetextualconvention(tasntype &type, tmibitem &item);
  QString readjoineditems(tmibitem &item);

  // previewtoken as a view into fsource; the last word is cut after `limit` + 1 characters.
  QStringView previewview(int pos, int nth, qsizetype limit) const;
  QStringView reviewview(int pos, int nth) const;
  // The last character of reviewtoken(pos, 1), without reading the whole word; 0 when none.
  char16_t lastcharbefore(int pos) const;
  // Whether previewtoken(pos, 1), less one final "}", reads as a signed 32-bit whole number.
  bool isint32at(int pos) const;
  // Longer than any word the lexer compares a look-ahead with.
  static constexpr qsizetype kPreviewLimit = 32;
  void readword(tmibitem &item);
  void readquoted(tmibitem &item);
  void readnumber(tmibitem &item);
  void skiptag(tmibitem &item);

  QString fmibname;
  QString fsource;
  QString ffilename;
  int ffileoffset = 0;
  tnamedlist<tasntype> ftypelist;
  tnamedlist<tmibentry> fvaluelist;
  tonstatus fonstatus;
  int fverbose = 1;
};

/*
 * Implements the reader's loading, error, status and lookup members. Each load stores the text,
 * resets fpos to 1 and rejects text holding more than one module header. Errors are raised as
 * eparseexception at fpos plus ffileoffset. findsyntax follows a value's SYNTAX through the type
 * table.
 */
#include "mibfile.h"

#include <QRegularExpression>
#include <QSet>

#include "mibtext.h"

tmibfile::tmibfile() = default;

tmibfile::~tmibfile() {
  clear();
}

void tmibfile::clear() {
  ftypelist.clear();
  fvaluelist.clear();
  fimports.clear();
  fimportpos.clear();
  fimportfile.clear();
}

void tmibfile::loadfromfile(const QString &name) {
  QString text;
  QString error;
  if (!mibtext::readFile(name, text, error)) throw efileerror(error);
  loadfromtext(text, name);
}

void tmibfile::loadfromtext(const QString &text, const QString &name) {
  fsource = text;
  // fpos is set before checkmodulecount so that its error reports position 1 (plus ffileoffset).
  fpos = 1;
  ffilename = name;
  checkmodulecount();
}

void tmibfile::loadfrombytes(const QByteArray &bytes, const QString &name) {
  loadfromtext(mibtext::decode(bytes), name);
}

void tmibfile::checkmodulecount() {
  // Every match of the pattern holds the word DEFINITIONS, so a text with fewer than two of
  // them cannot hold two headers; most files are settled without running the expression.
  qsizetype from = 0;
  int candidates = 0;
  while (candidates < 2) {
    from = fsource.indexOf(u"DEFINITIONS", from, Qt::CaseInsensitive);
    if (from < 0) break;
    ++candidates;
    // Steps past the 11 letters of DEFINITIONS so the next search cannot find the same occurrence
    // again.
    from += 11;
  }
  if (candidates < 2) return;

  static const QRegularExpression header(
      QStringLiteral("(\\S+)\\s+DEFINITIONS\\s*::=\\s*BEGIN\\s*"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::InvertedGreedinessOption);
  int matches = 0;
  QRegularExpressionMatchIterator it = header.globalMatch(fsource);
  // Counting stops at two, since only whether there is more than one header matters.
  while (it.hasNext() && matches < 2) {
    it.next();
    ++matches;
  }
  if (matches > 1) niceposerror(tparseerror::MoreThanOneModule);
}

void tmibfile::niceposerror(const QString &msg) const {
  throw eparseexception(msg, ffilename, fpos + ffileoffset);
}

void tmibfile::niceposerror(tparseerror error, const QString &argument) const {
  niceposerror(parseerrortext(error, argument));
}

void tmibfile::status(const QString &s) const {
  if (fonstatus) fonstatus(this, s);
}

tmibentry *tmibfile::searchvalue(const QString &s) const {
  const int index = findvalue(s);
  return index < 0 ? nullptr : getvalue(index);
}

QString tmibfile::findsyntax(const tmibentry *v) const {
  QString t = v->param(u"SYNTAX");
  if (t.isEmpty()) return t;
  QSet<int> seen;
  // Circles end on a repeated index: if A's type is B and B's is A, starting at A it returns "A".
  while (!t.startsWith(u'@')) {
    const int index = findtype(t);
    if (index < 0 || seen.contains(index)) break;
    seen.insert(index);
    t = gettype(index)->typ();
    if (t.isEmpty()) break;
  }
  return t;
}

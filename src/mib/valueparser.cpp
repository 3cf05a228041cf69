// Value assignments, their clauses and object identifier values.

#include <algorithm>

#include "mibfile.h"

namespace {

// The lines joined with ","; a line holding a blank, a control character, a comma or a double
// quote is put in double quotes with inner quotes doubled.
QString commatext(const QStringList &lines) {
  QString out;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString &line = lines.at(i);
    if (i > 0) out += u',';
    const bool quote = std::any_of(line.cbegin(), line.cend(),
                                   [](QChar c) { return c.unicode() <= 32 || c == u',' || c == u'"'; });
    if (quote) {
      QString inner = line;
      inner.replace(u'"', QStringLiteral("\"\""));
      out += u'"' + inner + u'"';
    } else {
      out += line;
    }
  }
  return out;
}

}  // namespace

QString tmibfile::flattentext(const QString &s) {
  QString out;
  out.reserve(s.size());
  const QChar *p = s.constData();
  const QChar *end = p + s.size();
  bool first = true;
  for (;;) {
    const QChar *lineend = p;
    while (lineend < end && *lineend != u'\r' && *lineend != u'\n') ++lineend;
    const QChar *b = p;
    const QChar *e = lineend;
    while (b < e && b->unicode() <= 32) ++b;
    while (e > b && e[-1].unicode() <= 32) --e;
    if (!first) out += u' ';
    first = false;
    out.append(b, e - b);
    if (lineend == end) break;
    p = lineend + (lineend[0] == u'\r' && lineend + 1 < end && lineend[1] == u'\n' ? 2 : 1);
    if (p == end) break;  // a final line break starts no further line
  }
  return out;
}

QString tmibfile::readjoineditems(tmibitem &item) {
  QString joined;
  for (;;) {
    nextitem(item);
    if (item.ischar(u'}') || item.kind == liEnd) return joined;
    if (item.kind == liIdentifier)
      joined += item.text;
    else if (item.kind == liNumber)
      joined += QString::number(item.number);
    else if (item.kind == liCharakter)
      joined += item.charakter;
  }
}

void tmibfile::parsevalueassignment(tmibitem item) {
  auto entry = std::make_unique<tmibentry>();
  if (item.kind != liIdentifier) niceposerror(tparseerror::IdentifierExpected);
  entry->fname = item.text;
  entry->ftyp = parsetype(QStringLiteral("none"))->ftyp;
  if (entry->ftyp == u"@ignore") return;  // MODULE-COMPLIANCE, AGENT-CAPABILITIES: read whole and dropped

  // Clauses: a keyword followed by one item or one brace list.
  for (;;) {
    nextitem(item);
    if (item.kind == liAssignment) break;
    if (item.kind != liIdentifier && item.kind != liType) niceposerror(tparseerror::IdentifierOrTypeExpected);
    const QString keyword = item.text;
    if (keyword == u"SYNTAX") {
      const std::unique_ptr<tasntype> syntax = parsetype(QStringLiteral("none"));
      if (!syntax->fsubtyp.isEmpty()) {
        entry->fparams.append(u"SYNTAX=" + syntax->ftyp + u'|' + syntax->fsubtyp);
      } else {
        entry->fparams.append(u"SYNTAX=" + syntax->ftyp);
        entry->fisunsigned = syntax->fisunsigned;
        entry->fis64bit = syntax->fis64bit;
        if (!syntax->lookup.isEmpty()) entry->fparams.append(u"LOOKUPS=" + commatext(syntax->lookup));
      }
    } else if (keyword == u"AUGMENTS") {
      nextitem(item);
      if (!item.ischar(u'{')) niceposerror(tparseerror::LeftBraceExpected);
      entry->faugments = readjoineditems(item);
    } else if (keyword == u"INDEX") {
      nextitem(item);
      if (!item.ischar(u'{')) niceposerror(tparseerror::LeftBraceExpected);
      isindex = true;
      const QString joined = readjoineditems(item);
      entry->fparams.append(u"INDEX=" + joined);
      isindex = false;
    } else {
      nextitem(item);
      if (item.ischar(u'{'))
        entry->fparams.append(keyword + u'=' + readjoineditems(item));
      else
        entry->fparams.append(keyword + u'=' + flattentext(item.text));
    }
    if (item.kind == liAssignment || item.kind == liEnd) break;
  }

  // The value: a bare number, or an object identifier in braces.
  nextitem(item);
  if (item.kind == liNumber) {
    entry->fvalue.append({QStringLiteral("???"), qint32(quint32(item.number))});
  } else if (item.ischar(u'{')) {
    nextitem(item);
    while (!item.ischar(u'}') && item.kind != liEnd) {
      if (item.kind == liNumber) {
        entry->fvalue.append({QStringLiteral("???"), qint32(quint32(item.number))});
        nextitem(item);
      } else if (item.kind == liIdentifier) {
        entry->fvalue.append({item.text, 0});
        nextitem(item);
        if (item.ischar(u'(')) {
          nextitem(item);
          if (item.kind != liNumber) niceposerror(tparseerror::NumberExpected);
          entry->fvalue.last().number = qint32(quint32(item.number));
          nextitem(item);
          if (!item.ischar(u')')) niceposerror(tparseerror::RightParenExpected);
          nextitem(item);
        }
      } else {
        niceposerror(tparseerror::IdentifierOrNumberExpected);
      }
    }
  } else {
    niceposerror(tparseerror::LeftBraceOrNumberExpected);
  }

  entry->fimported = fimporting;
  const QString name = entry->fname;
  const QString typ = entry->ftyp;
  fvaluelist.add(name, std::move(entry));
  if (fverbose >= 2) status(u"Value: " + name + u" (" + typ + u')');
}

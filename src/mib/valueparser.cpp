// Value assignments, their clauses and object identifier values.

#include <algorithm>

#include "mibreader.h"

namespace {

// The lines joined with ","; a line holding a blank, a control character, a comma or a double
// quote is put in double quotes with inner quotes doubled.
QString commaText(const QStringList &lines) {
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

QString MibReader::flattenText(const QString &s) {
  QString out;
  out.reserve(s.size());
  const QChar *p = s.constData();
  const QChar *end = p + s.size();
  bool first = true;
  for (;;) {
    const QChar *lineEnd = p;
    while (lineEnd < end && *lineEnd != u'\r' && *lineEnd != u'\n') ++lineEnd;
    const QChar *b = p;
    const QChar *e = lineEnd;
    while (b < e && b->unicode() <= 32) ++b;
    while (e > b && e[-1].unicode() <= 32) --e;
    if (!first) out += u' ';
    first = false;
    out.append(b, e - b);
    if (lineEnd == end) break;
    p = lineEnd + (lineEnd[0] == u'\r' && lineEnd + 1 < end && lineEnd[1] == u'\n' ? 2 : 1);
    if (p == end) break;  // a final line break starts no further line
  }
  return out;
}

QString MibReader::readJoinedTokens(Token &item) {
  QString joined;
  for (;;) {
    nextToken(item);
    if (item.isChar(u'}') || item.kind == TokenKind::End) return joined;
    if (item.kind == TokenKind::Identifier)
      joined += item.text;
    else if (item.kind == TokenKind::Number)
      joined += QString::number(item.number);
    else if (item.kind == TokenKind::Character)
      joined += item.character;
    else if (item.kind == TokenKind::HString)
      joined += item.text;  // a DEFVAL string too long for a number, as written; nothing for ''H
  }
}

void MibReader::parseValueAssignment(Token item) {
  auto entry = std::make_unique<MibValue>();
  if (item.kind != TokenKind::Identifier) raiseError(ParseMessage::IdentifierExpected);
  entry->m_name = item.text;
  entry->m_type = parseType(QStringLiteral("none"))->m_type;
  if (entry->m_type == u"@ignore") return;  // MODULE-COMPLIANCE, AGENT-CAPABILITIES: read whole and dropped

  // Clauses: a keyword followed by one item or one brace list.
  for (;;) {
    nextToken(item);
    if (item.kind == TokenKind::Assignment) break;
    if (item.kind != TokenKind::Identifier && item.kind != TokenKind::Type) raiseError(ParseMessage::IdentifierOrTypeExpected);
    const QString keyword = item.text;
    if (keyword == u"SYNTAX") {
      const std::unique_ptr<AsnType> syntax = parseType(QStringLiteral("none"));
      if (!syntax->m_elementType.isEmpty()) {
        entry->m_clauses.append(u"SYNTAX=" + syntax->m_type + u'|' + syntax->m_elementType);
      } else {
        entry->m_clauses.append(u"SYNTAX=" + syntax->m_type);
        entry->m_unsigned = syntax->m_unsigned;
        entry->m_64Bit = syntax->m_64Bit;
        if (!syntax->namedNumbers.isEmpty()) entry->m_clauses.append(u"LOOKUPS=" + commaText(syntax->namedNumbers));
      }
    } else if (keyword == u"AUGMENTS") {
      nextToken(item);
      if (!item.isChar(u'{')) raiseError(ParseMessage::LeftBraceExpected);
      entry->m_augments = readJoinedTokens(item);
    } else if (keyword == u"INDEX") {
      nextToken(item);
      if (!item.isChar(u'{')) raiseError(ParseMessage::LeftBraceExpected);
      m_inIndex = true;
      const QString joined = readJoinedTokens(item);
      entry->m_clauses.append(u"INDEX=" + joined);
      m_inIndex = false;
    } else {
      nextToken(item);
      if (item.isChar(u'{')) {
        // Nothing reads a DEFVAL's number, so a string too long for one is kept as text.
        m_numbersUnused = keyword == u"DEFVAL";
        const QString joined = readJoinedTokens(item);
        m_numbersUnused = false;
        entry->m_clauses.append(keyword + u'=' + joined);
      } else {
        entry->m_clauses.append(keyword + u'=' + flattenText(item.text));
      }
    }
    if (item.kind == TokenKind::Assignment || item.kind == TokenKind::End) break;
  }

  // The value: a bare number, or an object identifier in braces.
  nextToken(item);
  if (item.kind == TokenKind::Number) {
    entry->m_oid.append({QStringLiteral("???"), qint32(quint32(item.number))});
  } else if (item.isChar(u'{')) {
    nextToken(item);
    while (!item.isChar(u'}') && item.kind != TokenKind::End) {
      if (item.kind == TokenKind::Number) {
        entry->m_oid.append({QStringLiteral("???"), qint32(quint32(item.number))});
        nextToken(item);
      } else if (item.kind == TokenKind::Identifier) {
        entry->m_oid.append({item.text, 0});
        nextToken(item);
        if (item.isChar(u'(')) {
          nextToken(item);
          if (item.kind != TokenKind::Number) raiseError(ParseMessage::NumberExpected);
          entry->m_oid.last().number = qint32(quint32(item.number));
          nextToken(item);
          if (!item.isChar(u')')) raiseError(ParseMessage::RightParenExpected);
          nextToken(item);
        }
      } else {
        raiseError(ParseMessage::IdentifierOrNumberExpected);
      }
    }
  } else {
    raiseError(ParseMessage::LeftBraceOrNumberExpected);
  }

  entry->m_imported = m_importing;
  const QString name = entry->m_name;
  const QString valueMode = entry->m_type;
  m_values.add(name, std::move(entry));
  if (m_verbose >= 2) status(u"Value: " + name + u" (" + valueMode + u')');
}

// Value assignments, their clauses and object identifier values.

#include "mibreader.h"

#include <limits>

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
    next(item);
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
  if (entry->m_type.isBuiltin(BuiltinType::Ignored))
    return;  // MODULE-COMPLIANCE, AGENT-CAPABILITIES: read whole and dropped
  parseClauses(*entry, item);
  parseOidValue(*entry, item);

  entry->m_imported = m_importing;
  const QString name = entry->m_name;
  const QString shownType = typeRefText(entry->m_type);
  m_values.add(name, std::move(entry));
  if (m_verbose >= 2) status(u"Value: " + name + u" (" + shownType + u')');
}

void MibReader::parseClauses(MibValue &entry, Token &item) {
  // Clauses: a keyword followed by one item or one brace list.
  bool seenSyntax = false;
  for (;;) {
    next(item);
    if (item.kind == TokenKind::Assignment) break;
    if (item.kind != TokenKind::Identifier && item.kind != TokenKind::Type)
      raiseError(ParseMessage::IdentifierOrTypeExpected);
    const QString keyword = item.text;
    if (keyword == u"SYNTAX") {
      parseSyntaxClause(entry, seenSyntax);
    } else if (keyword == u"AUGMENTS") {
      next(item);
      if (!item.isChar(u'{')) raiseError(ParseMessage::LeftBraceExpected);
      entry.m_augments = readJoinedTokens(item);
    } else if (keyword == u"INDEX") {
      next(item);
      if (!item.isChar(u'{')) raiseError(ParseMessage::LeftBraceExpected);
      entry.m_clauses.append({keyword, parseBraceClause(item, LexerMode::InIndex)});
    } else {
      next(item);
      if (!item.isChar(u'{'))
        entry.m_clauses.append({keyword, flattenText(item.text)});
      else if (keyword ==
               u"DEFVAL")  // nothing reads its number, so a string too long for one is kept as text
        entry.m_clauses.append({keyword, parseBraceClause(item, LexerMode::NumbersUnused)});
      else
        entry.m_clauses.append({keyword, readJoinedTokens(item)});
    }
    if (item.kind == TokenKind::Assignment || item.kind == TokenKind::End) break;
  }
}

void MibReader::parseSyntaxClause(MibValue &entry, bool &seenSyntax) {
  // The first SYNTAX clause names the type; every one without an element type sets the flags.
  const std::unique_ptr<AsnType> syntax = parseType(QStringLiteral("none"));
  if (!seenSyntax) {
    entry.m_syntax = syntax->m_type;
    entry.m_syntaxElement = syntax->m_elementType;
    seenSyntax = true;
  }
  if (!syntax->m_elementType.isEmpty()) return;
  entry.m_unsigned = syntax->m_unsigned;
  entry.m_64Bit = syntax->m_64Bit;
  if (entry.m_lookups.isEmpty()) entry.m_lookups = syntax->namedNumbers;
}

QString MibReader::parseBraceClause(Token &item, LexerMode mode) {
  m_lexer.setMode(mode, true);
  const QString joined = readJoinedTokens(item);
  m_lexer.setMode(mode, false);
  return joined;
}

quint32 MibReader::arcNumber(const Token &item) const {
  // Arcs are unsigned 32-bit numbers: a larger one (or a negative one) would be cut to another
  // arc without a word.
  if (item.number < 0 || item.number > qint64(std::numeric_limits<quint32>::max()))
    raiseError(ParseMessage::ArcOutOfRange);
  return quint32(item.number);
}

void MibReader::parseOidValue(MibValue &entry, Token &item) {
  // The value: a bare number, or an object identifier in braces.
  next(item);
  if (item.kind == TokenKind::Number) {
    entry.m_oid.append({QString(), arcNumber(item)});
    return;
  }
  if (!item.isChar(u'{')) raiseError(ParseMessage::LeftBraceOrNumberExpected);
  next(item);
  while (!item.isChar(u'}') && item.kind != TokenKind::End) {
    if (item.kind == TokenKind::Number) {
      entry.m_oid.append({QString(), arcNumber(item)});
      next(item);
    } else if (item.kind == TokenKind::Identifier) {
      entry.m_oid.append({item.text, 0});
      next(item);
      if (item.isChar(u'(')) {
        next(item);
        if (item.kind != TokenKind::Number) raiseError(ParseMessage::NumberExpected);
        entry.m_oid.last().number = arcNumber(item);
        next(item);
        if (!item.isChar(u')')) raiseError(ParseMessage::RightParenExpected);
        next(item);
      }
    } else {
      raiseError(ParseMessage::IdentifierOrNumberExpected);
    }
  }
}

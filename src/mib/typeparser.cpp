// Type assignments and the reading of one type.

#include "mibreader.h"

namespace {

bool isClosing(const Token &item) {
  return item.isChar(u'}') || item.isChar(u',');
}

}  // namespace

void MibReader::parseTypeAssignment(Token item) {
  const QString name = item.text;
  nextToken(item);
  if (item.isReserved(ReservedWord::Macro)) {
    // A macro definition ("OBJECT-TYPE MACRO ::= BEGIN ... END") is passed over whole.
    do {
      nextToken(item);
    } while (!item.isReserved(ReservedWord::End) && item.kind != TokenKind::End);
    return;
  }
  if (item.kind != TokenKind::Assignment) raiseError(ParseMessage::AssignmentExpected);
  std::unique_ptr<AsnType> type = parseType(name);
  const QString stored = type->m_name;
  m_types.add(stored, std::move(type));
  if (m_verbose >= 2) status(u"Type: " + name);
}

std::unique_ptr<AsnType> MibReader::parseType(const QString &name) {
  return parseType(name, 1);
}

std::unique_ptr<AsnType> MibReader::parseType(const QString &name, int depth) {
  if (depth > kMaxTypeDepth) raiseError(ParseMessage::TypeNestedTooDeeply, QString::number(kMaxTypeDepth));
  auto type = std::make_unique<AsnType>();
  type->m_name = name;
  Token item;
  nextToken(item);

  auto expectReserved = [&](ReservedWord kind, ParseMessage error) {
    nextToken(item);
    if (!item.isReserved(kind)) raiseError(error);
  };

  if (item.kind == TokenKind::ReservedWord) {
    switch (item.reserved) {
      case ReservedWord::Boolean:
        type->m_type = QStringLiteral("@bool");
        break;
      case ReservedWord::Integer: {
        const QString word = item.text.toLower();
        if (word == u"unsigned32" || word == u"timeticks") {
          type->m_type = QStringLiteral("@integer");
          type->m_unsigned = true;
        } else if (word == u"gauge" || word == u"gauge32") {
          type->m_type = QStringLiteral("@gauge");
          type->m_unsigned = true;
        } else if (word == u"counter" || word == u"counter32") {
          type->m_type = QStringLiteral("@counter");
          type->m_unsigned = true;
        } else if (word == u"counter64") {
          type->m_type = QStringLiteral("@counter");
          type->m_unsigned = true;
          type->m_64Bit = true;
        } else {
          type->m_type = QStringLiteral("@integer");
        }
        break;
      }
      case ReservedWord::Enumerated:
        type->m_type = QStringLiteral("@enum");
        raiseError(ParseMessage::EnumeratedNotSupported);
      case ReservedWord::Real:
        type->m_type = QStringLiteral("@real");
        raiseError(ParseMessage::RealNotSupported);
      case ReservedWord::Bit:
        expectReserved(ReservedWord::String, ParseMessage::StringExpected);
        type->m_type = QStringLiteral("@bstring");
        break;
      case ReservedWord::Octet:
        expectReserved(ReservedWord::String, ParseMessage::StringExpected);
        type->m_type = QStringLiteral("@string");
        break;
      case ReservedWord::Null:
        type->m_type = QStringLiteral("@null");
        break;
      case ReservedWord::Sequence:
        type->m_type = QStringLiteral("@sequence");
        nextToken(item);
        if (item.isReserved(ReservedWord::Of)) {
          type->m_elementType = parseType(QStringLiteral("none"), depth + 1)->m_type;
        } else if (item.isChar(u'{')) {
          // The lexer has set m_atDefinitionStart on this brace, so the first member reads as an
          // identifier like every later one.
          m_inSequence = true;
          for (;;) {
            nextToken(item);
            if (item.isChar(u'}')) break;
            if (item.kind != TokenKind::Identifier) raiseError(ParseMessage::IdentifierExpected);
            const QString member = item.text;
            const std::unique_ptr<AsnType> memberType = parseType(QStringLiteral("none"), depth + 1);
            QString s = memberType->m_type;
            if (!memberType->m_elementType.isEmpty()) s += u'|' + memberType->m_elementType;
            type->members.append(member + u'=' + s);
            nextToken(item);
            if (!isClosing(item)) raiseError(ParseMessage::RightBraceOrCommaExpected);
            m_atDefinitionStart = true;
            if (item.isChar(u'}') || item.kind == TokenKind::End) break;
          }
          m_inSequence = false;
        }
        break;
      case ReservedWord::Set:
        type->m_type = QStringLiteral("@set");
        raiseError(ParseMessage::SetNotSupported);
      case ReservedWord::Choice:
        type->m_type = QStringLiteral("@choice");
        nextToken(item);
        if (!item.isChar(u'{')) raiseError(ParseMessage::LeftBraceExpected);
        for (;;) {
          nextToken(item);
          if (item.kind != TokenKind::Identifier && item.kind != TokenKind::ReservedWord)
            raiseError(ParseMessage::IdentifierExpected);
          const QString member = item.text;
          type->members.append(member + u'=' + parseType(QStringLiteral("none"), depth + 1)->m_type);
          nextToken(item);
          if (!isClosing(item)) raiseError(ParseMessage::RightBraceOrCommaExpected);
          if (item.isChar(u'}') || item.kind == TokenKind::End) break;
        }
        break;
      case ReservedWord::Object:
        expectReserved(ReservedWord::Identifier, ParseMessage::IdentifierKeywordExpected);
        type->m_type = QStringLiteral("@objectid");
        break;
      case ReservedWord::RelativeOid:
        type->m_type = QStringLiteral("@relativeid");
        raiseError(ParseMessage::RelativeOidNotSupported);
      case ReservedWord::Embedded:
        expectReserved(ReservedWord::Pdv, ParseMessage::PdvExpected);
        type->m_type = QStringLiteral("@pdv");
        raiseError(ParseMessage::EmbeddedPdvNotSupported);
      case ReservedWord::External:
        type->m_type = QStringLiteral("@external");
        raiseError(ParseMessage::ExternalNotSupported);
      default:
        break;  // IA5String and the like: no type text
    }
  } else if (item.kind == TokenKind::Type) {
    if (item.text == u"MODULE-COMPLIANCE" || item.text == u"AGENT-CAPABILITIES") {
      // Nothing here is kept, a VARIATION's DEFVAL included.
      m_numbersUnused = true;
      do {
        nextToken(item);
      } while (item.kind != TokenKind::Assignment && item.kind != TokenKind::End);
      m_numbersUnused = false;
      type->m_type = QStringLiteral("@ignore");
    } else if (item.text == u"TEXTUAL-CONVENTION") {
      parseTextualConvention(*type, item);
    } else {
      type->m_type = item.text;
    }
  }
  parseTypeTrailer(*type, item);
  return type;
}

void MibReader::parseTextualConvention(AsnType &type, Token &item) {
  type.m_type = QStringLiteral("@integer");
  // Clauses before SYNTAX are a keyword and one value each, so only keywords are compared.
  nextToken(item);
  while (item.text != u"SYNTAX" && item.kind != TokenKind::End) {
    nextToken(item);
    nextToken(item);
  }
  nextToken(item);
  if (item.isReserved(ReservedWord::Octet)) {
    nextToken(item);
    if (item.kind == TokenKind::ReservedWord && item.reserved != ReservedWord::String) raiseError(ParseMessage::StringExpected);
    type.m_type = QStringLiteral("@string");
  }
}

void MibReader::parseTypeTrailer(AsnType &type, Token &item) {
  const int remembered = m_pos;
  nextToken(item);
  if (item.isChar(u'(')) {
    // A size or range constraint: nothing of it is kept.
    int depth = 1;
    do {
      nextToken(item);
      if (item.isChar(u'('))
        ++depth;
      else if (item.isChar(u')'))
        --depth;
    } while (depth > 0 && item.kind != TokenKind::End);
  } else if (item.isChar(u'{')) {
    // Named numbers: a number and ")" leave `text` alone, so at ")" it still holds the label.
    int depth = 1;
    do {
      nextToken(item);
      if (item.isChar(u'{'))
        ++depth;
      else if (item.isChar(u'}'))
        --depth;
      else if (item.isChar(u')'))
        type.namedNumbers.append(item.text + u'(' + QString::number(item.number) + u')');
    } while (depth > 0 && item.kind != TokenKind::End);
  } else {
    m_pos = remembered;
  }
}

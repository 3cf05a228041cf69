// Type assignments and the reading of one type.

#include "mibreader.h"

namespace {

// The two items allowed after a SEQUENCE or CHOICE member: "}" closes the list and "," announces
// another member.
bool isClosing(const Token &item) {
  return item.isChar(u'}') || item.isChar(u',');
}

}  // namespace

// `item` arrives holding the type name. Either a macro definition, passed over up to its END, or
// "::=" and one type follows. The type is stored under m_name, which parseType sets to `name`.
void MibReader::parseTypeAssignment(Token item) {
  const QString name = item.text;
  next(item);
  if (item.isReserved(ReservedWord::Macro)) {
    // A macro definition ("OBJECT-TYPE MACRO ::= BEGIN ... END") is passed over whole.
    do {
      next(item);
    } while (!item.isReserved(ReservedWord::End) && item.kind != TokenKind::End);
    return;
  }
  if (item.kind != TokenKind::Assignment) raiseError(ParseMessage::AssignmentExpected);
  std::unique_ptr<AsnType> type = parseType(name);
  // Copied before the move, since `type` no longer holds the object once it is in m_types.
  const QString stored = type->m_name;
  m_types.add(stored, std::move(type));
  if (m_verbose >= 2) status(u"Type: " + name);
}

// Reads the next item as a reserved word (a built-in type) or a type reference. Any other item is
// passed over, leaving the type with its defaults. parseTypeTrailer then reads an optional
// constraint or named-number list. Member and element types recurse with depth + 1, and passing
// kMaxTypeDepth raises TypeNestedTooDeeply with the limit as its argument.
std::unique_ptr<AsnType> MibReader::parseType(const QString &name, int depth) {
  if (depth > kMaxTypeDepth) raiseError(ParseMessage::TypeNestedTooDeeply, QString::number(kMaxTypeDepth));
  auto type = std::make_unique<AsnType>();
  type->m_name = name;
  // Each call reads into its own record, so the caller's item is left as it was before this type.
  Token item;
  next(item);
  if (item.kind == TokenKind::ReservedWord)
    parseBuiltinType(*type, item, depth);
  else if (item.kind == TokenKind::Type)
    parseNamedType(*type, item);
  parseTypeTrailer(*type, item);
  return type;
}

// Sets the built-in kind from the reserved word in `item`. Two-word types read their second word
// through expectReserved, which raises the given message when that word differs.
void MibReader::parseBuiltinType(AsnType &type, Token &item, int depth) {
  auto expectReserved = [&](ReservedWord kind, ParseMessage error) {
    next(item);
    if (!item.isReserved(kind)) raiseError(error);
  };
  switch (item.reserved) {
    case ReservedWord::Boolean:
      type.m_type.builtin = BuiltinType::Boolean;
      break;
    // Nine words share ReservedWord::Integer, so their text decides the kind.
    case ReservedWord::Integer:
      parseIntegerWord(type, item);
      break;
    case ReservedWord::Bit:
      expectReserved(ReservedWord::String, ParseMessage::StringExpected);
      type.m_type.builtin = BuiltinType::BitString;
      break;
    case ReservedWord::Octet:
      expectReserved(ReservedWord::String, ParseMessage::StringExpected);
      type.m_type.builtin = BuiltinType::OctetString;
      break;
    case ReservedWord::Null:
      type.m_type.builtin = BuiltinType::Null;
      break;
    case ReservedWord::Sequence:
      parseSequence(type, item, depth);
      break;
    case ReservedWord::Choice:
      parseChoice(type, item, depth);
      break;
    case ReservedWord::Object:
      expectReserved(ReservedWord::Identifier, ParseMessage::IdentifierKeywordExpected);
      type.m_type.builtin = BuiltinType::ObjectIdentifier;
      break;
    case ReservedWord::Enumerated:
      raiseError(ParseMessage::EnumeratedNotSupported);
    case ReservedWord::Real:
      raiseError(ParseMessage::RealNotSupported);
    case ReservedWord::Set:
      raiseError(ParseMessage::SetNotSupported);
    case ReservedWord::RelativeOid:
      raiseError(ParseMessage::RelativeOidNotSupported);
    // PDV is checked first, so "EMBEDDED" followed by another word reports PdvExpected rather than
    // EmbeddedPdvNotSupported.
    case ReservedWord::Embedded:
      expectReserved(ReservedWord::Pdv, ParseMessage::PdvExpected);
      raiseError(ParseMessage::EmbeddedPdvNotSupported);
    case ReservedWord::External:
      raiseError(ParseMessage::ExternalNotSupported);
    default:
      break;  // IA5String and the like: not described
  }
}

// Tells the Integer words apart by their lower-cased text. "Counter64" gives Counter, unsigned and
// 64-bit; "TimeTicks" gives Integer, unsigned; "INTEGER" or any unlisted word stays Integer with
// no flag set here.
void MibReader::parseIntegerWord(AsnType &type, const Token &item) {
  const QString word = item.text.toLower();
  type.m_type.builtin = BuiltinType::Integer;
  if (word == u"unsigned32" || word == u"timeticks") {
    type.m_unsigned = true;
  } else if (word == u"gauge" || word == u"gauge32") {
    type.m_type.builtin = BuiltinType::Gauge;
    type.m_unsigned = true;
  } else if (word == u"counter" || word == u"counter32" || word == u"counter64") {
    type.m_type.builtin = BuiltinType::Counter;
    type.m_unsigned = true;
    type.m_64Bit = word == u"counter64";
  }
}

// After SEQUENCE, "OF" reads an element type, and "{" starts a member list. Any other item leaves
// a Sequence without members, and that item is consumed.
void MibReader::parseSequence(AsnType &type, Token &item, int depth) {
  type.m_type.builtin = BuiltinType::Sequence;
  next(item);
  if (item.isReserved(ReservedWord::Of)) {
    // Only the element type's reference is kept; the temporary AsnType is dropped at once.
    type.m_elementType = parseType(QStringLiteral("none"), depth + 1)->m_type;
    return;
  }
  if (!item.isChar(u'{')) return;
  // The lexer has set DefinitionStart on this brace, so the first member reads as an identifier
  // like every later one.
  m_lexer.setMode(LexerMode::InSequence, true);
  // Each pass reads one member: its identifier, its type through parseType, then "," or "}". An
  // empty "{ }" ends on the first pass with no members.
  for (;;) {
    next(item);
    if (item.isChar(u'}')) break;
    if (item.kind != TokenKind::Identifier) raiseError(ParseMessage::IdentifierExpected);
    const QString member = item.text;
    const std::unique_ptr<AsnType> memberType = parseType(QStringLiteral("none"), depth + 1);
    type.members.append({member, memberType->m_type, memberType->m_elementType});
    next(item);
    if (!isClosing(item)) raiseError(ParseMessage::RightBraceOrCommaExpected);
    // Re-armed after each separator, as the lexer arms it on the opening brace, so the next
    // member's word again reads as an identifier.
    m_lexer.setMode(LexerMode::DefinitionStart, true);
    if (item.isChar(u'}') || item.kind == TokenKind::End) break;
  }
  // Cleared on each normal way out: the closing brace, an empty list or the end of the text.
  m_lexer.setMode(LexerMode::InSequence, false);
}

// A CHOICE member list, read without lexer modes, so a member name may also arrive as a reserved
// word. Unlike SEQUENCE, an empty "{ }" raises IdentifierExpected, and a member's element type is
// not kept (TypeRef()).
void MibReader::parseChoice(AsnType &type, Token &item, int depth) {
  type.m_type.builtin = BuiltinType::Choice;
  next(item);
  if (!item.isChar(u'{')) raiseError(ParseMessage::LeftBraceExpected);
  for (;;) {
    next(item);
    if (item.kind != TokenKind::Identifier && item.kind != TokenKind::ReservedWord)
      raiseError(ParseMessage::IdentifierExpected);
    const QString member = item.text;
    type.members.append({member, parseType(QStringLiteral("none"), depth + 1)->m_type, TypeRef()});
    next(item);
    if (!isClosing(item)) raiseError(ParseMessage::RightBraceOrCommaExpected);
    if (item.isChar(u'}') || item.kind == TokenKind::End) break;
  }
}

// A type reference word. MODULE-COMPLIANCE and AGENT-CAPABILITIES are read up to the next "::="
// and marked Ignored. After that, parseTypeTrailer meets the "{" of the value and reads it as a
// named-number list, so the whole assignment is consumed. TEXTUAL-CONVENTION has its own reader,
// and any other word becomes the type's name.
void MibReader::parseNamedType(AsnType &type, Token &item) {
  if (item.text == u"MODULE-COMPLIANCE" || item.text == u"AGENT-CAPABILITIES") {
    // Nothing here is kept, a VARIATION's DEFVAL included.
    m_lexer.setMode(LexerMode::NumbersUnused, true);
    do {
      next(item);
    } while (item.kind != TokenKind::Assignment && item.kind != TokenKind::End);
    m_lexer.setMode(LexerMode::NumbersUnused, false);
    type.m_type.builtin = BuiltinType::Ignored;
  } else if (item.text == u"TEXTUAL-CONVENTION") {
    parseTextualConvention(type, item);
  } else {
    type.m_type.name = item.text;
  }
}

// The type itself stays Integer unless SYNTAX is OCTET STRING; only the SYNTAX's first word or two
// go into the m_convention fields. What follows that word, such as "(SIZE ...)" or "{ up(1) }", is
// left for parseTypeTrailer.
void MibReader::parseTextualConvention(AsnType &type, Token &item) {
  type.m_type.builtin = BuiltinType::Integer;
  // Clauses before SYNTAX are a keyword and one value each, so only keywords are compared.
  next(item);
  // Each pass drops one keyword and its one value, e.g. STATUS then current, or DESCRIPTION then
  // its string. Only the text is compared, so SYNTAX is found whatever kind the lexer gave it.
  while (item.text != u"SYNTAX" && item.kind != TokenKind::End) {
    next(item);
    next(item);
  }
  next(item);
  if (item.isReserved(ReservedWord::Octet)) {
    next(item);
    // After OCTET, a reserved word other than STRING raises; an item that is not reserved is
    // accepted unchecked.
    if (item.kind == TokenKind::ReservedWord && item.reserved != ReservedWord::String)
      raiseError(ParseMessage::StringExpected);
    type.m_type.builtin = BuiltinType::OctetString;
    type.m_conventionSyntax.builtin = BuiltinType::OctetString;
  } else if (item.isReserved(ReservedWord::Integer)) {
    AsnType base;
    parseIntegerWord(base, item);
    type.m_conventionSyntax = base.m_type;
    type.m_conventionUnsigned = base.m_unsigned;
    type.m_convention64Bit = base.m_64Bit;
  } else if (item.isReserved(ReservedWord::Object)) {
    // IDENTIFIER stays for the module body, which passes over it.
    type.m_conventionSyntax.builtin = BuiltinType::ObjectIdentifier;
  } else if (item.kind == TokenKind::Type) {
    type.m_conventionSyntax.name = item.text;
  }
}

// Looks one item past the type. A "(" constraint is skipped through its matching ")", and a "{"
// list fills namedNumbers. Any other item is given back by rewinding the lexer, so the caller
// reads it next.
void MibReader::parseTypeTrailer(AsnType &type, Token &item) {
  // Lexer position before the look-ahead, for the rewind when no trailer follows.
  const int remembered = m_lexer.position();
  next(item);
  if (item.isChar(u'(')) {
    // A size or range constraint: nothing of it is kept.
    int depth = 1;
    do {
      next(item);
      if (item.isChar(u'('))
        ++depth;
      else if (item.isChar(u')'))
        --depth;
    } while (depth > 0 && item.kind != TokenKind::End);
  } else if (item.isChar(u'{')) {
    // Named numbers: a number and ")" leave `text` alone, so at ")" it still holds the label.
    int depth = 1;
    // For "{ up(1), down(2) }", each ")" finds text still "up" or "down" and number 1 or 2, giving
    // the pairs (up, 1) and (down, 2). Nested braces are counted so the list ends at its own "}".
    do {
      next(item);
      if (item.isChar(u'{'))
        ++depth;
      else if (item.isChar(u'}'))
        --depth;
      else if (item.isChar(u')'))
        type.namedNumbers.append({item.text, item.number});
    } while (depth > 0 && item.kind != TokenKind::End);
  } else {
    m_lexer.rewind(remembered);
  }
}

#pragma once

#include <QString>

#include <cstdint>

// What a lexical item is.
enum class TokenKind : std::uint8_t {
  Type,                  // a word read as a type reference
  Identifier,            // a word read as a value identifier
  Number,                // a decimal number, or a non-empty '...'H / '...'B string
  HString,               // an empty quoted string followed by H or B; where no number is kept
                         // (LexerMode::NumbersUnused) also one too long for 64 bits, `text`
                         // then holding it as written ('...'H)
  CString,               // a string in double quotes
  LeftVersionBrackets,   // "[["
  RightVersionBrackets,  // "]]"
  Range,                 // ".."
  Assignment,            // "::="
  Ellipsis,              // "..."
  Character,             // any other single punctuation character
  ReservedWord,          // a reserved word
  End,                   // the end of the text
};

// Reserved-word kinds (ordinal 0 to 80). Nine words, "INTEGER" among them, share
// ReservedWord::Integer.
// clang-format off
enum class ReservedWord : std::uint8_t {
  None, Absent, AbstractSyntax, All, Application, Automatic, Begin, Bit,
  BmpString, Boolean, By, Character, Choice, Class, Component, Components,
  Constrained, Containing, Default, Definitions, Embedded, Encoded, End,
  Enumerated, Except, Explicit, Exports, Extensibility, External, False, From,
  GeneralizedTime, GeneralString, GraphicString, Ia5String, Identifier, Implicit,
  Implied, Imports, Includes, Instance, Integer, Intersection, Iso646String, Max,
  Min, MinusInfinity, Null, NumericString, Object, ObjectDescriptor, Octet, Of,
  Optional, Pattern, Pdv, PlusInfinity, Present, PrintableString, Private, Real,
  RelativeOid, Sequence, Set, Size, String, T61String, Tags, TeletexString,
  True, TypeIdentifier, Union, Unique, Universal, UniversalString, UtcTime,
  Utf8String, VideotexString, VisibleString, With, Macro,
};
// clang-format on

// One lexical item. Lexer::next fills a record the caller owns and sets only the fields
// that belong to the item it reads; the others keep what the previous item left. The parser
// relies on that (an enumeration label is still in `text` when its ")" is read), so a parsing
// operation keeps one record for its whole run.
struct Token {
  TokenKind kind = TokenKind::Type;
  QString text;       // the word, the contents of a string, or the last skipped comment
  qint64 number = 0;  // the value of a number item
  QChar character;    // the character of a single-character item
  ReservedWord reserved = ReservedWord::None;

  bool isChar(char16_t c) const { return kind == TokenKind::Character && character.unicode() == c; }
  bool isReserved(ReservedWord k) const { return kind == TokenKind::ReservedWord && reserved == k; }
};

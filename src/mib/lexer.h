#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>

#include "parsemessages.h"
#include "token.h"

// Where the parser stands, as far as it changes how the lexer reads the next items. The parser
// sets and clears these; the lexer itself clears DefinitionStart after every item except the
// "{" that opens a SEQUENCE body.
enum class LexerMode : std::uint8_t {
  // A definition may start here: a small-letter word before "::=" names a type, a capitalised
  // word before a value macro (OBJECT-TYPE, ...) names a value.
  DefinitionStart = 1,
  // Inside a SEQUENCE body, at a member: a capitalised word names the member.
  InSequence = 2,
  // Inside the braces of an INDEX clause: every capitalised word names an object.
  InIndex = 4,
  // Where the parser keeps no number (the braces of a DEFVAL, a skipped compliance or
  // capabilities statement): a '...'H / '...'B string too long for 64 bits then reads as text
  // (TokenKind::HString) instead of raising UnsupportedHexValue.
  NumbersUnused = 8,
};

// Cuts one MIB text into lexical items, front to back. The lexer owns the text, its file name
// and the position of the next character to read (1-based, in UTF-16 code units); only next()
// and rewind() move the position.
//
// The lexer recases the first letter of a word that it reads as a type or value name against
// its case ("ifEntry ::= SEQUENCE" makes "IfEntry"), in its own copy of the text, so that a
// word read again after a rewind reads the same way. A copy of a lexer reads on independently.
class Lexer {
public:
  // Starts over on `text`, named `fileName` in errors: position 1, no mode set.
  void load(QString text, QString fileName);

  // Reads the next lexical item into `item` (see Token for which fields it sets). Comments and
  // tags are passed over. At the end of the text it yields TokenKind::End, and goes on doing so.
  // Raises ParseError for a character or a number it cannot read.
  void next(Token &item);

  // The position of the next character to read, and a way back to one returned earlier (the
  // parser looks one item ahead).
  int position() const { return m_pos; }
  void rewind(int position) { m_pos = position; }

  void setMode(LexerMode mode, bool on) {
    m_modes = on ? m_modes | std::uint8_t(mode) : m_modes & ~std::uint8_t(mode);
  }
  bool inMode(LexerMode mode) const { return (m_modes & std::uint8_t(mode)) != 0; }

  // The text as read so far (with the lexer's recasing) and its file name.
  const QString &text() const { return m_text; }
  const QString &fileName() const { return m_fileName; }

  // The nth whitespace-delimited word at or after `pos` / ending at or before `pos`; empty when
  // there is none. Neither moves the position.
  QString wordAfter(int pos, int nth) const;
  QString wordBefore(int pos, int nth) const;

  // The kind of a reserved word, ReservedWord::None when `word` is not reserved.
  static ReservedWord reservedWord(QStringView word);

  // Raises ParseError(the message's text, the file name, `position`). Never returns.
  [[noreturn]] void raiseErrorAt(int position, ParseMessage error, const QString &argument = QString()) const;
  // The same at the current position.
  [[noreturn]] void raiseError(ParseMessage error, const QString &argument = QString()) const {
    raiseErrorAt(m_pos, error, argument);
  }

private:
  // Each reader starts at `start`, the item's first character, and returns the position behind
  // what it read; next() moves there.
  int readItem(int start, Token &item, bool &skipped);
  int readPunctuation(int start, Token &item) const;
  int readWord(int start, Token &item);
  int readQuoted(int start, Token &item) const;
  int readNumber(int start, Token &item) const;
  int readString(int start, Token &item) const;
  int skipLineComment(int start, Token &item) const;
  int skipBlockComment(int start, Token &item) const;
  int skipTag(int start, Token &item) const;
  int skipBlanks(int pos) const;

  // wordAfter as a view into the text; the last word is cut after `limit` + 1 characters.
  QStringView wordAfterView(int pos, int nth, qsizetype limit) const;
  QStringView wordBeforeView(int pos, int nth) const;
  // The last character of wordBefore(pos, 1), without reading the whole word; 0 when none.
  char16_t lastCharBefore(int pos) const;
  // Whether wordAfter(pos, 1), less one final "}", reads as a signed 32-bit whole number.
  bool isInt32At(int pos) const;
  // Longer than any word the lexer compares a look-ahead with.
  static constexpr qsizetype kPreviewLimit = 32;

  QString m_text;
  QString m_fileName;
  int m_pos = 1;
  std::uint8_t m_modes = 0;
};

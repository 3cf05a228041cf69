/*
 * Tests the MIB lexer. Each test loads text into a Lexer, sets its modes, pulls tokens with next
 * until End, and compares a short rendering of each token with the expected text. One table covers
 * comments, tags, hex and bit strings, numbers, punctuation, braces, strings and first-letter
 * case, which depends on the DefinitionStart, InSequence, InIndex and NumbersUnused modes. A
 * second table checks that bad input throws ParseError at a line and column found with
 * mibtext::locate. Other tests check the fields a token keeps, case changes written into the
 * source, looking at nearby words, and the reserved-word lookup.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "rowname.h"
#include "testsupport.h"

namespace {

// Reduces a token to a kind prefix plus its payload, so a whole stream compares as one string:
// identifier foo gives "I:foo" and the number 15 gives "N:15". An HString with empty text renders
// as a bare "H", as for ''H and ''b in the cases. Kinds without a branch render "?", so they show
// up as a mismatch.
QString render(const Token &item) {
  switch (item.kind) {
    case TokenKind::Type:
      return u"T:" + item.text;
    case TokenKind::Identifier:
      return u"I:" + item.text;
    case TokenKind::ReservedWord:
      return u"R:" + item.text;
    case TokenKind::Number:
      return u"N:" + QString::number(item.number);
    case TokenKind::HString:
      return item.text.isEmpty() ? QStringLiteral("H") : u"H:" + item.text;
    case TokenKind::CString:
      return u"S:" + item.text;
    case TokenKind::Character:
      return u"C:" + QString(item.character);
    case TokenKind::Assignment:
      return QStringLiteral("::=");
    case TokenKind::Range:
      return QStringLiteral("..");
    case TokenKind::Ellipsis:
      return QStringLiteral("...");
    case TokenKind::LeftVersionBrackets:
      return QStringLiteral("[[");
    case TokenKind::RightVersionBrackets:
      return QStringLiteral("]]");
    case TokenKind::End:
      return QStringLiteral("END");
    default:
      return QStringLiteral("?");
  }
}

// Bit values, so one case can switch on several lexer modes at once. Each bit feeds exactly one
// setMode call in ReadsItems.
enum Flags { kNone = 0, kNewDef = 1, kInSequence = 2, kIndex = 4, kNumbersUnused = 8 };

// One row of the token table. The name is also turned into the generated test name by rowName.
struct LexCase {
  const char *name;
  const char16_t *input;
  const char16_t *expected;  // rendered items separated by blanks, ending with END
  int flags = kNone;
};

// GoogleTest calls this to print a parameter, so a failing case is shown by its name instead of by
// the bytes of the struct.
void PrintTo(const LexCase &c, std::ostream *os) {
  *os << c.name;
}

class LexerTest : public testing::TestWithParam<LexCase> {};

TEST_P(LexerTest, ReadsItems) {
  const LexCase &c = GetParam();
  Lexer lexer;
  load(lexer, QString::fromUtf16(c.input));
  // Every mode is set explicitly, on or off, before the first next call, so a case runs with
  // exactly the modes its flags name.
  lexer.setMode(LexerMode::DefinitionStart, c.flags & kNewDef);
  lexer.setMode(LexerMode::InSequence, c.flags & kInSequence);
  lexer.setMode(LexerMode::InIndex, c.flags & kIndex);
  lexer.setMode(LexerMode::NumbersUnused, c.flags & kNumbersUnused);
  QStringList items;
  Token item;
  // The limit of 100 reads stops the loop if End never comes. The End token is rendered too, which
  // is why every expected string finishes with "END".
  for (int i = 0; i < 100 && item.kind != TokenKind::End; ++i) {
    lexer.next(item);
    items.append(render(item));
  }
  EXPECT_EQ(items.join(u' '), QString::fromUtf16(c.expected)) << c.name;
  // One more read after End must give End again, so reading past the end stays harmless.
  lexer.next(item);
  EXPECT_EQ(item.kind, TokenKind::End) << c.name << ": the end repeats";
}

// Expected strings join rendered tokens with single blanks. Worked rows: "a.b" gives I:a twice,
// because the dot leaves the previous token unchanged. Numbers that overflow render as
// 9223372036854775807. With NumbersUnused, hex or bit strings too long for a number become HString
// text written with their quotes and suffix, while leading zeros still allow N:15. A capital word
// before a number is an identifier only when that number fits in 32 bits (Foo 0000…42 gives I:Foo,
// Foo 4294967296 gives T:Foo).
INSTANTIATE_TEST_SUITE_P(
    Items, LexerTest,
    testing::Values(
        LexCase{"line comment runs to the end of its line", u"-- one -- two\nBEGIN", u"R:BEGIN END"},
        LexCase{"line of dashes", u"----------\nfoo", u"I:foo END"},
        LexCase{"dashes inside a word", u"foo--comment", u"I:foo--comment END"},
        LexCase{"comment after a word", u"foo -- comment", u"I:foo END"},
        LexCase{"block comment, then one left open", u"/* a\n b */ x /* open", u"I:x END"},
        LexCase{"tag before IMPLICIT", u"[APPLICATION 4] IMPLICIT OCTET STRING", u"R:OCTET R:STRING END"},
        LexCase{"tag without IMPLICIT swallows the rest", u"[1] foo bar", u"END"},
        LexCase{"hex and bit strings", u"'0F'H x '1010'B ''H y 'FFFFFFFFFFFFFFFF'h ''b",
                u"N:15 I:x N:10 H I:y N:-1 H END"},
        LexCase{"strings too long for a number are text where no number is kept",
                u"'1FFFFFFFFFFFFFFFF'H '0000000000000000000000000000000F'h 'FFFFFFFFFFFFFFFF'H ''H "
                u"'11111111111111111111111111111111111111111111111111111111111111111'B",
                u"H:'1FFFFFFFFFFFFFFFF'H N:15 N:-1 H "
                u"H:'11111111111111111111111111111111111111111111111111111111111111111'B END",
                kNumbersUnused},
        LexCase{"numbers", u"4294967295 -5 0", u"N:4294967295 N:-5 N:0 END"},
        LexCase{"19 characters or more saturate", u"18446744073709551615 -123456789012345678",
                u"N:9223372036854775807 N:9223372036854775807 END"},
        LexCase{"range", u"0..255", u"N:0 .. N:255 END"},
        LexCase{"punctuation", u"::= ... [[ ]] ; | ! < > @ ^ = ]",
                u"::= ... [[ ]] C:; C:| C:! C:< C:> C:@ C:^ C:= C:] END"},
        LexCase{"lone dot repeats the previous item", u"a.b", u"I:a I:a I:b END"},
        LexCase{"lone colon repeats the previous item", u"x : 5", u"I:x I:x N:5 END"},
        LexCase{"enumeration", u"{ up(1), down(2) }", u"C:{ I:up C:( N:1 C:) C:, I:down C:( N:2 C:) C:} END"},
        LexCase{"doubled braces fold", u"{ { a } }", u"C:{ I:a C:} END"},
        LexCase{"glued doubled braces fold", u"{{ a }}", u"C:{ I:a C:} END"},
        LexCase{"braces after a closing parenthesis stay apart", u"b(2) } }", u"I:b C:( N:2 C:) C:} C:} END"},
        LexCase{"strings keep line breaks", u"\"ab\ncd\" x", u"S:ab\r\ncd I:x END"},
        LexCase{"two quotes end a string and start another", u"\"a\"\"b\"", u"S:a S:b END"},
        LexCase{"unclosed string", u"\"abc", u"S:abc\r\n END"},
        LexCase{"Counter32 defined by a base module", u"Counter32 ::= [APPLICATION 1] IMPLICIT INTEGER",
                u"T:Counter32 ::= R:INTEGER END"},
        LexCase{"Counter32 before a module body stays reserved", u"Counter32 ::= BEGIN",
                u"R:Counter32 ::= R:BEGIN END"},
        LexCase{"INTEGER words in any case", u"counter GAUGE32 integer Sequence begin",
                u"R:counter R:GAUGE32 R:integer T:Sequence I:begin END"},
        LexCase{"macro names and BITS are plain words", u"OBJECT-TYPE BITS MACRO",
                u"T:OBJECT-TYPE T:BITS R:MACRO END"},
        LexCase{"small module name becomes a type", u"rfc1213-mib DEFINITIONS ::= BEGIN",
                u"T:Rfc1213-mib R:DEFINITIONS ::= R:BEGIN END"},
        LexCase{"small type name at a definition", u"foo ::= x", u"T:Foo ::= I:x END", kNewDef},
        LexCase{"small name elsewhere stays a value", u"foo ::= x", u"I:foo ::= I:x END"},
        LexCase{"capital object name at a definition", u"IfEntry OBJECT-TYPE", u"I:ifEntry T:OBJECT-TYPE END",
                kNewDef},
        LexCase{"capital words inside INDEX", u"IfIndex, Foo", u"I:ifIndex C:, I:foo END", kIndex},
        LexCase{"member after SEQUENCE {", u"SEQUENCE { A INTEGER }", u"R:SEQUENCE C:{ I:a R:INTEGER C:} END",
                kInSequence},
        LexCase{"brace without SEQUENCE starts no definition", u"{ A INTEGER }", u"C:{ T:A R:INTEGER C:} END",
                kInSequence},
        LexCase{"parent name before a number", u"{ Enterprises 9 }", u"C:{ I:Enterprises N:9 C:} END"},
        LexCase{"parent name glued to the brace", u"{ Enterprises 9}", u"C:{ I:Enterprises N:9 C:} END"},
        LexCase{"capital word before a word", u"Enterprises foo", u"T:Enterprises I:foo END"},
        LexCase{"number must fit 32 bits", u"Foo 4294967296", u"T:Foo N:4294967296 END"},
        LexCase{"long zero-padded number still fits", u"Foo 0000000000000000000000000000000000000000042}",
                u"I:Foo N:9223372036854775807 C:} END"},
        LexCase{"long number out of range", u"Foo -0000000000000000000000000000000000000002147483649",
                u"T:Foo N:9223372036854775807 END"}),
    [](const testing::TestParamInfo<LexCase> &info) { return rowName(info.param.name); });

struct LexErrorCase {
  const char16_t *input;
  const char *expected;  // "LINE:COL: message"
};

class LexerErrorTest : public testing::TestWithParam<LexErrorCase> {};

// The loop stops at the first ParseError. If nothing throws, result stays "no error", which every
// expected string here would reject.
TEST_P(LexerErrorTest, RaisesAtPosition) {
  const LexErrorCase &c = GetParam();
  Lexer lexer;
  load(lexer, QString::fromUtf16(c.input));
  std::string result = "no error";
  try {
    Token item;
    for (int i = 0; i < 100 && item.kind != TokenKind::End; ++i) lexer.next(item);
  } catch (const ParseError &e) {
    // Positions map to 1-based line and column. For "a & b" the error is at 1:3, where the &
    // stands. For "5-" it is 1:3, one past the last character. For "'1G'H" it is 1:5, the suffix
    // letter after the closing quote.
    const mibtext::Location loc = mibtext::locate(lexer.text(), e.position());
    result = std::to_string(loc.line) + ":" + std::to_string(loc.column) + ": " + e.message().toStdString();
  }
  EXPECT_EQ(result, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, LexerErrorTest,
    testing::Values(LexErrorCase{u"a & b", "1:3: Unexpected character \"&\"."},
                    LexErrorCase{u"x\n  #", "2:3: Unexpected character \"#\"."},
                    LexErrorCase{u"caf\u00E9", "1:4: Unexpected character \"\u00E9\"."},
                    LexErrorCase{u"a / b", "1:3: Unexpected character \"/\"."},
                    LexErrorCase{u"-a", "1:2: Unsupported number format (Value=-)."},
                    LexErrorCase{u"x 1-2 y", "1:6: Unsupported number format (Value=1-2)."},
                    LexErrorCase{u"5-", "1:3: Unsupported number format (Value=5-)."},
                    LexErrorCase{u"'1G'H", "1:5: Unsupported Hex or binary number format (Value=1G)."},
                    LexErrorCase{u"'102'B", "1:6: Unsupported Hex or binary number format (Value=102)."},
                    LexErrorCase{u"'1FFFFFFFFFFFFFFFF'H",
                                 "1:20: Unsupported Hex or binary number format (Value=1FFFFFFFFFFFFFFFF)."},
                    LexErrorCase{u"'0F'X", "1:5: Unsupported Hex or binary number format."},
                    LexErrorCase{u"'0F' H", "1:5: Unsupported Hex or binary number format."}),
    [](const testing::TestParamInfo<LexErrorCase> &info) {
      // Static, so one RowNames object serves every row of this suite. Unlike the other suites,
      // names come from the expected message, and the last two rows share the same message.
      static RowNames names;
      return names(info.param.expected);
    });

// After "up", the tokens for "(", "1", ")" and "," carry no text of their own but still report
// "up" in text, so the label is still there once its number has been read.
TEST(Lexer, NumberAndParenthesisLeaveTheLabelInText) {
  Lexer lexer;
  load(lexer, QStringLiteral("up(1),"));
  Token item;
  for (const char16_t *expected : {u"I:up", u"C:(", u"N:1", u"C:)", u"C:,"}) {
    lexer.next(item);
    EXPECT_EQ(render(item), QString::fromUtf16(expected));
    EXPECT_EQ(item.text, u"up");
  }
}

// The second next skips the comment and reads 5. The token's text then holds the skipped comment,
// and character still holds the '(' from the previous read.
TEST(Lexer, SkippedCommentLeavesItsTextAndNothingElse) {
  Lexer lexer;
  load(lexer, QStringLiteral("( -- note\n5"));
  Token item;
  lexer.next(item);
  lexer.next(item);
  EXPECT_EQ(item.kind, TokenKind::Number);
  EXPECT_EQ(item.character, u'(');
  EXPECT_EQ(item.text, u"-- note");
}

// The lexer writes its first-letter changes into its own text: the module name gains a capital,
// and the object name at a definition loses one.
TEST(Lexer, FirstLetterChangesAreWrittenIntoTheSource) {
  Lexer lexer;
  load(lexer, QStringLiteral("rfc1213-mib DEFINITIONS ::= BEGIN\nIfEntry OBJECT-TYPE"));
  Token item;
  lexer.next(item);
  EXPECT_TRUE(lexer.text().startsWith(u"Rfc1213-mib "));
  // These three reads take DEFINITIONS, ::= and BEGIN, leaving the lexer at the start of the next
  // line.
  for (int i = 0; i < 3; ++i) lexer.next(item);
  // Set by hand just before IfEntry, so that word is read as a definition start and lower-cased.
  lexer.setMode(LexerMode::DefinitionStart, true);
  lexer.next(item);
  EXPECT_EQ(render(item), u"I:ifEntry");
  // The loaded text ends with CR LF even though the input had no final line break.
  EXPECT_TRUE(lexer.text().endsWith(u"ifEntry OBJECT-TYPE\r\n"));
  // Positions here are 1-based: indexOf plus one is the first letter, and wordAfter from there
  // with count 1 returns the whole rewritten word.
  EXPECT_EQ(lexer.wordAfter(lexer.text().indexOf(u"ifEntry") + 1, 1), u"ifEntry");
}

// A Counter32 read as a type name keeps reserved set to Integer, so its base kind still travels
// with the token.
TEST(Lexer, Counter32TypeKeepsItsReservedKind) {
  Lexer lexer;
  load(lexer, QStringLiteral("Counter32 ::= [APPLICATION 1]"));
  Token item;
  lexer.next(item);
  EXPECT_EQ(item.kind, TokenKind::Type);
  EXPECT_EQ(item.reserved, ReservedWord::Integer);
}

// Words are split on blanks and line breaks, and "--" counts as a word of its own. A position past
// the end gives an empty string. wordBefore from just before the brace gives "bar(1)" as word 1
// and crosses the line break back to "note" as word 2.
TEST(Lexer, LookAheadAndLookBehind) {
  Lexer lexer;
  load(lexer, QStringLiteral("foo -- note\n  bar(1) }"));
  EXPECT_EQ(lexer.wordAfter(4, 1), u"--");
  EXPECT_EQ(lexer.wordAfter(4, 2), u"note");
  EXPECT_EQ(lexer.wordAfter(100, 1), u"");
  const int brace = int(lexer.text().indexOf(u'}')) + 1;
  EXPECT_EQ(lexer.wordBefore(brace - 1, 1), u"bar(1)");
  EXPECT_EQ(lexer.wordBefore(brace - 1, 2), u"note");
  EXPECT_EQ(lexer.wordBefore(3, 1), u"foo");
}

// Most names must match exactly (utf8string and Counter32x give None), but integer-like names such
// as unsigned32 and TIMETICKS match in any case and all map to Integer. Macro names such as
// OBJECT-TYPE are not reserved, and the empty name gives None.
TEST(Lexer, ReservedKindLookup) {
  EXPECT_EQ(Lexer::reservedWord(u"ABSTRACT-SYNTAX"), ReservedWord::AbstractSyntax);
  EXPECT_EQ(Lexer::reservedWord(u"MACRO"), ReservedWord::Macro);
  EXPECT_EQ(Lexer::reservedWord(u"UTF8String"), ReservedWord::Utf8String);
  EXPECT_EQ(Lexer::reservedWord(u"unsigned32"), ReservedWord::Integer);
  EXPECT_EQ(Lexer::reservedWord(u"TIMETICKS"), ReservedWord::Integer);
  EXPECT_EQ(Lexer::reservedWord(u"utf8string"), ReservedWord::None);
  EXPECT_EQ(Lexer::reservedWord(u"OBJECT-TYPE"), ReservedWord::None);
  EXPECT_EQ(Lexer::reservedWord(u"Counter32x"), ReservedWord::None);
  EXPECT_EQ(Lexer::reservedWord(u""), ReservedWord::None);
}

}  // namespace

/*
 * Tests the MIB reader's error reporting. A table of module texts is run as a parameterized suite,
 * each row paired with the "LINE:COL: message" string, or "ok", that parseResult must return.
 * RowNames builds each row's test name from that expected string. Further tests check the fields
 * of a ParseError caught from MibReader::parse and check that every ParseMessage value has text.
 * They also check that deep nesting, unclosed lists and long runs of glued items end in an error
 * or in "ok" within a time bound.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "rowname.h"
#include "testsupport.h"

namespace {

constexpr char16_t kHeader[] = u"M DEFINITIONS ::= BEGIN\n";  // line 1 of the fixtures below

struct ErrorCase {
  const char16_t *text;  // the whole file; a leading "+" stands for kHeader
  const char *expected;  // "LINE:COL: message", the position just after the offending item
};

// Lets gtest print a failing row as its module text, with the "+" still unexpanded, instead of raw
// bytes.
void PrintTo(const ErrorCase &c, std::ostream *os) {
  *os << QString::fromUtf16(c.text).toStdString();
}

class ParseErrorTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(ParseErrorTest, ReportsMessageAtPosition) {
  QString text = QString::fromUtf16(GetParam().text);
  if (text.startsWith(u'+')) text = QString::fromUtf16(kHeader) + text.mid(1);
  EXPECT_EQ(parseResult(text), GetParam().expected);
}

// A report at column 1 of the line after the last one marks the end of the text, as with "+T ::=
// NULL\n", which lacks END. The "ok" row shows that nothing after END is read, not even a
// character the lexer would refuse.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, ParseErrorTest,
    testing::Values(
        // module frame
        ErrorCase{u"-- c\n\"FOO\" DEFINITIONS ::= BEGIN END", "2:6: Module Identifier expected."},
        ErrorCase{u"FOO-MIB { iso 3 } DEFINITIONS ::= BEGIN END", "1:10: \"DEFINITIONS\" expected."},
        ErrorCase{u"FOO-MIB DEFINITIONS IMPLICIT TAGS x ::= BEGIN END", "1:36: \"::=\" expected."},
        ErrorCase{u"FOO-MIB DEFINITIONS ::= START END", "1:30: \"BEGIN\" expected."},
        ErrorCase{u"+\"text\"\nEND", "2:7: \"EXPORTS\", \"IMPORTS\" or assignment expected."},
        ErrorCase{u"+5 ::= 6\nEND", "2:2: \"EXPORTS\", \"IMPORTS\" or assignment expected."},
        ErrorCase{u"+T ::= NULL\n", "3:1: \"EXPORTS\", \"IMPORTS\" or assignment expected."},
        ErrorCase{u"+IMPORTS OBJECT FROM M;\nEND", "2:15: Identifier or Type expected."},
        ErrorCase{u"+IMPORTS a, b", "3:1: \"FROM\" expected."},
        ErrorCase{u"+IMPORTS a FROM 5;\nEND", "2:17: Module Reference expected."},
        // types
        ErrorCase{u"+Foo Bar ::= NULL\nEND", "2:8: \"::=\" expected."},
        ErrorCase{u"+Foo ::= ENUMERATED { a(1) }\nEND", "2:19: Enumerated Type not supported."},
        ErrorCase{u"+Foo ::= REAL\nEND", "2:13: Real Type not supported yet."},
        ErrorCase{u"+Foo ::= OCTET BITS\nEND", "2:19: \"STRING\" expected."},
        ErrorCase{u"+Foo ::= BIT foo\nEND", "2:16: \"STRING\" expected."},
        ErrorCase{u"+Foo ::= TEXTUAL-CONVENTION STATUS current SYNTAX OCTET INTEGER\nEND",
                  "2:63: \"STRING\" expected."},
        ErrorCase{u"+Foo ::= SET\nEND", "2:12: Set Type not supported."},
        ErrorCase{u"+Foo ::= CHOICE a\nEND", "2:17: \"{\" expected."},
        ErrorCase{u"+Foo ::= SEQUENCE { 5 }\nEND", "2:21: Identifier expected."},
        ErrorCase{u"+Foo ::= CHOICE { }\nEND", "2:19: Identifier expected."},
        ErrorCase{u"+Foo ::= SEQUENCE { a INTEGER b INTEGER }\nEND", "2:31: \"}\" or \",\" expected."},
        ErrorCase{u"+Foo ::= CHOICE { a INTEGER; b INTEGER }\nEND", "2:28: \"}\" or \",\" expected."},
        ErrorCase{u"+Foo ::= OBJECT STRING\nEND", "2:22: \"IDENTIFIER\" expected."},
        ErrorCase{u"+Foo ::= RELATIVE-OID\nEND", "2:21: Relative OID not supported."},
        ErrorCase{u"+Foo ::= EMBEDDED X\nEND", "2:19: \"PDV\" expected."},
        ErrorCase{u"+Foo ::= EMBEDDED PDV\nEND", "2:21: Embedded PDV not supported."},
        ErrorCase{u"+Foo ::= EXTERNAL\nEND", "2:17: External not supported."},
        // values
        ErrorCase{u"+a OBJECT-TYPE \"x\" ::= { b 1 }\nEND", "2:18: Identifier or Type expected."},
        ErrorCase{u"+a OBJECT-TYPE INDEX ifIndex ::= { b 1 }\nEND", "2:28: \"{\" expected."},
        ErrorCase{u"+a OBJECT-TYPE AUGMENTS 5 ::= { b 1 }\nEND", "2:25: \"{\" expected."},
        ErrorCase{u"+a OBJECT IDENTIFIER ::= b\nEND", "2:26: \"{\" or number expected."},
        ErrorCase{u"+a OBJECT-TYPE STATUS", "3:1: \"{\" or number expected."},
        ErrorCase{u"+a OBJECT IDENTIFIER ::= { iso org(x) }\nEND", "2:36: Number expected."},
        ErrorCase{u"+a OBJECT IDENTIFIER ::= { iso org(3 }\nEND", "2:38: \")\" expected."},
        ErrorCase{u"+a OBJECT IDENTIFIER ::= { Foo Bar 9 }\nEND", "2:30: Identifier or Number expected."},
        // OID arcs are unsigned 32-bit numbers, however they are written
        ErrorCase{u"+a OBJECT IDENTIFIER ::= { b 4294967296 }\nEND",
                  "2:39: OID arc out of range: an arc is a number from 0 to 4294967295."},
        ErrorCase{u"+a OBJECT IDENTIFIER ::= { b c(18446744073709551616) }\nEND",
                  "2:51: OID arc out of range: an arc is a number from 0 to 4294967295."},
        ErrorCase{u"+a OBJECT IDENTIFIER ::= { b -1 }\nEND",
                  "2:31: OID arc out of range: an arc is a number from 0 to 4294967295."},
        ErrorCase{u"+a TRAP-TYPE ENTERPRISE b\n ::= 4294967296\nEND",
                  "3:16: OID arc out of range: an arc is a number from 0 to 4294967295."},
        // files with two modules
        ErrorCase{u"+END\nN DEFINITIONS ::= BEGIN\nEND",
                  "1:1: File contains more than one \"DEFINITIONS ::=\" blocks. Please run the Quandrel MIB "
                  "splitter tool before importing it."},
        ErrorCase{u"+END\n-- N DEFINITIONS ::= BEGIN",
                  "1:1: File contains more than one \"DEFINITIONS ::=\" blocks. Please run the Quandrel MIB "
                  "splitter tool before importing it."},
        // a header with a tag default or extensibility counts as well, first or second
        ErrorCase{u"+END\nN DEFINITIONS IMPLICIT TAGS ::= BEGIN\nDEFINITIONS",
                  "1:1: File contains more than one \"DEFINITIONS ::=\" blocks. Please run the Quandrel MIB "
                  "splitter tool before importing it."},
        ErrorCase{u"M DEFINITIONS EXPLICIT TAGS ::= BEGIN\nEND\n"
                  u"N definitions AUTOMATIC TAGS\n EXTENSIBILITY IMPLIED ::= BEGIN\nEND",
                  "1:1: File contains more than one \"DEFINITIONS ::=\" blocks. Please run the Quandrel MIB "
                  "splitter tool before importing it."},
        ErrorCase{u"+END\n-- the next module\nN DEFINITIONS -- tagged\n IMPLICIT TAGS ::= BEGIN\nEND",
                  "1:1: File contains more than one \"DEFINITIONS ::=\" blocks. Please run the Quandrel MIB "
                  "splitter tool before importing it."},
        ErrorCase{u"+END\nN definitions ::= BEGIN",  // letters of either case, the long s as "s"
                  "1:1: File contains more than one \"DEFINITIONS ::=\" blocks. Please run the Quandrel MIB "
                  "splitter tool before importing it."},
        ErrorCase{u"+END\nN DEFINITION\u017F ::= BEGIN",
                  "1:1: File contains more than one \"DEFINITIONS ::=\" blocks. Please run the Quandrel MIB "
                  "splitter tool before importing it."},
        ErrorCase{u"+END\nN # DEFINITIONS", "ok"},  // what follows END is not read, nor is its fault
        // a quoted string too long for 64 bits, wherever a number is kept (a DEFVAL keeps it as text)
        ErrorCase{u"+a OBJECT IDENTIFIER ::= { b '1FFFFFFFFFFFFFFFF'H }\nEND",
                  "2:48: Unsupported Hex or binary number format (Value=1FFFFFFFFFFFFFFFF)."},
        ErrorCase{u"+a OBJECT IDENTIFIER ::= '1FFFFFFFFFFFFFFFF'H\nEND",
                  "2:44: Unsupported Hex or binary number format (Value=1FFFFFFFFFFFFFFFF)."},
        ErrorCase{u"+a OBJECT IDENTIFIER ::= { b c('1FFFFFFFFFFFFFFFF'H) }\nEND",
                  "2:50: Unsupported Hex or binary number format (Value=1FFFFFFFFFFFFFFFF)."},
        ErrorCase{u"+T ::= INTEGER (0..'1FFFFFFFFFFFFFFFF'H)\nEND",
                  "2:38: Unsupported Hex or binary number format (Value=1FFFFFFFFFFFFFFFF)."},
        ErrorCase{u"+T ::= INTEGER { a('1FFFFFFFFFFFFFFFF'H) }\nEND",
                  "2:38: Unsupported Hex or binary number format (Value=1FFFFFFFFFFFFFFFF)."},
        ErrorCase{u"+a OBJECT-TYPE SYNTAX OCTET STRING (SIZE('1FFFFFFFFFFFFFFFF'H)) DEFVAL { 'FF'H }\nEND",
                  "2:60: Unsupported Hex or binary number format (Value=1FFFFFFFFFFFFFFFF)."},
        ErrorCase{u"+a OBJECT-TYPE DEFVAL { 'AA000000000000000000'H } ::= '1FFFFFFFFFFFFFFFF'H\nEND",
                  "2:73: Unsupported Hex or binary number format (Value=1FFFFFFFFFFFFFFFF)."},
        ErrorCase{u"+a OBJECT-TYPE DEFVAL { '1G000000000000000000'H } ::= { b 1 }\nEND",
                  "2:46: Unsupported Hex or binary number format (Value=1G000000000000000000)."}),
    [](const testing::TestParamInfo<ErrorCase> &info) {
      // The one static RowNames object is called for each row in turn, including rows that share
      // the same expected text, such as the two-module message.
      static RowNames names;
      return names(info.param.expected);
    });

TEST(ParseError, CarriesMessageFileAndPositionCountingCrLfAsTwo) {
  MibReader reader;
  // The file name given to load is the one ParseError reports back.
  load(reader, u"A DEFINITIONS ::= BEGIN\n&"_s, u"/mibs/A.txt"_s);
  try {
    reader.parse();
    FAIL() << "no error";
  } catch (const ParseError &e) {
    EXPECT_EQ(e.message(), u"Unexpected character \"&\".");
    EXPECT_EQ(e.fileName(), u"/mibs/A.txt");
    // The position is one character offset into the file, not the LINE:COL pair that parseResult
    // prints.
    EXPECT_EQ(e.position(), 26);
    // what() gives the message alone, without the file name or the position.
    EXPECT_STREQ(e.what(), "Unexpected character \"&\".");
  }
}

TEST(ParseError, EveryMessageHasItsText) {
  EXPECT_EQ(parseMessageText(ParseMessage::MissingImportModule, u"IF-MIB"_s),
            u"Missing import module: IF-MIB");
  // The argument is inserted as given, so a "%1" argument is not expanded a second time.
  EXPECT_EQ(parseMessageText(ParseMessage::UnexpectedCharacter, u"%1"_s), u"Unexpected character \"%1\".");
  // Covers the values 0 through ArcOutOfRange, so a message numbered after ArcOutOfRange would not
  // be checked here.
  for (int e = 0; e <= int(ParseMessage::ArcOutOfRange); ++e)
    EXPECT_FALSE(parseMessageText(ParseMessage(e)).isEmpty()) << e;
}

// Nesting that would otherwise exhaust the stack ends with a parse error of its own.
TEST(Robustness, DeepTypeNestingIsRefused) {
  const QString deep = u"Foo ::= "_s + u"SEQUENCE OF "_s.repeated(100000) + u"INTEGER"_s;
  // u"+"_s.mid(1) is empty, so the header is joined on directly.
  const std::string nested = parseResult(u"+"_s.mid(1) + QString::fromUtf16(kHeader) + deep + u"\nEND"_s);
  // "Foo ::= " fills columns 1 to 8, and the k-th "SEQUENCE OF " ends its "OF" at column 7 + 12k.
  // The error is therefore reported just after the "OF" numbered kMaxTypeDepth.
  EXPECT_EQ(nested, "2:" + std::to_string(8 + 12 * MibReader::kMaxTypeDepth) +
                        ": Type nested too deeply (more than " + std::to_string(MibReader::kMaxTypeDepth) +
                        " levels).");

  const QString bodies = u"Foo ::= "_s + u"SEQUENCE { a "_s.repeated(100000) + u"INTEGER"_s;
  // For nested SEQUENCE and CHOICE bodies only the message is checked, not its position.
  EXPECT_NE(parseResult(QString::fromUtf16(kHeader) + bodies).find("Type nested too deeply"),
            std::string::npos);
  const QString choices = u"Foo ::= "_s + u"CHOICE { a "_s.repeated(100000) + u"INTEGER"_s;
  EXPECT_NE(parseResult(QString::fromUtf16(kHeader) + choices).find("Type nested too deeply"),
            std::string::npos);

  const QString fine =
      u"Foo ::= "_s + u"SEQUENCE OF "_s.repeated(MibReader::kMaxTypeDepth - 1) + u"INTEGER\nEND"_s;
  // kMaxTypeDepth - 1 levels of SEQUENCE OF around INTEGER are accepted, so the limit sits exactly
  // where the first case fails.
  EXPECT_EQ(parseResult(QString::fromUtf16(kHeader) + fine), "ok");
}

// Lists left open at the end of the text end there.
TEST(Robustness, UnclosedListsEndAtTheEndOfTheText) {
  // An unclosed list ends at the end of the text, and the reader then reports what it expected
  // there, at 3:1, instead of reading past the end.
  EXPECT_EQ(parseResult(QString::fromUtf16(kHeader) + u"a OBJECT-TYPE INDEX { b, c"_s),
            "3:1: \"{\" or number expected.");
  EXPECT_EQ(parseResult(QString::fromUtf16(kHeader) + u"Foo ::= INTEGER { a(1), b(2"_s),
            "3:1: \"EXPORTS\", \"IMPORTS\" or assignment expected.");
  EXPECT_EQ(parseResult(QString::fromUtf16(kHeader) + u"a OBJECT IDENTIFIER ::= { b 1"_s),
            "3:1: \"EXPORTS\", \"IMPORTS\" or assignment expected.");
  EXPECT_EQ(parseResult(QString::fromUtf16(kHeader) + u"Foo ::= TEXTUAL-CONVENTION STATUS current"_s),
            "3:1: \"EXPORTS\", \"IMPORTS\" or assignment expected.");
  EXPECT_EQ(parseResult(QString::fromUtf16(kHeader) + u"Foo MACRO ::= BEGIN x"_s),
            "3:1: \"EXPORTS\", \"IMPORTS\" or assignment expected.");
}

// Look-ahead never rescans a long run of glued items once per item: each of these takes
// milliseconds, where rescanning would take minutes.
TEST(Robustness, LongRunsOfGluedItemsReadInLinearTime) {
  const QString braces = u"Foo ::= INTEGER "_s + u"{"_s.repeated(250000) + u"\nEND"_s;
  const QString labels = u"Foo ::= INTEGER {"_s + u"a(1),"_s.repeated(60000) + u"}\nEND"_s;
  const QString arcs = u"a OBJECT IDENTIFIER ::= {"_s + u"b(1)"_s.repeated(60000) + u"}\nEND"_s;
  QElapsedTimer timer;
  timer.start();
  EXPECT_EQ(parseResult(QString::fromUtf16(kHeader) + braces),
            "4:1: \"EXPORTS\", \"IMPORTS\" or assignment expected.");
  EXPECT_EQ(parseResult(QString::fromUtf16(kHeader) + labels), "ok");
  EXPECT_EQ(parseResult(QString::fromUtf16(kHeader) + arcs), "ok");
  // The limit covers all three texts together.
  EXPECT_LT(timer.elapsed(), 5000);
}

}  // namespace

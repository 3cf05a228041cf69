/*
 * Tests the text helpers. mibtext::decode turns file bytes into a QString, chosen by a byte-order
 * mark or by whether the bytes are valid UTF-8 (Windows-1252 otherwise). It changes every line
 * break to CR LF and always ends the last line with one. mibtext::locate maps a 1-based position
 * in such text to a line, a column counted in UTF-16 code units, and the line's start and length.
 */
#include <gtest/gtest.h>

#include "mibtext.h"
#include "rowname.h"

namespace {

// One decode case: raw bytes and the exact string expected, compared whole so each CR LF counts.
struct DecodeCase {
  const char *name;
  QByteArray bytes;
  QString expected;
};

void PrintTo(const DecodeCase &c, std::ostream *os) {
  *os << c.name;
}

class DecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, DecodesAndJoinsLinesWithCrLf) {
  const DecodeCase &c = GetParam();
  EXPECT_EQ(mibtext::decode(c.bytes), c.expected) << c.name;
}

// The break rules traced by these rows: CR LF is one break, LF followed by CR is two, and a lone
// CR or LF is one. So "\r\r\n\n" gives three breaks, and empty input gives an empty string with no
// break added.
INSTANTIATE_TEST_SUITE_P(
    Loading, DecodeTest,
    testing::Values(
        DecodeCase{"empty", QByteArray(), QString()},
        DecodeCase{"lf", QByteArray("a\nb\n"), QStringLiteral("a\r\nb\r\n")},
        DecodeCase{"last line without break", QByteArray("a\nb"), QStringLiteral("a\r\nb\r\n")},
        DecodeCase{"lone cr", QByteArray("a\rb\r"), QStringLiteral("a\r\nb\r\n")},
        DecodeCase{"cr lf kept as one break", QByteArray("a\r\n\r\nb"), QStringLiteral("a\r\n\r\nb\r\n")},
        DecodeCase{"lf cr is two breaks", QByteArray("a\n\rb"), QStringLiteral("a\r\n\r\nb\r\n")},
        DecodeCase{"breaks only", QByteArray("\r\r\n\n"), QStringLiteral("\r\n\r\n\r\n")},
        DecodeCase{"no break", QByteArray("abc"), QStringLiteral("abc\r\n")},
        // ASCII text is read eight bytes at a time: breaks on and across the edges of those
        DecodeCase{"cr lf across eight bytes", QByteArray("1234567\r\n9abcdef\r\n"),
                   QStringLiteral("1234567\r\n9abcdef\r\n")},
        DecodeCase{"lone cr ending eight bytes", QByteArray("1234567\r9abcdefg\n\rx"),
                   QStringLiteral("1234567\r\n9abcdefg\r\n\r\nx\r\n")},
        DecodeCase{"lf starting eight bytes", QByteArray("12345678\n\n\r\n\r\r\n\n"),
                   QStringLiteral("12345678\r\n\r\n\r\n\r\n\r\n\r\n")},
        DecodeCase{"not ascii in the last of sixteen bytes", QByteArray("123456789abcdef\xE9"),
                   QStringLiteral("123456789abcdef\u00E9\r\n")},
        DecodeCase{"control characters kept", QByteArray("\0\t\f\x7f", 4), QStringLiteral("\0\t\f\x7f\r\n")},
        DecodeCase{"utf-8 without mark", QByteArray("caf\xC3\xA9\n"), QStringLiteral("caf\u00E9\r\n")},
        DecodeCase{"utf-8 with mark", QByteArray("\xEF\xBB\xBFx\xE2\x82\xAC"), QStringLiteral("x\u20AC\r\n")},
        DecodeCase{"invalid utf-8 is windows-1252", QByteArray("\x80 caf\xE9\x9D\n"),
                   QStringLiteral("\u20AC caf\u00E9\u009D\r\n")},
        DecodeCase{"utf-16 le",
                   QByteArray("\xFF\xFE"
                              "a\0\n\0\xAC\x20",
                              8),
                   QStringLiteral("a\r\n\u20AC\r\n")},
        DecodeCase{"utf-16 be", QByteArray("\xFE\xFF\0a\0\r\xD8\x3D\xDE\x00", 10),
                   QStringLiteral("a\r\n\U0001F600\r\n")}),
    [](const testing::TestParamInfo<DecodeCase> &info) { return rowName(info.param.name); });

TEST(Locate, CountsLinesAndUtf16Columns) {
  const QString text = QStringLiteral("ab\r\n\U0001F600x\r\n\r\nz\r\n");
  struct {
    int position, line, column, lineStart, lineLength;
  } const rows[] = {
      {1, 1, 1, 0, 2},  {3, 1, 3, 0, 2},  // at the CR ending line 1
      {5, 2, 1, 4, 3},  {7, 2, 3, 4, 3},  // after a surrogate pair: two columns on
      {10, 3, 1, 9, 0}, {12, 4, 1, 11, 1}, {999, 5, 1, 14, 0},
  };
  // Each field is checked on its own, tagged with the position, so a failure names the row.
  for (const auto &r : rows) {
    const mibtext::Location loc = mibtext::locate(text, r.position);
    EXPECT_EQ(loc.line, r.line) << "position " << r.position;
    EXPECT_EQ(loc.column, r.column) << "position " << r.position;
    EXPECT_EQ(loc.lineStart, r.lineStart) << "position " << r.position;
    EXPECT_EQ(loc.lineLength, r.lineLength) << "position " << r.position;
  }
}

}  // namespace

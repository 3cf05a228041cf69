#include "clitest.h"

using namespace Qt::Literals::StringLiterals;

namespace {

Outcome cli(const QStringList &args) {
  return runCli(u"parse"_s, args);
}

class ParseCommand : public CliTest {};

TEST_F(ParseCommand, SummarisesModulesTypesAndValues) {
  const QString a = write(u"A-MIB.txt"_s,
                          "A-MIB DEFINITIONS ::= BEGIN\nT ::= NULL\na OBJECT IDENTIFIER ::= { x 1 }\nEND\n");
  const QString b =
      write(u"B-MIB.txt"_s, "B-MIB DEFINITIONS ::= BEGIN\nb OBJECT IDENTIFIER ::= { a 1 }\nEND\n");
  const Outcome run = cli({a, b});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, u"2 modules, 1 type, 2 values\n");
  EXPECT_EQ(run.err, u"");
}

TEST_F(ParseCommand, VerbosePrintsStatusTexts) {
  const QString a = write(u"A-MIB.txt"_s,
                          "A-MIB DEFINITIONS ::= BEGIN\nT ::= NULL\na OBJECT IDENTIFIER ::= { x 1 }\nEND\n");
  const Outcome run = cli({u"--verbose"_s, a});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, u"Type: T\nValue: a (@objectid)\n1 module, 1 type, 1 value\n");
}

TEST_F(ParseCommand, ParseErrorShowsFileLineColumnAndCaret) {
  // The column counts UTF-16 code units: the emoji is two, the tab one (and stays a tab).
  const QString bad =
      write(u"BAD-MIB.txt"_s, "BAD-MIB DEFINITIONS ::= BEGIN\r\n\tx \"\xF0\x9F\x98\x80\" &\r\nEND\r\n");
  const QString good = write(u"GOOD-MIB.txt"_s, "GOOD-MIB DEFINITIONS ::= BEGIN\nEND\n");
  const Outcome run = cli({good, bad, good});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, bad + u":2:9: error: Unexpected character \"&\".\n\tx \"\U0001F600\" &\n\t       ^\n");
  EXPECT_EQ(run.out, u"");
}

TEST_F(ParseCommand, ShowsTheLineAsWrittenInTheFile) {
  const QString bad = write(u"bad.mib"_s, "bad-mib DEFINITIONS ::= BEGIN\n  Foo Bar ::= NULL\nEND\n");
  const Outcome run = cli({bad});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, bad + u":2:10: error: \"::=\" expected.\n  Foo Bar ::= NULL\n         ^\n");
}

TEST_F(ParseCommand, TwoModuleHeadersFailAtTheStart) {
  // Whatever form either header takes, the second module is never dropped without a word.
  for (const char *text : {
           "A DEFINITIONS ::= BEGIN\nEND\nB DEFINITIONS ::= BEGIN\nEND\n",
           "A DEFINITIONS ::= BEGIN\nEND\nB DEFINITIONS IMPLICIT TAGS ::= BEGIN\nEND\n",
           "A DEFINITIONS IMPLICIT TAGS ::= BEGIN\nEND\nB DEFINITIONS ::= BEGIN\nEND\n",
           "A DEFINITIONS ::= BEGIN\nEND\nB DEFINITIONS AUTOMATIC TAGS EXTENSIBILITY IMPLIED ::= "
           "BEGIN\nEND\n",
           "A DEFINITIONS ::= BEGIN\nEND\nB DEFINITIONS -- the second module\n ::= BEGIN\nEND\n",
       }) {
    const QString two = write(u"TWO.txt"_s, text);
    const Outcome run = cli({two});
    EXPECT_EQ(run.exitCode, 1) << text;
    EXPECT_TRUE(
        run.err.startsWith(two + u":1:1: error: File contains more than one \"DEFINITIONS ::=\" blocks."))
        << run.err;
  }
}

TEST_F(ParseCommand, UnreadableFilesAndBadArgumentsExitWithTwo) {
  const QString missing = dir.filePath(u"MISSING-MIB.txt"_s);
  Outcome run = cli({missing});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_TRUE(run.err.contains(missing)) << run.err;

  run = cli({});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_TRUE(run.err.contains(u"usage")) << run.err;

  run = cli({u"--frobnicate"_s, missing});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_TRUE(run.err.contains(u"--frobnicate")) << run.err;
}

}  // namespace

// File names and messages are printed as they are: a "%1" in a name is no placeholder, and a
// NUL character (a UTF-16 file without byte order mark, shown escaped) does not cut the
// diagnostic short.
TEST_F(ParseCommand, DiagnosticsPrintNamesAndMessagesAsTheyAre) {
  const QString odd =
      write(u"odd%1name.mib"_s, "A-MIB DEFINITIONS ::= BEGIN\nfoo OBJECT IDENTIFIER ::= { # }\nEND\n");
  const Outcome oddRun = cli({odd});
  EXPECT_EQ(oddRun.exitCode, 1);
  EXPECT_EQ(oddRun.err, odd +
                            u":2:29: error: Unexpected character \"#\".\n"
                            u"foo OBJECT IDENTIFIER ::= { # }\n"
                            u"                            ^\n");

  const QString utf16 = u"A-MIB DEFINITIONS ::= BEGIN\nEND\n"_s;
  const QString wide =
      write(u"wide%2.mib"_s, QByteArray(reinterpret_cast<const char *>(utf16.utf16()), utf16.size() * 2));
  const Outcome wideRun = cli({wide});
  EXPECT_EQ(wideRun.exitCode, 1);
  const QString expected = wide + u":1:2: error: Unexpected character \"\\x00\".\n";
  EXPECT_TRUE(wideRun.err.startsWith(expected)) << wideRun.err;
  EXPECT_TRUE(wideRun.err.endsWith(u"\n ^\n")) << "the line and caret follow the message";
}

// A line is shown as a window of at most 160 characters around the column, with "…" where it
// is cut, and control characters escaped (an escape sequence in a MIB file must not reach the
// terminal); the caret stays under the character it points at.
TEST_F(ParseCommand, TheLineIsShownAsAnEscapedWindowAroundTheColumn) {
  const QString ellipsis = u"\u2026"_s;
  const QString blanks80(80, u' ');
  struct Case {
    const char *what;
    QByteArray line;
    QString column;
    QString shown;
    QString caret;
  } cases[] = {
      {"middle of a long line", QByteArray(50000, ' ') + '&' + QByteArray(50000, ' '), u"50001"_s,
       ellipsis + blanks80 + u'&' + QString(79, u' ') + ellipsis, u' ' + blanks80 + u'^'},
      {"start of a long line", '&' + QByteArray(500, ' '), u"1"_s, u'&' + QString(159, u' ') + ellipsis,
       u"^"_s},
      {"end of a long line", QByteArray(500, ' ') + '&', u"501"_s, ellipsis + QString(159, u' ') + u'&',
       u' ' + QString(159, u' ') + u'^'},
      {"escape sequence in a string", "x \"\x1b[31m\" &", u"11"_s, u"x \"\\x1b[31m\" &"_s,
       QString(13, u' ') + u'^'},
      {"form feeds before the column", "\f\f&", u"3"_s, u"\\x0c\\x0c&"_s, QString(8, u' ') + u'^'},
      {"tab before the column", "\t\x7f", u"2"_s, u"\t\\x7f"_s, u"\t^"_s},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const QString bad = write(u"BAD-MIB.txt"_s, "BAD-MIB DEFINITIONS ::= BEGIN\n" + c.line + "\nEND\n");
    const Outcome run = cli({bad});
    EXPECT_EQ(run.exitCode, 1);
    const QStringList lines = run.err.split(u'\n');
    ASSERT_EQ(lines.size(), 4) << run.err;
    EXPECT_TRUE(lines[0].startsWith(bad + u":2:" + c.column + u": error: ")) << lines[0];
    EXPECT_FALSE(lines[0].contains(QChar(0x1b)));
    EXPECT_EQ(lines[1], c.shown);
    EXPECT_EQ(lines[2], c.caret);
  }
}

// Output that cannot be written is an error: the exit status says so, with the reason.
TEST_F(ParseCommand, OutputThatCannotBeWrittenFailsTheRun) {
  const QString good = write(u"GOOD-MIB.txt"_s, "GOOD-MIB DEFINITIONS ::= BEGIN\nEND\n");
  QProcess process;
  process.setStandardOutputFile(u"/dev/full"_s);
  process.start(QStringLiteral(TOLVANE_BIN_DIR "/tolvane-cli"), {u"parse"_s, good});
  ASSERT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitCode(), 2);
  EXPECT_TRUE(
      process.readAllStandardError().contains("tolvane-cli parse: cannot write the output: No space left"));
}

#include "clitest.h"

using namespace Qt::Literals::StringLiterals;

namespace {

class ImportCommand : public CliTest {
protected:
  Outcome cli(const QStringList &args) { return runCli(u"import"_s, args); }
  QString demo() {
    QFile fixture(QStringLiteral(TOLVANE_SOURCE_DIR "/tests/import/fixtures/DEMO-MIB.mib"));
    EXPECT_TRUE(fixture.open(QIODevice::ReadOnly));
    return write(u"DEMO-MIB.mib"_s, fixture.readAll());
  }
};

TEST_F(ImportCommand, ImportsReportsAndWritesTheLibrary) {
  const QString out = dir.filePath(u"out.vqlib"_s);
  const Outcome run = cli({u"-o"_s, out, demo()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(run.out.contains(u"Sucessfully imported OIDs: 6 of 6\n")) << run.out;
  EXPECT_TRUE(run.out.contains(u"OIDs that were useful for Volq: 6\n")) << run.out;
  QFile written(out);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  const QByteArray bytes = written.readAll();
  EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF<?xml"));
  EXPECT_TRUE(bytes.contains("DEMO-MIB|demo system|demo cpu load percent"));
}

TEST_F(ImportCommand, ParseErrorEndsOneFileAndTheRunGoesOn) {
  const QString broken = write(u"BROKEN-MIB.mib"_s, "BROKEN-MIB DEFINITIONS ::= BEGIN\nfoo OBJECT IDENTIFIER ::= { & }\nEND\n");
  const QString needsBroken = write(
      u"USER-MIB.mib"_s, "USER-MIB DEFINITIONS ::= BEGIN\nIMPORTS foo FROM BROKEN-MIB;\nEND\n");
  const QString out = dir.filePath(u"out.vqlib"_s);
  const Outcome run = cli({u"-o"_s, out, broken, needsBroken, demo()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains(broken + u":2:29: error: Unexpected character \"&\".\n")) << run.err;
  EXPECT_TRUE(run.err.contains(needsBroken + u": note: the error is in a module this file needs")) << run.err;
  EXPECT_TRUE(run.out.contains(u"Report for " + dir.filePath(u"DEMO-MIB.mib"_s))) << run.out;
  EXPECT_TRUE(QFile::exists(out));  // parse errors do not stop the output
}

TEST_F(ImportCommand, ASecondModuleInOneFileFailsTheImport) {
  const QString two = write(u"TWO-MIB.mib"_s,
                            "TWO-MIB DEFINITIONS ::= BEGIN\nEND\n"
                            "SECOND-MIB DEFINITIONS IMPLICIT TAGS ::= BEGIN\n"
                            "s OBJECT IDENTIFIER ::= { iso 3 }\nEND\n");
  const Outcome run = cli({two});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains(two + u":1:1: error: File contains more than one \"DEFINITIONS ::=\" blocks."))
      << run.err;
}

TEST_F(ImportCommand, ExitCodesForRefusedInputUnreadableFilesAndBadArguments) {
  const QString orphan = write(u"ORPHAN-MIB.mib"_s,
                               "ORPHAN-MIB DEFINITIONS ::= BEGIN\n"
                               "o OBJECT-TYPE SYNTAX INTEGER ACCESS read-only STATUS mandatory ::= { nowhere 1 }\n"
                               "END\n");
  const QString out = dir.filePath(u"out.vqlib"_s);
  EXPECT_EQ(cli({orphan}).exitCode, 1);  // an OID that does not reach iso
  const Outcome missing = cli({u"-o"_s, out, dir.filePath(u"NOPE.mib"_s)});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_FALSE(QFile::exists(out));
  EXPECT_EQ(cli({}).exitCode, 2);
  EXPECT_EQ(cli({u"--user-dir"_s}).exitCode, 2);
  EXPECT_EQ(cli({u"--frobnicate"_s, orphan}).exitCode, 2);
}

}  // namespace

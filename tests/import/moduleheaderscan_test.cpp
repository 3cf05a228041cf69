/*
 * Checks that the byte-level header scan and readDeclaredModule name the same module as
 * declaredModuleName does on decoded text. A shared fixture list gives raw file bytes and the
 * expected name. The first test runs each fixture through all three paths. The second feeds every
 * prefix of the short fixtures to scanModuleHeader and rejects only a Found answer with a
 * different name. Further tests pin that a file with its header near the start is read once, that
 * a missing file's error names its path, and that the scans agree over an on-disk MIB corpus when
 * one exists.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include "filesource.h"
#include "mibtext.h"
#include "moduleheaderscan.h"
#include "modulesearch.h"
#include "qtprinters.h"

namespace {

// The header scan over the decoded text: what the byte scan must always agree with.
QString textScan(const QByteArray &bytes) {
  return declaredModuleName(mibtext::decode(bytes));
}

// Encodes text as UTF-16 behind a byte-order mark chosen by littleEndian. Each code unit is split
// into its low and high bytes, written low first for little endian and high first for big endian,
// so 'F' (0x0046) becomes 46 00 or 00 46.
QByteArray utf16(const QString &text, bool littleEndian) {
  QByteArray out(littleEndian ? "\xFF\xFE" : "\xFE\xFF");
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    const char low = char(u & 0xFF), high = char(u >> 8);
    out.append(littleEndian ? low : high);
    out.append(littleEndian ? high : low);
  }
  return out;
}

// One case: a label shown in failure traces, the raw file bytes, and the expected module as UTF-8,
// read with fromUtf8. An empty name means no header is found.
struct Fixture {
  const char *what;
  QByteArray bytes;
  const char *module;  // what the text scan finds, spelled out so the cases also pin it
};

std::vector<Fixture> fixtures() {
  // Each long comment puts 20000 bytes before the header, the second filled with one repeated
  // non-ASCII byte, so the scans must get well past the file's first bytes. The prefix test's
  // 200-byte cutoff skips these cases.
  const QByteArray longComment = QByteArray("-- ") + QByteArray(20000, 'x') + "\r\n";
  const QByteArray longForeignComment = QByteArray("-- ") + QByteArray(20000, '\xE9') + "\r\n";
  const QByteArray header("FOO-MIB DEFINITIONS ::= BEGIN\r\nEND\r\n");
  // Expected names follow the text scan. ASCII letters are upper-cased, as "foo-mib" gives
  // FOO-MIB. Line and block comments are stepped over. Only the tag and extensibility words may
  // stand between DEFINITIONS and ::=, and only the first DEFINITIONS decides. Anything that
  // breaks that shape leaves the name empty, as "FOO DEFINITIONS ::" does, while "FOO DEFINITIONS
  // IMPLICIT TAGS ::= BEGIN" gives FOO.
  return {
      {"plain", header, "FOO-MIB"},
      {"small letters", "foo-mib definitions ::= begin", "FOO-MIB"},
      {"UTF-8 mark", "\xEF\xBB\xBF" + header, "FOO-MIB"},
      {"UTF-8 mark twice", "\xEF\xBB\xBF\xEF\xBB\xBF" + header, "FOO-MIB"},
      {"UTF-16 LE", utf16(QStringLiteral("-- x\r\nFOO-MIB DEFINITIONS ::= BEGIN"), true), "FOO-MIB"},
      {"UTF-16 BE", utf16(QStringLiteral("BAR DEFINITIONS ::= BEGIN"), false), "BAR"},
      {"UTF-16 without mark", QByteArray("F\0O\0O\0 \0D\0E\0F\0", 14) + "INITIONS ::=", ""},
      {"Windows-1252 in a comment", "-- \x93quoted\x94 \x85\r\n" + header, "FOO-MIB"},
      {"Windows-1252 in the name",
       "F\xC9"
       "E DEFINITIONS ::= BEGIN",
       "F\xC3\x89"
       "E"},
      {"UTF-8 in the name",
       "F\xC3\xA9"
       "e DEFINITIONS ::= BEGIN",
       "F\xC3\xA9"
       "E"},
      {"UTF-8 line separators inside a comment",
       "-- a\xC2\x85 b\xE2\x80\xA8"
       "FOO DEFINITIONS ::=\r\nBAR DEFINITIONS ::=",
       "BAR"},
      {"form feed inside a comment", "-- a\fFOO DEFINITIONS ::=\nBAR DEFINITIONS ::=", "BAR"},
      {"long s folds to s", "FOO DEFINITION\xC5\xBF ::= BEGIN", "FOO"},
      {"foreign text before the name", "caf\xC3\xA9\r\nFOO DEFINITIONS ::= BEGIN", "FOO"},
      {"foreign character dropped after the word", "FOO DEFINITIONS\xC3\xA9::= BEGIN", "FOO"},
      {"foreign byte dropped after the word", "FOO DEFINITIONS\xE9::= BEGIN", "FOO"},
      {"foreign character before ::=", "FOO DEFINITIONS \xE9::= BEGIN", ""},
      {"CR line breaks", "-- c\rFOO\rDEFINITIONS\r::=\rBEGIN", "FOO"},
      {"LF line breaks", "-- c\nFOO\nDEFINITIONS\n::=\nBEGIN", "FOO"},
      {"LF CR line breaks", "-- c\n\rFOO\n\rDEFINITIONS\n\r::=", "FOO"},
      {"comment ends the file", "FOO DEFINITIONS ::= -- x", "FOO"},
      {"word ends the file", "FOO DEFINITIONS", ""},
      {"nothing after ::", "FOO DEFINITIONS ::", ""},
      {"dropped character then ::=", "FOO DEFINITIONS::= BEGIN", ""},
      {"tag default", "FOO DEFINITIONS IMPLICIT TAGS ::= BEGIN", "FOO"},
      {"tag default and extensibility", "FOO DEFINITIONS automatic tags\r\nextensibility implied::= BEGIN",
       "FOO"},
      {"extensibility alone", "FOO DEFINITIONS EXTENSIBILITY IMPLIED ::= BEGIN", "FOO"},
      {"extensibility before tags", "FOO DEFINITIONS EXTENSIBILITY IMPLIED EXPLICIT TAGS ::= BEGIN", ""},
      {"tag words run together", "FOO DEFINITIONS IMPLICITTAGS ::= BEGIN", ""},
      {"tags without a default", "FOO DEFINITIONS TAGS ::= BEGIN", ""},
      {"control character is no blank", "FOO DEFINITIONS IMPLICIT\x01TAGS ::= BEGIN", ""},
      {"comment between tag words", "FOO DEFINITIONS IMPLICIT -- c\n TAGS ::= BEGIN", "FOO"},
      {"long s in tags", "FOO DEFINITIONS IMPLICIT TAG\xC5\xBF ::= BEGIN", "FOO"},
      {"tag default cut off", "FOO DEFINITIONS EXPLICIT TA", ""},
      {"tab belongs to the word", "X\tFOO DEFINITIONS ::= BEGIN", "X\tFOO"},
      {"backspace ends the word", "X\bFOO DEFINITIONS ::= BEGIN", "FOO"},
      {"leading tab trimmed", "\n\tFOO DEFINITIONS ::= BEGIN", "FOO"},
      {"control characters around the name", "\x01 FOO\x02 DEFINITIONS ::=", "FOO"},
      {"NUL bytes", QByteArray("\0FOO\0 DEFINITIONS ::=", 21), "FOO"},
      {"block comment first", "/* a */FOO DEFINITIONS ::= BEGIN", "FOO"},
      {"block comment holding a slash stays", "/* a/b */ FOO DEFINITIONS ::= BEGIN", "FOO"},
      {"block comment splits the word", "FOO DEFINI/**/TIONS ::= BEGIN", "FOO"},
      {"block comment before ::=", "FOO DEFINITIONS /* x */ ::= BEGIN", "FOO"},
      {"block comment is the dropped character", "FOO DEFINITIONS/* x */::= BEGIN", ""},
      {"only the first block comment goes", "/* x */ /* BAR DEFINITIONS ::= */ FOO DEFINITIONS ::=", "BAR"},
      {"failed block comment leaves the next one", "/*/* BAR DEFINITIONS ::= */ FOO DEFINITIONS ::=", "FOO"},
      {"caret ends a block comment", "/* ^ */ /* x */ FOO DEFINITIONS ::=", "FOO"},
      {"foreign text inside the removed block comment", "/* \xA9 2003 */ FOO DEFINITIONS ::=", "FOO"},
      {"line comment inside a block comment", "/* -- */\r\nFOO DEFINITIONS ::= */", ""},
      {"line comment mentioning a header", "-- BAR DEFINITIONS ::= BEGIN\r\n" + header, "FOO-MIB"},
      {"three dashes", "---BAR DEFINITIONS ::=\r\n" + header, "FOO-MIB"},
      {"dashes joined by a block comment", "-/**/-BAR DEFINITIONS ::=", "--BAR"},
      {"header past a long comment", longComment + header, "FOO-MIB"},
      {"header past a long foreign comment", longForeignComment + header, "FOO-MIB"},
      {"header past long text", QByteArray(20000, 'a') + " " + header, "FOO-MIB"},
      {"only the first DEFINITIONS", "FOO DEFINITIONS IMPLICIT ::= BEGIN\r\n" + header, ""},
      {"no header", "nothing here\r\n", ""},
      {"empty", "", ""},
      {"only a mark", "\xEF\xBB\xBF", ""},
  };
}

// The text scan must match the spelled-out name first, so a wrong expectation fails here and not
// in the byte scan.
TEST(ByteHeaderScan, AgreesWithTheTextScanOnEveryFixture) {
  for (const Fixture &f : fixtures()) {
    SCOPED_TRACE(f.what);
    const QString expected = QString::fromUtf8(f.module);
    ASSERT_EQ(textScan(f.bytes), expected);
    // true marks the bytes as the whole file, so NeedMore is not an allowed answer. For outcomes
    // other than Found, only readDeclaredModule's result is checked below.
    const ModuleHeaderScan whole = scanModuleHeader(f.bytes, true);
    ASSERT_NE(whole.outcome, ModuleHeaderScan::Outcome::NeedMore);
    if (whole.outcome == ModuleHeaderScan::Outcome::Found) {
      EXPECT_EQ(whole.module, expected);
    }
    // readDeclaredModule reads through a file source, so the bytes are stored under a path in
    // memory and must come back as the same name.
    MemoryFileSource files;
    files.setBytes(QStringLiteral("/u/f.mib"), f.bytes);
    const ReadResult<QString> module = readDeclaredModule(files, QStringLiteral("/u/f.mib"));
    ASSERT_TRUE(module);
    EXPECT_EQ(*module, expected);
  }
}

// Every prefix from zero bytes up to one short of the whole file is scanned as not the whole file.
// A Found answer on a prefix must already be the full file's name; any other outcome passes. For
// example, "word ends the file" has no name, so no prefix of "FOO DEFINITIONS" may be reported as
// FOO.
TEST(ByteHeaderScan, AnyStartOfAFileGivesTheAnswerOrAsksForMore) {
  for (const Fixture &f : fixtures()) {
    if (f.bytes.size() > 200) continue;
    const QString expected = QString::fromUtf8(f.module);
    for (qsizetype length = 0; length < f.bytes.size(); ++length) {
      const ModuleHeaderScan part = scanModuleHeader(QByteArrayView(f.bytes).first(length), false);
      if (part.outcome == ModuleHeaderScan::Outcome::Found) {
        EXPECT_EQ(part.module, expected) << f.what << ", first " << length << " bytes";
      }
    }
  }
}

// The header ends 27 bytes in, ahead of 100000 filler bytes. readDeclaredModule must return FOO
// after a single read of the source, and a 64-byte prefix must already give Found.
TEST(ByteHeaderScan, ReadsOnlyTheStartOfAFileWhoseHeaderIsNear) {
  // A file whose tail cannot be read: the scan never asks for it.
  const QByteArray bytes = QByteArray("FOO DEFINITIONS ::= BEGIN\r\n") + QByteArray(100000, 'x');
  MemoryFileSource files;
  files.setBytes(QStringLiteral("/u/f.mib"), bytes);
  const ReadResult<QString> module = readDeclaredModule(files, QStringLiteral("/u/f.mib"));
  ASSERT_TRUE(module);
  EXPECT_EQ(*module, QStringLiteral("FOO"));
  EXPECT_EQ(files.readCount(), 1);
  const ModuleHeaderScan head = scanModuleHeader(QByteArrayView(bytes).first(64), false);
  EXPECT_EQ(head.outcome, ModuleHeaderScan::Outcome::Found);
}

// An empty source has no file at the path, so the read fails and the error text must contain that
// path.
TEST(ByteHeaderScan, UnreadableFileGivesTheReadersMessage) {
  MemoryFileSource files;
  const ReadResult<QString> module = readDeclaredModule(files, QStringLiteral("/u/none.mib"));
  EXPECT_FALSE(module);
  EXPECT_TRUE(module.error().contains(QStringLiteral("/u/none.mib"))) << module.error().toStdString();
}

// Every file of the shared MIB corpus: the byte scan from disk gives the text scan's module.
TEST(ByteHeaderScan, AgreesWithTheTextScanOverTheCorpus) {
  // The corpus lives outside the tests; without it the test is skipped rather than failed.
  const QString corpus = QStringLiteral(TOLVANE_SHARED_DIR "/mibs");
  if (!QFileInfo::exists(corpus)) GTEST_SKIP() << "no MIB corpus at " << corpus.toStdString();
  DiskFileSource files;
  int compared = 0, named = 0;
  QDirIterator it(corpus, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    // readText decodes the whole file as the text scan's input. readDeclaredModule reads the same
    // path on its own, and both must succeed for every file.
    const ReadResult<QString> text = files.readText(path);
    ASSERT_TRUE(text) << text.error().toStdString();
    const ReadResult<QString> module = readDeclaredModule(files, path);
    ASSERT_TRUE(module) << module.error().toStdString();
    EXPECT_EQ(*module, declaredModuleName(*text)) << path.toStdString();
    ++compared;
    // Files whose scan finds no name are still compared but are not counted as named.
    named += module->isEmpty() ? 0 : 1;
  }
  EXPECT_GT(compared, 0);
  EXPECT_GT(named, compared / 2);  // the corpus is mostly modules: the scan did look at them
}

}  // namespace

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>

#include <cstdio>

#include "testsupport.h"

namespace {

// Every .mib, .my and .txt file of three real-world folders, one reader per file. None may fail
// other than with a parse error; the number that parse is pinned at what the reader achieves.
TEST(RealMibs, ParseWithoutCrashing) {
  const QDir shared(QStringLiteral(TOLVANE_SHARED_DIR "/mibs"));
  if (!shared.exists()) GTEST_SKIP() << "no shared MIB folder at " << TOLVANE_SHARED_DIR;
  QElapsedTimer timer;
  timer.start();
  int parsed = 0;
  int failed = 0;
  for (const char16_t *folder : {u"rfc", u"net-snmp", u"cisco"}) {
    const QDir dir(shared.filePath(QString::fromUtf16(folder)));
    const QStringList files = dir.entryList({u"*.mib"_s, u"*.my"_s, u"*.txt"_s}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
      MibReader reader;
      try {
        reader.loadFile(dir.filePath(file));
        reader.parse();
        ++parsed;
      } catch (const ParseError &) {
        ++failed;
      }
    }
  }
  std::printf("real MIB files: %d parsed, %d failed with a parse error (%lld ms)\n", parsed, failed,
              static_cast<long long>(timer.elapsed()));
  EXPECT_GE(parsed, 1475);
  EXPECT_LE(failed, 4);
}

// The standard modules the program brings: each parses alone and lives in the file named after
// it, so the file-name rules find it without reading headers.
TEST(StandardModules, EachParsesAndIsNamedAfterItsModule) {
  const QDir dir(QStringLiteral(TOLVANE_SOURCE_DIR "/stdmib"));
  const QStringList files = dir.entryList({u"*.mib"_s}, QDir::Files, QDir::Name);
  EXPECT_GE(files.size(), 443);
  for (const QString &file : files) {
    MibReader reader;
    try {
      reader.loadFile(dir.filePath(file));
      reader.parse();
    } catch (const ParseError &e) {
      ADD_FAILURE() << file << ": " << e.message();
      continue;
    }
    EXPECT_EQ(reader.moduleName() + u".mib", file);
  }
}

}  // namespace

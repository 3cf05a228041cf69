#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "modulesearch.h"
#include "qtprinters.h"

namespace {

QString header(const char *module) {
  return QString::fromLatin1(module) + QStringLiteral(" DEFINITIONS ::= BEGIN\nEND\n");
}

TEST(HeaderScan, ReadsTheModuleNameOfTheFirstDefinitionsOnly) {
  struct Case {
    const char *text;
    const char *module;
  } cases[] = {
      {"FOO-MIB DEFINITIONS ::= BEGIN", "FOO-MIB"},
      {"\n  foo-mib\nDEFINITIONS\n::=\nBEGIN", "FOO-MIB"},
      {"-- BAR-MIB DEFINITIONS ::= BEGIN\nFOO-MIB DEFINITIONS ::= BEGIN", "FOO-MIB"},
      {"/* BAR-MIB DEFINITIONS ::= BEGIN */ FOO-MIB DEFINITIONS ::= BEGIN", "FOO-MIB"},
      {"FOO-MIB DEFINITIONS IMPLICIT TAGS ::= BEGIN", "FOO-MIB"},
      {"FOO-MIB DEFINITIONS\n  AUTOMATIC TAGS EXTENSIBILITY IMPLIED ::= BEGIN", "FOO-MIB"},
      {"FOO-MIB DEFINITIONS TAGS ::= BEGIN", ""},  // only the parser's header words
      {"FOO-MIB DEFINITIONS::= BEGIN", ""},        // the character after the word is dropped
      {"FOO-MIB definitions ::= BEGIN", "FOO-MIB"},
      {"FOO-MIB DEFINITIONS ::= BEGIN END BAR-MIB DEFINITIONS ::= BEGIN", "FOO-MIB"},
      {"no header here", ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(declaredModuleName(QString::fromLatin1(c.text)), QString::fromLatin1(c.module)) << c.text;
}

TEST(HeaderScan, StripsLineCommentsAndOnlyTheFirstBlockComment) {
  EXPECT_EQ(stripComments(QStringLiteral("a -- x\r\nb")), QStringLiteral("a \nb"));
  EXPECT_EQ(stripComments(QStringLiteral("/* x */a/* y */")), QStringLiteral("a/* y */"));
  EXPECT_EQ(stripComments(QStringLiteral("/* a/b */c")), QStringLiteral("/* a/b */c"));
}

TEST(FileNames, SortFoldedThenByCodeUnitsAndMatchMasksIgnoringCase) {
  QStringList names{QStringLiteral("b.mib"), QStringLiteral("B.mib"), QStringLiteral("a_.mib"),
                    QStringLiteral("A.mib"), QStringLiteral("[.mib")};
  std::sort(names.begin(), names.end(), fileNameLess);
  // '[' sorts after the folded letters' capitals but before small letters; '_' after letters.
  EXPECT_EQ(names.join(u' '), QStringLiteral("[.mib A.mib a_.mib B.mib b.mib"));
  EXPECT_TRUE(matchesMask(QStringLiteral("FOO.MIB"), QStringLiteral("*.mib")));
  EXPECT_TRUE(matchesMask(QStringLiteral("foo.my"), QStringLiteral("*.MY")));
  EXPECT_FALSE(matchesMask(QStringLiteral("foo.mib.bak"), QStringLiteral("*.mib")));
  EXPECT_FALSE(matchesMask(QStringLiteral("foo.my"), QStringLiteral("*.mib")));
}

class ModuleSearchTest : public ::testing::Test {
protected:
  QString find(const char *module, const QString &chosen = QStringLiteral("/u/CHOSEN.mib")) {
    return findModuleInFolder(cache, QString::fromLatin1(module), QStringLiteral("/u/"), chosen, nullptr);
  }
  MemoryFileSource files;
  ModuleFileCache cache{files};
};

TEST_F(ModuleSearchTest, FixedNamesComeInOrderAndIgnoreCase) {
  struct Case {
    std::vector<const char *> present;
    const char *module;
    const char *expected;
  } cases[] = {
      {{"FOO-MIB.txt", "FOO-MIB.my", "FOO-MIB.mib"}, "FOO-MIB", "/u/FOO-MIB.mib"},
      {{"FOO-MIB.txt", "FOO-MIB.my"}, "FOO-MIB", "/u/FOO-MIB.my"},
      {{"foo-mib.TXT"}, "FOO-MIB", "/u/foo-mib.TXT"},
      {{"CISCOSMI.my", "CISCO-V1SMI.my"}, "CISCO", "/u/CISCOSMI.my"},
      {{"CISCO-V1SMI.my"}, "CISCO", "/u/CISCO-V1SMI.my"},
      {{"FOO.mib"}, "FOO-MIB", "/u/FOO.mib"},
      {{"FOO-X.mib"}, "FOO-mib-X", "/u/FOO-X.mib"},
      {{"FOO.my"}, "FOO-MIB", ""},  // only ".mib" is tried without the suffix; no header either
  };
  for (const Case &c : cases) {
    MemoryFileSource fresh;
    ModuleFileCache freshCache(fresh);
    QStringList present;
    for (const char *name : c.present) {
      present.append(QString::fromLatin1(name));
      fresh.setFile(QStringLiteral("/u/") + present.last(), QStringLiteral("-- no header\n"));
    }
    EXPECT_EQ(findModuleInFolder(freshCache, QString::fromLatin1(c.module), QStringLiteral("/u/"),
                                 QStringLiteral("/u/x.mib"), nullptr),
              QString::fromLatin1(c.expected))
        << c.module << " in " << present.join(u',').toStdString();
  }
}

TEST_F(ModuleSearchTest, HeaderScanTakesMasksInOrderThenNamesInOrder) {
  files.setFile(QStringLiteral("/u/a.txt"), header("BAR-MIB"));
  files.setFile(QStringLiteral("/u/z.my"), header("BAR-MIB"));
  EXPECT_EQ(find("BAR-MIB"), QStringLiteral("/u/z.my"));
  files.setFile(QStringLiteral("/u/y.mib"), header("bar-mib"));
  files.setFile(QStringLiteral("/u/X.mib"), header("BAR-MIB"));
  cache.beginImport();
  EXPECT_EQ(find("BAR-MIB"), QStringLiteral("/u/X.mib"));
  // The chosen file never defines what it imports, whatever the case of its name.
  EXPECT_EQ(find("BAR-MIB", QStringLiteral("/elsewhere/x.MIB")), QStringLiteral("/u/y.mib"));
}

// Vendors ship modules in files without an extension ("EATON-OIDS"): the header scan reads those
// last, after the fixed names and the scans of *.mib, *.my and *.txt, so what those find stays.
TEST_F(ModuleSearchTest, FilesWithoutAnExtensionAreScannedLast) {
  EXPECT_TRUE(matchesMask(QStringLiteral("EATON-OIDS"), QStringLiteral("*.")));
  EXPECT_FALSE(matchesMask(QStringLiteral("EATON.OIDS"), QStringLiteral("*.")));
  EXPECT_FALSE(matchesMask(QStringLiteral("a.mib"), QStringLiteral("*.")));

  files.setFile(QStringLiteral("/u/EATON-OIDS"), header("EATON-OIDS"));
  files.setFile(QStringLiteral("/u/EATON-EMP-MIB"), header("EATON-EMP-MIB"));
  files.setFile(QStringLiteral("/u/README"), QStringLiteral("no module here"));
  files.setFile(QStringLiteral("/u/old.bak"), header("EATON-EMP-MIB"));  // an extension: never a candidate
  EXPECT_EQ(find("EATON-OIDS"), QStringLiteral("/u/EATON-OIDS"));
  EXPECT_EQ(find("EATON-EMP-MIB"), QStringLiteral("/u/EATON-EMP-MIB"));
  EXPECT_EQ(find("EATON-EMP-MIB", QStringLiteral("/u/EATON-EMP-MIB")), QString());  // the chosen file
  files.setFile(QStringLiteral("/u/zz.txt"), header("EATON-OIDS"));
  cache.beginImport();
  EXPECT_EQ(find("EATON-OIDS"), QStringLiteral("/u/zz.txt"));
}

TEST_F(ModuleSearchTest, CacheReadsEachFileOnceAndNoticesChanges) {
  for (int i = 0; i < 20; ++i)
    files.setFile(QStringLiteral("/u/f%1.mib").arg(i, 2, 10, QChar(u'0')), header("OTHER-MIB"));
  files.setFile(QStringLiteral("/u/g.mib"), header("BAR-MIB"));
  int progressCalls = 0;
  auto progress = [&](const QString &message, const QString &) {
    EXPECT_EQ(message, QStringLiteral("BAR-MIB"));
    ++progressCalls;
  };
  EXPECT_EQ(findModuleInFolder(cache, QStringLiteral("bar-MIB"), QStringLiteral("/u/"), QString(), progress),
            QStringLiteral("/u/g.mib"));
  EXPECT_EQ(files.readCount(), 21);
  EXPECT_EQ(progressCalls, 21);

  cache.beginImport();
  EXPECT_EQ(find("BAR-MIB"), QStringLiteral("/u/g.mib"));
  EXPECT_EQ(find("NONE-MIB"), QString());
  EXPECT_EQ(files.readCount(), 21);

  // A changed file, a removed file and a new file are all noticed by the next import.
  files.setFile(QStringLiteral("/u/f05.mib"), header("BAR-MIB"));
  cache.beginImport();
  EXPECT_EQ(find("BAR-MIB"), QStringLiteral("/u/f05.mib"));
  EXPECT_EQ(files.readCount(), 22);
  files.removeFile(QStringLiteral("/u/f05.mib"));
  files.setFile(QStringLiteral("/u/a.my"), header("NEW-MIB"));
  cache.beginImport();
  EXPECT_EQ(find("BAR-MIB"), QStringLiteral("/u/g.mib"));
  EXPECT_EQ(find("NEW-MIB"), QStringLiteral("/u/a.my"));
  EXPECT_EQ(files.readCount(), 23);  // the folder listed again: only the new file is read

  // Within a batch the folders are checked once; the change shows in the next import after it.
  cache.beginBatch();
  cache.beginImport();
  EXPECT_EQ(find("BAR-MIB"), QStringLiteral("/u/g.mib"));
  files.setFile(QStringLiteral("/u/b.mib"), header("BAR-MIB"));
  cache.beginImport();
  EXPECT_EQ(find("BAR-MIB"), QStringLiteral("/u/g.mib"));
  cache.endBatch();
  cache.beginImport();
  EXPECT_EQ(find("BAR-MIB"), QStringLiteral("/u/b.mib"));
}

// A long session in which one file is rewritten in place again and again, the folder's own stamp
// unchanged as on disk: the file is read at each import, and every answer stays right while the
// cache drops what it kept of the old readings.
TEST(ModuleSearchSession, FilesRewrittenInPlaceAreReadAgainAtEveryImport) {
  struct InPlaceFiles final : FileSource {
    MemoryFileSource memory;
    QStringList listFiles(const QString &folder) override { return memory.listFiles(folder); }
    FileStamp stamp(const QString &path) override {
      return path.endsWith(u'/') ? FileStamp{true, 0, 1} : memory.stamp(path);
    }
    ReadResult<QString> readText(const QString &path) override { return memory.readText(path); }
    ReadResult<FileBytes> readBytes(const QString &path, qint64 limit) override {
      return memory.readBytes(path, limit);
    }
  } files;
  for (int i = 0; i < 20; ++i)
    files.memory.setFile(QStringLiteral("/u/f%1.mib").arg(i, 2, 10, QChar(u'0')), header("OTHER-MIB"));
  files.memory.setFile(QStringLiteral("/u/g.mib"), header("BAR-MIB"));
  ModuleFileCache cache(files);
  const auto find = [&](const char *module) {
    return findModuleInFolder(cache, QString::fromLatin1(module), QStringLiteral("/u/"), QString(), nullptr);
  };
  EXPECT_EQ(find("BAR-MIB"), QStringLiteral("/u/g.mib"));
  for (int round = 0; round < 2000; ++round) {
    const bool odd = round % 2;
    files.memory.setFile(QStringLiteral("/u/f07.mib"),
                         header(odd ? "ODD-MODULE-WITH-A-LONG-NAME" : "EVEN-MODULE"));
    cache.beginImport();
    ASSERT_EQ(find(odd ? "ODD-MODULE-WITH-A-LONG-NAME" : "EVEN-MODULE"), QStringLiteral("/u/f07.mib"))
        << round;
    ASSERT_EQ(find(odd ? "EVEN-MODULE" : "ODD-MODULE-WITH-A-LONG-NAME"), QString()) << round;
    ASSERT_EQ(find("BAR-MIB"), QStringLiteral("/u/g.mib")) << round;
  }
  EXPECT_EQ(files.memory.readCount(), 21 + 2000);
}

TEST_F(ModuleSearchTest, MissingFolderFindsNothing) {
  EXPECT_EQ(findModuleInFolder(cache, QStringLiteral("FOO"), QStringLiteral("/nowhere/"), QString(), nullptr),
            QString());
}

}  // namespace

namespace {

// The real file system, recording which files are read.
class RecordingDiskSource final : public FileSource {
public:
  QStringList listFiles(const QString &folder) override { return m_disk.listFiles(folder); }
  FileStamp stamp(const QString &path) override { return m_disk.stamp(path); }
  ReadResult<QString> readText(const QString &path) override {
    reads.append(path.mid(path.lastIndexOf(u'/') + 1));
    return m_disk.readText(path);
  }
  ReadResult<FileBytes> readBytes(const QString &path, qint64 limit) override {
    reads.append(path.mid(path.lastIndexOf(u'/') + 1));
    return m_disk.readBytes(path, limit);
  }
  QStringList reads;

private:
  DiskFileSource m_disk;
};

}  // namespace

// The header scan reads the candidates of its masks only: a firmware image beside the MIB
// files is never opened, and a candidate far larger than any MIB file is skipped.
TEST(HeaderScanFiles, OnlyCandidatesOfAFittingSizeAreRead) {
  QTemporaryDir dir;
  const QString folder = dir.path() + u'/';
  auto write = [&](const QString &name, const QByteArray &bytes) {
    QFile file(folder + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  };
  write(QStringLiteral("A.mib"), "OTHER-MIB DEFINITIONS ::= BEGIN\nEND\n");
  write(QStringLiteral("firmware.bin"), QByteArray(1 << 20, 'x') + "BAR-MIB DEFINITIONS ::= BEGIN\nEND\n");
  write(QStringLiteral("notes.doc"), "BAR-MIB DEFINITIONS ::= BEGIN\nEND\n");
  write(QStringLiteral("z.my"), "BAR-MIB DEFINITIONS ::= BEGIN\nEND\n");
  {
    QFile big(folder + QStringLiteral("big.mib"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(65 * 1024 * 1024));  // sparse: takes no disk space
  }
  RecordingDiskSource files;
  ModuleFileCache cache(files);
  EXPECT_EQ(findModuleInFolder(cache, QStringLiteral("BAR-MIB"), folder, QString(), nullptr),
            folder + u"z.my");
  EXPECT_EQ(files.reads, (QStringList{QStringLiteral("A.mib"), QStringLiteral("z.my")}));
}

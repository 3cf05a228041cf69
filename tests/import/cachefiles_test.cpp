#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <functional>
#include <future>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "mibimport.h"
#include "moduleindex.h"
#include "oidlibrary.h"
#include "parsedmodulestore.h"
#include "qtprinters.h"
#include "rowname.h"

namespace {

// The files an import keeps for later processes (stored parses, module indexes) are outside
// input and a convenience: whatever stands at their paths, and whether they can be written at
// all, an import gives the library it gives without them, and never waits.

// CACHE-MIB imports from a module that only the header scan finds, so that every cache file is read.
const char kMib[] =
    "CACHE-MIB DEFINITIONS ::= BEGIN\n"
    "IMPORTS OBJECT-TYPE, Integer32 FROM SNMPv2-SMI helper FROM HELPER-MIB;\n"
    "cache OBJECT IDENTIFIER ::= { helper 4343 }\n"
    "cacheValue OBJECT-TYPE SYNTAX Integer32 MAX-ACCESS read-only STATUS current DESCRIPTION \"v\"\n"
    "    ::= { cache 1 }\n"
    "END\n";

class CacheFiles : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(temp.isValid());
    mibs = temp.path() + QStringLiteral("/mibs/");
    cache = temp.path() + QStringLiteral("/cache");
    ASSERT_TRUE(QDir().mkpath(mibs));
    write(QStringLiteral("CACHE-MIB.mib"), kMib);
    write(QStringLiteral("helper.txt"),
          "HELPER-MIB DEFINITIONS ::= BEGIN\nIMPORTS enterprises FROM SNMPv2-SMI;\n"
          "helper OBJECT IDENTIFIER ::= { enterprises 1 }\nEND\n");
    QFile smi(QStringLiteral(TOLVANE_SOURCE_DIR "/stdmib/SNMPv2-SMI.mib"));
    ASSERT_TRUE(smi.open(QIODevice::ReadOnly));
    write(QStringLiteral("SNMPv2-SMI.mib"), smi.readAll());
    // Old enough to be kept: files and folder changed an hour ago.
    const timeval past[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimes(QFile::encodeName(mibs).constData(), past), 0);
  }

  void write(const QString &name, const QByteArray &bytes) {
    QFile file(mibs + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.flush();
    ASSERT_TRUE(
        file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
  }

  // One process's import of CACHE-MIB with the caches in `cache`; the saved library, or the
  // error's text.
  QByteArray import() {
    DiskFileSource files;
    ImportSession session(ProgramFolder(QStringLiteral(TOLVANE_SOURCE_DIR)), files);
    session.modules().setIndexFolder(cache + QStringLiteral("/module-index"));
    session.setModuleStore(ParsedModuleStore(cache + QStringLiteral("/parsed-modules")));
    OidLibrary library;
    try {
      importMibFile(library, mibs + QStringLiteral("CACHE-MIB.mib"), ImportFolders{mibs, mibs, {}}, session);
    } catch (const Error &e) {
      return e.message().toUtf8();
    }
    return library.saveToBytes();
  }

  QString storeEntry(const QString &module) const {
    return ParsedModuleStore(cache + QStringLiteral("/parsed-modules")).entryPath(mibs + module);
  }
  QString folderIndex() const {
    return ModuleIndex::cachePath(cache + QStringLiteral("/module-index"), QDir(mibs).absolutePath() + u'/');
  }

  QTemporaryDir temp;
  QString mibs, cache;
};

// A FIFO where a cache file belongs would block the first read of it until something writes to
// it. Each import here runs beside a watch: should it still wait after the limit, the watch opens
// the FIFO for writing, so the read ends and the test fails instead of hanging.
TEST_F(CacheFiles, FifosNamedLikeCacheFilesAreIgnoredNotWaitedFor) {
  const QByteArray expected = import();
  ASSERT_TRUE(expected.contains("1.3.6.1.4.1.1.4343.1.0")) << expected.toStdString();
  struct Case {
    const char *what;
    std::function<QString()> path;
  } cases[] = {
      {"stored parse of the chosen file", [&] { return storeEntry(QStringLiteral("CACHE-MIB.mib")); }},
      {"stored parse of an imported module", [&] { return storeEntry(QStringLiteral("SNMPv2-SMI.mib")); }},
      {"module index of the folder", [&] { return folderIndex(); }},
      {"the folder's own module index",
       [&]() -> QString { return mibs + QString::fromUtf16(ModuleIndex::kFolderIndexName); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    import();  // every cache file in place
    const QByteArray fifo = QFile::encodeName(c.path());
    ::unlink(fifo.constData());
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0) << fifo.constData();

    std::future<QByteArray> run = std::async(std::launch::async, [this] { return import(); });
    if (run.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      ADD_FAILURE() << "the import waits for the FIFO";
      for (int i = 0; i < 100 && run.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready;
           ++i) {
        const int writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
      }
    }
    EXPECT_EQ(run.get(), expected);
    ::unlink(fifo.constData());
  }
}

// Sets a file-size limit for as long as it lives, with SIGXFSZ ignored (as the programs ignore
// it), so that writes beyond the limit fail with EFBIG.
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes) {
    m_handler = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &m_old);
    rlimit limit = m_old;
    limit.rlim_cur = bytes;
    m_set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_handler);
  }
  bool isSet() const { return m_set; }
  FileSizeLimit(const FileSizeLimit &) = delete;
  FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
  rlimit m_old{};
  void (*m_handler)(int) = nullptr;
  bool m_set = false;
};

TEST_F(CacheFiles, CacheWritesCutByAFileSizeLimitLeaveTheImportWhole) {
  QTemporaryDir clean;
  const QString cleanCache = std::exchange(cache, clean.path());
  const QByteArray expected = import();
  cache = cleanCache;
  ASSERT_TRUE(expected.contains("1.3.6.1.4.1.1.4343.1.0")) << expected.toStdString();
  for (int round = 0; round < 2; ++round) {  // an empty cache, then one the first round left
    SCOPED_TRACE(round);
    QByteArray limited;
    {
      const FileSizeLimit limit(1024);
      ASSERT_TRUE(limit.isSet());
      limited = import();
    }
    EXPECT_EQ(limited, expected);
    // The limit did cut the writes: the stored parse of the standard module is larger than it.
    EXPECT_FALSE(QFile::exists(storeEntry(QStringLiteral("SNMPv2-SMI.mib"))));
  }
  EXPECT_EQ(import(), expected);  // and without the limit, the caches fill as ever
  EXPECT_TRUE(QFile::exists(storeEntry(QStringLiteral("SNMPv2-SMI.mib"))));
}

}  // namespace

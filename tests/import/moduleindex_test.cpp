#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <functional>

#include <sys/time.h>
#include <unistd.h>

#include "cachefile.h"
#include "filesource.h"
#include "moduleindex.h"
#include "modulesearch.h"
#include "qtprinters.h"

namespace {

// A folder of MIB files on disk and a cache folder for its index. Each "process" is a fresh
// module cache over the real file system, as a new tolvane-cli run would have.
class ModuleIndexTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(temp.isValid());
    QDir(temp.path() + QStringLiteral("/mibs")).removeRecursively();
    QDir(temp.path() + QStringLiteral("/cache")).removeRecursively();
    ASSERT_TRUE(QDir(temp.path()).mkpath(QStringLiteral("mibs")));
    mibs = temp.path() + QStringLiteral("/mibs/");
    cacheFolder = temp.path() + QStringLiteral("/cache");
    // Files not named after their modules, so only the header scan finds them.
    for (int i = 0; i < 8; ++i) write(QStringLiteral("f%1.mib").arg(i), QStringLiteral("MOD%1-MIB").arg(i));
    write(QStringLiteral("g.my"), QStringLiteral("MOD3-MIB"));  // a second file of one module
    write(QStringLiteral("notes.txt"), QString(), "no header at all\n");
  }

  // Writes a module file with the modification time `age` seconds ago (old enough to be kept).
  void write(const QString &name, const QString &module, const QByteArray &text = QByteArray(),
             int age = 3600) {
    QFile file(mibs + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.isEmpty() ? module.toLatin1() + " DEFINITIONS ::= BEGIN\nEND\n" : text);
    file.flush();  // before the time is set: a later write would set it again
    ASSERT_TRUE(file.setFileTime(m_base.addSecs(-age), QFileDevice::FileModificationTime));
  }

  QStringList modules() const {
    QStringList out;
    for (int i = 0; i < 9; ++i) out.append(QStringLiteral("MOD%1-MIB").arg(i));
    return out;
  }

  // What one process finds for every module, with how many files it read and how many times it
  // listed the folder.
  struct Run {
    QStringList found;
    int reads = 0;
    int listings = 0;
  };
  Run run(const QString &indexFolder) {
    CountingDisk files;
    ModuleFileCache cache(files);
    cache.setIndexFolder(indexFolder);
    Run out;
    const SearchProgress progress = [&out](const QString &, const QString &) { ++out.reads; };
    for (const QString &module : modules())
      out.found.append(findModuleInFolder(cache, module, mibs, QString(), progress));
    out.listings = files.listings;
    return out;
  }

  // The file system, counting folder listings.
  struct CountingDisk final : FileSource {
    DiskFileSource disk;
    int listings = 0;
    QStringList listFiles(const QString &folder) override {
      ++listings;
      return disk.listFiles(folder);
    }
    bool listingFollowedLinks(const QString &folder) const override {
      return disk.listingFollowedLinks(folder);
    }
    FileStamp stamp(const QString &path) override { return disk.stamp(path); }
    QList<FileStamp> stamps(const QString &folder, const QStringList &names) override {
      return disk.stamps(folder, names);
    }
    ReadResult<QString> readText(const QString &path) override { return disk.readText(path); }
    ReadResult<FileBytes> readBytes(const QString &path, qint64 limit) override {
      return disk.readBytes(path, limit);
    }
  };

  // Sets the folder's modification time `age` seconds back, as of a folder left alone for a while.
  void ageFolder(int age = 3600) {
    const qint64 when = m_base.addSecs(-age).toSecsSinceEpoch();
    const struct timeval times[2] = {{time_t(when), 0}, {time_t(when), 0}};
    ASSERT_EQ(::utimes(QFile::encodeName(mibs).constData(), times), 0);
  }
  Run withIndex() { return run(cacheFolder); }
  // The scan without any index: what every indexed run must find.
  QStringList expected() { return run(QString()).found; }

  QString cacheFile() const { return ModuleIndex::cachePath(cacheFolder, QDir(mibs).absolutePath() + u'/'); }

  QTemporaryDir temp;
  QString mibs, cacheFolder;

private:
  QDateTime m_base = QDateTime::currentDateTimeUtc();
};

TEST_F(ModuleIndexTest, ALaterProcessReadsNoUnchangedFile) {
  const Run first = withIndex();
  EXPECT_EQ(first.found, expected());
  EXPECT_EQ(first.reads, 10);
  EXPECT_TRUE(QFile::exists(cacheFile()));
  const Run second = withIndex();
  EXPECT_EQ(second.found, first.found);
  EXPECT_EQ(second.reads, 0);
}

// A folder left alone is listed once; the next processes take the listing from the index until
// the folder changes, and never when the listing followed a link or the folder changed just now.
TEST_F(ModuleIndexTest, AFolderLeftAloneIsListedOnce) {
  struct Case {
    const char *what;
    std::function<void()> change;  // between the second and the third process
    int third, fourth;             // listings of the third and the fourth process
  } cases[] = {
      {"nothing changed", [] {}, 0, 0},
      // Changed just now: listed again, and again until the folder has been left alone.
      {"a file added", [this] { write(QStringLiteral("a.mib"), QStringLiteral("MOD5-MIB")); }, 1, 1},
      {"a file added, the folder then left alone",
       [this] {
         write(QStringLiteral("a.mib"), QStringLiteral("MOD5-MIB"));
         ageFolder(1800);
       },
       1, 0},
      {"a file removed", [this] { QFile::remove(mibs + QStringLiteral("f2.mib")); }, 1, 1},
      {"a file renamed",
       [this] { QFile::rename(mibs + QStringLiteral("f7.mib"), mibs + QStringLiteral("a.mib")); }, 1, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    ageFolder();
    EXPECT_EQ(withIndex().listings, 1);
    EXPECT_EQ(withIndex().listings, 0);
    c.change();
    const Run after = withIndex();
    EXPECT_EQ(after.found, expected());
    EXPECT_EQ(after.listings, c.third);
    EXPECT_EQ(withIndex().listings, c.fourth);
  }

  // A link's target may go without a change of the folder: such a listing is never kept.
  SetUp();
  ASSERT_TRUE(QFile::copy(mibs + QStringLiteral("f5.mib"), temp.path() + QStringLiteral("/target.mib")));
  ASSERT_TRUE(QFile::remove(mibs + QStringLiteral("f5.mib")));
  ASSERT_TRUE(QFile::link(temp.path() + QStringLiteral("/target.mib"), mibs + QStringLiteral("f5.mib")));
  ageFolder();
  EXPECT_EQ(withIndex().found, expected());
  EXPECT_EQ(withIndex().listings, 1);
  ASSERT_TRUE(QFile::remove(temp.path() + QStringLiteral("/target.mib")));
  const Run gone = withIndex();
  EXPECT_EQ(gone.found, expected());
  EXPECT_EQ(gone.found.at(5), QString());
}

TEST_F(ModuleIndexTest, ChangedFilesAreReadAgainAndGiveTheScansResult) {
  struct Case {
    const char *what;
    std::function<void()> change;
    int reads;  // files the next process has to read
  } cases[] = {
      {"added", [this] { write(QStringLiteral("a.mib"), QStringLiteral("MOD5-MIB")); }, 1},
      {"removed", [this] { QFile::remove(mibs + QStringLiteral("f2.mib")); }, 0},
      {"renamed", [this] { QFile::rename(mibs + QStringLiteral("f7.mib"), mibs + QStringLiteral("a.mib")); },
       1},
      {"changed in place, same size",
       [this] { write(QStringLiteral("f4.mib"), QStringLiteral("MOD6-MIB"), QByteArray(), 3000); }, 1},
      {"header added to a file",
       [this] { write(QStringLiteral("notes.txt"), QString(), "MOD8-MIB DEFINITIONS ::= BEGIN\n", 3000); },
       1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();  // a fresh folder and cache for each case
    withIndex();
    c.change();
    const Run after = withIndex();
    EXPECT_EQ(after.found, expected());
    EXPECT_EQ(after.reads, c.reads);
    EXPECT_EQ(withIndex().reads, 0);  // and the index now holds the change
  }
}

TEST_F(ModuleIndexTest, DamagedIndexIsRebuiltNeverTrusted) {
  // An index that would send every module to the wrong file if it were believed.
  const QString absolute = QDir(mibs).absolutePath() + u'/';
  ModuleIndex lying(absolute);
  {
    DiskFileSource files;
    const QStringList names = files.listFiles(mibs);
    for (const QString &name : names) lying.insert(name, files.stamp(mibs + name), u"MOD0-MIB");
  }
  const QByteArray lyingBytes = lying.toBytes();
  QByteArray flipped = lyingBytes;
  flipped[flipped.size() - 3] = char(flipped[flipped.size() - 3] ^ 0x20);
  QByteArray otherVersion = lyingBytes;
  otherVersion[8] = char(otherVersion[8] + 1);
  const QByteArray otherFolder = [&] {
    ModuleIndex other(absolute + QStringLiteral("elsewhere/"));
    for (const ModuleIndex::Entry &entry : lying.entries())
      other.insert(lying.textOf(entry.name), entry.stamp, lying.textOf(entry.module));
    return other.toBytes();
  }();

  struct Case {
    const char *what;
    QByteArray bytes;
  } cases[] = {
      {"empty", QByteArray()},
      {"truncated in the header", lyingBytes.left(20)},
      {"truncated in the entries", lyingBytes.left(lyingBytes.size() - 5)},
      {"one byte changed", flipped},
      {"another version", otherVersion},
      {"another folder's index", otherFolder},
      {"garbage", QByteArray(4096, '\xA5')},
      {"magic then garbage", QByteArray("TLVMODIX") + QByteArray(1000, '\xFF')},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(QDir().mkpath(cacheFolder));
    QFile file(cacheFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(c.bytes);
    file.close();
    const Run damaged = withIndex();
    EXPECT_EQ(damaged.found, expected());
    EXPECT_EQ(damaged.reads, 10);
    EXPECT_EQ(withIndex().reads, 0);  // rewritten whole
  }
  // The lying index itself is intact and matches every stamp, and is believed: the cases above
  // were refused for their damage, not for their content.
  QFile file(cacheFile());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(lyingBytes);
  file.close();
  const Run lied = withIndex();
  EXPECT_EQ(lied.found.at(0), mibs + QStringLiteral("f0.mib"));
  EXPECT_EQ(lied.found.at(1), QString());  // by the index, no file declares MOD1-MIB
  EXPECT_EQ(lied.reads, 0);
}

TEST_F(ModuleIndexTest, ImportWorksWhenTheIndexCannotBeWritten) {
  QFile blocker(temp.path() + QStringLiteral("/blocker"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const QString unwritable = temp.path() + QStringLiteral("/blocker/cache");
  const Run first = run(unwritable);
  EXPECT_EQ(first.found, expected());
  EXPECT_EQ(run(unwritable).reads, 10);
}

TEST_F(ModuleIndexTest, RecentlyChangedFilesAreNotKept) {
  // Written just now: a rewrite within the timestamps' resolution would keep the same stamp.
  write(QStringLiteral("fresh.mib"), QStringLiteral("MOD2-MIB"), QByteArray(), 0);
  withIndex();
  const Run second = withIndex();
  EXPECT_EQ(second.found, expected());
  EXPECT_EQ(second.reads, 1);
}

// A process that finds its module among the *.mib files never looks at the other candidates:
// what an earlier process read of those must stay in the index it writes.
TEST_F(ModuleIndexTest, AProcessThatReadsOnlySomeCandidatesKeepsTheOthers) {
  withIndex();  // reads every candidate once
  {
    DiskFileSource files;
    ModuleFileCache cache(files);
    cache.setIndexFolder(cacheFolder);
    write(QStringLiteral("f0.mib"), QStringLiteral("MOD0-MIB"), QByteArray(), 3000);  // changed: saved again
    EXPECT_EQ(findModuleInFolder(cache, QStringLiteral("MOD0-MIB"), mibs, QString(), nullptr),
              mibs + u"f0.mib");
  }
  const Run later = withIndex();
  EXPECT_EQ(later.found, expected());
  EXPECT_EQ(later.reads, 0);
}

TEST_F(ModuleIndexTest, FolderCarriesItsOwnIndex) {
  // What the build writes for stdmib/: the first process needs no cache of its own.
  {
    DiskFileSource files;
    ModuleFileCache cache(files);
    cache.setIndexFolder(temp.path() + QStringLiteral("/build-cache"));
    findModuleInFolder(cache, QStringLiteral("NONE"), mibs, QString(), nullptr);
  }
  ASSERT_TRUE(QFile::copy(
      ModuleIndex::cachePath(temp.path() + QStringLiteral("/build-cache"), QDir(mibs).absolutePath() + u'/'),
      mibs + QString::fromUtf16(ModuleIndex::kFolderIndexName)));
  const Run first = withIndex();
  EXPECT_EQ(first.found, expected());
  EXPECT_EQ(first.reads, 0);
  EXPECT_FALSE(QFile::exists(cacheFile()));  // nothing to add to what the folder knows

  // A file changed since the folder's index was written is read, and kept in the cache.
  write(QStringLiteral("f1.mib"), QStringLiteral("MOD0-MIB"), QByteArray(), 3000);
  const Run changed = withIndex();
  EXPECT_EQ(changed.found, expected());
  EXPECT_EQ(changed.reads, 1);
  EXPECT_EQ(withIndex().reads, 0);
}

TEST(ModuleIndexFile, RoundTripsAndRefusesEveryTruncation) {
  ModuleIndex index(QStringLiteral("/m/\u00e9t\u00e9/"));
  index.insert(u"b\u00fc.txt", {true, 0, -5}, QString());
  index.insert(u"a.mib", {true, 120, 1700000000123456789}, u"A-MIB");
  index.setListing(
      ModuleIndex::Listing{{true, 4096, 1700000000000000000},
                           {QStringLiteral("a.mib"), QStringLiteral("b\u00fc.txt"), QStringLiteral("c")}});
  const QByteArray bytes = index.toBytes();
  const std::optional<ModuleIndex> back = ModuleIndex::fromBytes(bytes, index.folder());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, index);
  EXPECT_EQ(back->find(u"a.mib", {true, 120, 1700000000123456789}), QStringView(u"A-MIB"));
  EXPECT_FALSE(back->find(u"a.mib", {true, 121, 1700000000123456789}));
  EXPECT_FALSE(back->find(u"A.mib", {true, 120, 1700000000123456789}));  // names compare exactly
  for (qsizetype length = 0; length < bytes.size(); ++length)
    EXPECT_FALSE(ModuleIndex::fromBytes(QByteArrayView(bytes).first(length), index.folder())) << length;
  EXPECT_FALSE(ModuleIndex::fromBytes(QByteArray(bytes + '\0'), index.folder()));
  EXPECT_FALSE(ModuleIndex::fromBytes(bytes, QStringLiteral("/m/")));
}

// Payloads whose header and checksum are right: only the reader's own checks stand between them
// and the module search, which binary-searches the names and slices the pool.
TEST(ModuleIndexFile, RefusesIntactPayloadsThatBreakItsRules) {
  const QString folder = QStringLiteral("/f/");
  struct Name {
    quint32 at, size;
  };
  struct Payload {
    QString pool = QStringLiteral("a.mibA-MIBb.mibB-MIB.hidden");
    std::vector<std::pair<Name, Name>> entries{{{0, 5}, {5, 5}}, {{10, 5}, {15, 5}}};
    std::vector<Name> listed{{0, 5}, {10, 5}};
    QByteArray bytes() const {
      CacheWriter out;
      out.u32(quint32(QStringLiteral("/f/").size()));
      out.utf16(u"/f/");
      out.u32(quint32(pool.size()));
      out.utf16(pool);
      out.u32(quint32(entries.size()));
      for (const auto &[name, module] : entries) {
        out.u32(name.at);
        out.u32(name.size);
        out.u32(module.at);
        out.u32(module.size);
        out.i64(100);
        out.i64(1700000000000000000);
      }
      out.u32(1);
      out.i64(4096);
      out.i64(1700000000000000000);
      out.u32(quint32(listed.size()));
      for (const Name &name : listed) {
        out.u32(name.at);
        out.u32(name.size);
      }
      return sealed(out.bytes());
    }
    static QByteArray sealed(const QByteArray &payload) {
      QByteArray bytes = ModuleIndex(QStringLiteral("/f/")).toBytes().first(12);  // magic and version
      char word[8];
      qToLittleEndian(quint32(payload.size()), word);
      bytes.append(word, 4);
      qToLittleEndian(cacheChecksum(payload), word);
      bytes.append(word, 8);
      return bytes + payload;
    }
  };
  const std::optional<ModuleIndex> valid = ModuleIndex::fromBytes(Payload().bytes(), folder);
  ASSERT_TRUE(valid.has_value());
  EXPECT_EQ(valid->find(u"b.mib", {true, 100, 1700000000000000000}), QStringView(u"B-MIB"));
  EXPECT_EQ(valid->listing()->names, (QStringList{QStringLiteral("a.mib"), QStringLiteral("b.mib")}));

  struct Case {
    const char *what;
    std::function<void(Payload &)> change;
  } cases[] = {
      {"entries out of order", [](Payload &p) { std::swap(p.entries[0], p.entries[1]); }},
      {"an entry twice", [](Payload &p) { p.entries[1] = p.entries[0]; }},
      {"names equal but for case, the capital last", [](Payload &p) { p.pool.replace(10, 1, u'A'); }},
      {"a name past the pool",
       [](Payload &p) {
         p.entries[1].first = {10, 100};
       }},
      {"a module past the pool",
       [](Payload &p) {
         p.entries[1].second = {0xFFFFFFF0u, 0x20};
       }},
      {"an empty name",
       [](Payload &p) {
         p.entries[0].first = {0, 0};
       }},
      {"a name with a separator", [](Payload &p) { p.pool.replace(1, 1, u'/'); }},
      {"listed names out of order", [](Payload &p) { std::swap(p.listed[0], p.listed[1]); }},
      {"a listed name twice", [](Payload &p) { p.listed[1] = p.listed[0]; }},
      {"a hidden listed name",
       [](Payload &p) {
         p.listed.insert(p.listed.begin(), {20, 7});
       }},
      {"a listed name past the pool",
       [](Payload &p) {
         p.listed[1] = {26, 2};
       }},
  };
  for (const Case &c : cases) {
    Payload payload;
    c.change(payload);
    EXPECT_FALSE(ModuleIndex::fromBytes(payload.bytes(), folder)) << c.what;
  }
}

}  // namespace

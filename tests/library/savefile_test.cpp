// Saving over files that others share, and files that are no regular files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <functional>

#include "libraryerror.h"
#include "oidlibrary.h"
#include "savefile.h"
#include "testutil.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr uid_t kOtherUser = 65534;
constexpr gid_t kOtherGroup = 65534;

// Runs `step` in a child process and returns its exit code, or -1 when it did not exit (a
// signal, or more than 20 seconds: a save waiting on a FIFO).
int runInChild(const std::function<int()> &step) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    ::alarm(20);
    _exit(step());
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

struct stat statOf(const QString &path) {
  struct stat info {};
  EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path;
  return info;
}

void writeBytes(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// A library of `entries` entries with long descriptions, so that its file is large.
std::unique_ptr<OidLibrary> libraryOf(int entries, const QString &tag) {
  auto lib = std::make_unique<OidLibrary>();
  for (int i = 0; i < entries; ++i) {
    auto entry = std::make_unique<OidEntry>();
    entry->name = tag + u'|' + QString::number(i);
    entry->oid = u"1.3.6.1.4.1.99."_s + QString::number(i);
    entry->description = QString(200, u'd');
    lib->add(std::move(entry));
  }
  return lib;
}

class SaveFile : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // Other users reach the files below (the folder of a QTemporaryDir is the owner's only).
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
  }
  QTemporaryDir dir;
};

}  // namespace

// The new file replacing the old one is given the old one's owner, group and mode: a team's
// file stays the team's, and a read-only file saved by root stays read-only.
TEST_F(SaveFile, ReplacingKeepsOwnerGroupAndMode) {
  if (geteuid() != 0) GTEST_SKIP() << "giving files to other users takes root";
  struct Case {
    uid_t owner;
    gid_t group;
    mode_t mode;
  } cases[] = {
      {kOtherUser, kOtherGroup, 0660},
      {0, kOtherGroup, 0640},
      {kOtherUser, 0, 0604},
      {0, 0, 0444},
  };
  const std::unique_ptr<OidLibrary> lib = libraryOf(3, u"NEW"_s);
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.owner << ':' << c.group << " mode " << std::oct << c.mode);
    const QString path = dir.filePath(u"team.vqlib"_s);
    writeBytes(path, "old");
    const QByteArray name = QFile::encodeName(path);
    ASSERT_EQ(::chown(name.constData(), c.owner, c.group), 0);
    ASSERT_EQ(::chmod(name.constData(), c.mode), 0);
    lib->saveToFile(path);
    const struct stat after = statOf(path);
    EXPECT_EQ(after.st_uid, c.owner);
    EXPECT_EQ(after.st_gid, c.group);
    EXPECT_EQ(after.st_mode & 07777, c.mode);
    EXPECT_EQ(testutil::readFile(path), lib->saveToBytes());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"team.vqlib"_s})
        << "a file left beside it";
    QFile::remove(path);
  }
}

// Where the new file cannot take the old one's place, the old file is rewritten: every name of
// a hard-linked file sees the new content, and another user's writable file in a sticky folder
// (which this user may not replace) is saved, keeping its owner.
TEST_F(SaveFile, FilesThatCannotBeReplacedAreWrittenInPlace) {
  const std::unique_ptr<OidLibrary> lib = libraryOf(3, u"NEW"_s);
  const QByteArray expected = lib->saveToBytes();

  const QString path = dir.filePath(u"linked.vqlib"_s);
  const QString otherName = dir.filePath(u"other-name.vqlib"_s);
  writeBytes(path, "old");
  ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(otherName).constData()), 0);
  const ino_t inode = statOf(path).st_ino;
  lib->saveToFile(path);
  EXPECT_EQ(testutil::readFile(otherName), expected) << "the other name kept the old content";
  EXPECT_EQ(statOf(path).st_ino, inode);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "a file left beside it";

  if (geteuid() != 0) GTEST_SKIP() << "the sticky-folder case needs a file of another user (root)";
  const QString sticky = dir.filePath(u"shared"_s);
  ASSERT_TRUE(QDir().mkpath(sticky));
  ASSERT_EQ(::chmod(QFile::encodeName(sticky).constData(), 01777), 0);
  const QString shared = sticky + u"/shared.vqlib"_s;
  writeBytes(shared, "root's old content");
  ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0666), 0);
  const int result = runInChild([&] {
    if (setgid(kOtherGroup) != 0 || setuid(kOtherUser) != 0) return 90;
    try {
      lib->saveToFile(shared);
    } catch (const LibraryError &e) {
      std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
      return 1;
    }
    return 0;
  });
  ASSERT_NE(result, 90) << "could not take another user's identity";
  EXPECT_EQ(result, 0) << "the save failed";
  EXPECT_EQ(testutil::readFile(shared), expected);
  EXPECT_EQ(statOf(shared).st_uid, 0u);
  EXPECT_EQ(QDir(sticky).entryList(QDir::Files), QStringList{u"shared.vqlib"_s}) << "a file left beside it";
}

// A save that fails on a file-size limit (SIGXFSZ ignored, as both programs do) says "File too
// large" and leaves the old file whole: replaced files through the temporary file, files
// written in place because the old content is put back.
TEST_F(SaveFile, AWriteBeyondTheFileSizeLimitFailsWithItsReasonAndKeepsTheOldFile) {
  struct Case {
    const char *what;
    bool secondName;  // a hard link makes the save write in place
  } cases[] = {{"replaced", false}, {"written in place", true}};
  const QByteArray old = libraryOf(40, u"OLD"_s)->saveToBytes();
  const std::unique_ptr<OidLibrary> larger = libraryOf(400, u"NEW"_s);
  const rlim_t limit = rlim_t(old.size()) + 4096;
  ASSERT_GT(larger->saveToBytes().size(), qsizetype(2 * limit));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir folder;
    const QString path = folder.filePath(u"lib.vqlib"_s);
    writeBytes(path, old);
    if (c.secondName) {
      ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(path + u".link"_s).constData()),
                0);
    }
    const int result = runInChild([&] {
      std::signal(SIGXFSZ, SIG_IGN);
      const struct rlimit fileSize = {limit, limit};
      if (setrlimit(RLIMIT_FSIZE, &fileSize) != 0) return 90;
      try {
        larger->saveToFile(path);
      } catch (const LibraryError &e) {
        std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return e.message().contains(u"\"" + path + u"\": File too large") ? 0 : 2;
      }
      return 1;
    });
    ASSERT_NE(result, 90);
    EXPECT_EQ(result, 0) << (result == 1 ? "saved beyond the limit" : "another message, or killed");
    EXPECT_EQ(testutil::readFile(path), old) << "the old content is lost";
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), c.secondName ? 2 : 1)
        << "a file left beside it";
  }
}

// Opening a FIFO waits for the other end; a device never ends. Reading and saving a library
// refuse both at once with a message naming what the file is, and leave them as they are.
TEST_F(SaveFile, FilesThatAreNotRegularAreRefusedWithoutWaiting) {
  const QString fifo = dir.filePath(u"fifo.vqlib"_s);
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  struct Case {
    QString path;
    QString kind;
  } cases[] = {
      {fifo, u"a FIFO, not a regular file"_s},
      {u"/dev/null"_s, u"a character device, not a regular file"_s},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    const int result = runInChild([&] {
      OidLibrary lib;
      int failures = 0;
      try {
        lib.loadFile(c.path);
        failures |= 1;
      } catch (const LibraryError &e) {
        if (!e.message().contains(u"Cannot open file \"" + c.path + u"\": it is " + c.kind)) failures |= 4;
      }
      try {
        lib.saveToFile(c.path);
        failures |= 2;
      } catch (const LibraryError &e) {
        if (!e.message().contains(u"\"" + c.path + u"\": it is " + c.kind)) failures |= 8;
      }
      return failures;
    });
    EXPECT_EQ(result, 0) << "-1: waited or crashed; 1: read, 2: saved, 4/8: another message";
  }
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the FIFO was replaced";
}

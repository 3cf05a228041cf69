#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "mibimport.h"
#include "oidlibrary.h"
#include "qtprinters.h"
#include "rowname.h"

namespace {

// Files in a searched folder that no import can use: a name that is not valid UTF-8, a file that
// cannot be read, one far larger than any MIB file. Each is skipped with a status text naming it,
// and the search goes on to the folder that holds the module, whichever folder the file is in.

const char kMain[] =
    "MAIN-MIB DEFINITIONS ::= BEGIN\n"
    "IMPORTS OBJECT-TYPE, Integer32, enterprises FROM SNMPv2-SMI\n"
    "        helperNode FROM HELPER-MIB;\n"
    "mainValue OBJECT-TYPE SYNTAX Integer32 MAX-ACCESS read-only STATUS current DESCRIPTION \"v\"\n"
    "    ::= { helperNode 1 }\n"
    "END\n";
const char kHelper[] =
    "HELPER-MIB DEFINITIONS ::= BEGIN\n"
    "IMPORTS enterprises FROM SNMPv2-SMI;\n"
    "helperNode OBJECT IDENTIFIER ::= { enterprises 4242 }\n"
    "END\n";

enum class Folder { User, Standard, Extra };

struct StrayFile {
  const char *what;
  // Makes the stray file in `folder`; returns its name as the status text shows it.
  QString (*make)(const QString &folder);
  const char *reason;  // the start of the status text's reason
  // Whether the search meets it in the folder that holds the module too (the scan of files
  // without an extension comes after the one that finds the module there).
  bool metBesideTheModule = true;
};

void writeFile(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(bytes);
}

// A file that this process cannot read. Mode 000 keeps out everyone but root; root reads any
// mode, so as root the file is a link to a kernel file that refuses every read.
void makeUnreadable(const QString &path) {
  if (::geteuid() != 0) {
    writeFile(path, kHelper);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0);
  } else {
    ASSERT_EQ(::symlink("/proc/self/clear_refs", QFile::encodeName(path).constData()), 0);
  }
}

// A sparse file of 65 MB: takes no disk space.
void makeHuge(const QString &path) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_TRUE(file.resize(65 * 1024 * 1024));
}

const StrayFile kStrayFiles[] = {
    {"name not valid UTF-8",
     [](const QString &folder) {
       // "café.txt" in Latin-1, as an old archive may leave it
       const QByteArray name = QFile::encodeName(folder) + "caf\xe9.txt";
       const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
       EXPECT_GE(fd, 0);
       if (fd >= 0) ::close(fd);
       return QStringLiteral("caf\\xE9.txt");
     },
     "its name is not valid UTF-8"},
    {"unreadable header-scan candidate",
     [](const QString &folder) {
       makeUnreadable(folder + QStringLiteral("aaa.mib"));
       return QStringLiteral("aaa.mib");
     },
     "Cannot "},
    {"unreadable file of the module's own name",
     [](const QString &folder) {
       makeUnreadable(folder + QStringLiteral("HELPER-MIB.mib"));
       return QStringLiteral("HELPER-MIB.mib");
     },
     "Cannot "},
    {"huge file of the module's own name",
     [](const QString &folder) {
       makeHuge(folder + QStringLiteral("HELPER-MIB.mib"));
       return QStringLiteral("HELPER-MIB.mib");
     },
     "68157440 bytes, more than a MIB file holds"},
    {"huge file without an extension",
     [](const QString &folder) {
       makeHuge(folder + QStringLiteral("HELPER"));
       return QStringLiteral("HELPER");
     },
     "68157440 bytes, more than a MIB file holds", false},
};

struct Row {
  const StrayFile *stray;
  Folder folder;
};

void PrintTo(const Row &row, std::ostream *os) {
  *os << row.stray->what << " in folder " << int(row.folder);
}

std::vector<Row> rows() {
  std::vector<Row> out;
  for (const StrayFile &stray : kStrayFiles)
    for (const Folder folder : {Folder::User, Folder::Standard, Folder::Extra})
      if (folder != Folder::Extra || stray.metBesideTheModule) out.push_back({&stray, folder});
  return out;
}

class UnusableFiles : public ::testing::TestWithParam<Row> {
protected:
  void SetUp() override {
    ASSERT_TRUE(temp.isValid());
    user = temp.path() + QStringLiteral("/user/");
    standard = temp.path() + QStringLiteral("/standard/");
    extra = temp.path() + QStringLiteral("/extra/");
    for (const QString &folder : {user, standard, extra}) ASSERT_TRUE(QDir().mkpath(folder));
    writeFile(user + QStringLiteral("MAIN-MIB.mib"), kMain);
    QFile smi(QStringLiteral(TOLVANE_SOURCE_DIR "/stdmib/SNMPv2-SMI.mib"));
    ASSERT_TRUE(smi.open(QIODevice::ReadOnly));
    writeFile(standard + QStringLiteral("SNMPv2-SMI.mib"), smi.readAll());
    writeFile(extra + QStringLiteral("helper.txt"), kHelper);  // found by its header, last of all
  }

  QTemporaryDir temp;
  QString user, standard, extra;
};

TEST_P(UnusableFiles, AreSkippedWithAStatusTextAndTheSearchGoesOn) {
  const Row &row = GetParam();
  const QString &folder = row.folder == Folder::User       ? user
                          : row.folder == Folder::Standard ? standard
                                                           : extra;
  const QString shown = row.stray->make(folder);

  DiskFileSource files;
  ImportSession session(ProgramFolder(QStringLiteral(TOLVANE_SOURCE_DIR)), files);
  OidLibrary library;
  QStringList status;
  ImportObserver observer;
  observer.onStatus = [&status](const QString &s) { status.append(s); };
  ASSERT_NO_THROW(importMibFile(library, user + QStringLiteral("MAIN-MIB.mib"),
                                ImportFolders{user, standard, {extra}}, session, observer))
      << status.join(u'\n').toStdString();

  const QString skipped = QStringLiteral("Skipped ") + folder + shown +
                          QStringLiteral(" in the module search: ") + QString::fromLatin1(row.stray->reason);
  EXPECT_EQ(status.filter(skipped).size(), 1) << status.join(u'\n').toStdString();
  EXPECT_TRUE(status.contains(QStringLiteral("Load: ") + extra + QStringLiteral("helper.txt")))
      << status.join(u'\n').toStdString();
  ASSERT_EQ(library.count(), 1);
  EXPECT_EQ(library.entry(0)->oid, QStringLiteral("1.3.6.1.4.1.4242.1.0"));
}

std::string rowNameOf(const testing::TestParamInfo<Row> &info) {
  static const char *const folders[] = {"user", "standard", "extra"};
  return rowName(std::string(info.param.stray->what) + " in " + folders[int(info.param.folder)]);
}

INSTANTIATE_TEST_SUITE_P(InEveryFolder, UnusableFiles, testing::ValuesIn(rows()), rowNameOf);

}  // namespace

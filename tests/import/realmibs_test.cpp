#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <cstdio>

#include "importerror.h"
#include "mibimport.h"
#include "mibreader.h"
#include "oidlibrary.h"

namespace {

struct Outcome {
  int ok = 0, falseResult = 0, parseError = 0, otherError = 0, entries = 0;
  QStringList others;
};

// Imports every .mib, .my and .txt file of `folder` into a fresh library each.
Outcome importFolder(const QString &folder, const QString &stdFolder) {
  ImportSession session{ProgramFolder(QStringLiteral(TOLVANE_SOURCE_DIR))};
  Outcome out;
  const QDir dir(folder);
  for (const QFileInfo &info : dir.entryInfoList(QDir::Files, QDir::Name)) {
    const QString suffix = info.suffix().toLower();
    if (suffix != u"mib" && suffix != u"my" && suffix != u"txt")
      continue;
    OidLibrary library;
    try {
      (importMibFile(library, info.absoluteFilePath(), folder, stdFolder, session) ? out.ok : out.falseResult)++;
    } catch (const ParseError &) {
      ++out.parseError;
    } catch (const FileError &e) {
      ++out.otherError;
      out.others.append(info.fileName() + u": " + e.message());
    } catch (const ImportError &e) {
      ++out.otherError;
      out.others.append(info.fileName() + u": " + e.message());
    }
    out.entries += library.count();
  }
  std::printf("%s: %d true, %d false, %d parse error, %d other error, %d entries\n", qUtf8Printable(folder), out.ok,
              out.falseResult, out.parseError, out.otherError, out.entries);
  for (const QString &line : std::as_const(out.others))
    std::printf("  %s\n", qUtf8Printable(line));
  return out;
}

class RealMibs : public ::testing::Test {
protected:
  void SetUp() override {
    if (!QFileInfo::exists(mibs))
      GTEST_SKIP() << "no MIB corpus at " << mibs.toStdString();
  }
  const QString mibs = QStringLiteral(TOLVANE_SHARED_DIR "/mibs/");
};

TEST_F(RealMibs, StandardModulesImportWithOurStandardFolder) {
  const Outcome out = importFolder(mibs + QStringLiteral("rfc/"), QStringLiteral(TOLVANE_SOURCE_DIR "/stdmib/"));
  // Measured: 431 true, 0 false, 11 parse errors (misspelled or unknown imports, reader
  // limits), 21276 entries.
  EXPECT_GE(out.ok, 425);
  EXPECT_LE(out.parseError, 15);
  EXPECT_EQ(out.otherError, 0);
  EXPECT_GE(out.entries, 21000);
}

TEST_F(RealMibs, NetSnmpModulesImportWithTheStandardModulesFolder) {
  const Outcome out = importFolder(mibs + QStringLiteral("net-snmp/"), mibs + QStringLiteral("rfc/"));
  // Measured: 20 true, 0 false, 1 parse error, 333 entries.
  EXPECT_GE(out.ok, 20);
  EXPECT_LE(out.parseError, 1);
  EXPECT_EQ(out.otherError, 0);
  EXPECT_GE(out.entries, 330);
}

// One library over several imports shares and renames lookup tables (optimizeLookups), and each
// pass looks only at the tables changed since a pass last kept them. A library whose tables are
// all looked at again before every import must come out the same.
TEST_F(RealMibs, LookupRenamesDoNotDependOnWhatEarlierPassesKept) {
  QStringList files;
  for (const QFileInfo &info : QDir(mibs + QStringLiteral("cisco/")).entryInfoList({QStringLiteral("*.my")}, QDir::Files, QDir::Name))
    if (files.size() < 12)
      files.append(info.absoluteFilePath());
  ImportSession session{ProgramFolder(QStringLiteral(TOLVANE_SOURCE_DIR))};
  OidLibrary remembering, forgetting;
  auto importInto = [&](OidLibrary &library, const QString &file) {
    try {
      importMibFile(library, file, mibs + QStringLiteral("cisco/"), mibs + QStringLiteral("rfc/"), session);
    } catch (const ParseError &) {
    } catch (const FileError &) {
    } catch (const ImportError &) {
    }
  };
  auto dump = [](const OidLibrary &library) {
    QStringList out;
    for (int i = 0; i < library.count(); ++i)
      out.append(library.entry(i)->name + u' ' + library.entry(i)->lookupName);
    for (int i = 0; i < library.lookups().count(); ++i)
      out.append(library.lookups().keyAt(i));
    return out;
  };
  for (const QString &file : files) {
    importInto(remembering, file);
    for (int i = 0; i < forgetting.lookups().count(); ++i)
      forgetting.lookups().lookupAt(i)->setKeptAt(~quint64(0));
    importInto(forgetting, file);
    ASSERT_EQ(dump(remembering), dump(forgetting)) << "after " << file.toStdString();
  }
  EXPECT_GT(remembering.lookups().count(), 100);
}

}  // namespace

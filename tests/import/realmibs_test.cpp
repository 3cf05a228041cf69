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
  // Measured: 433 true, 0 false, 9 parse errors (misspelled or unknown imports, faulty
  // files), 21476 entries.
  EXPECT_GE(out.ok, 431);
  EXPECT_LE(out.parseError, 11);
  EXPECT_EQ(out.otherError, 0);
  EXPECT_GE(out.entries, 21400);
}

TEST_F(RealMibs, NetSnmpModulesImportWithTheStandardModulesFolder) {
  const Outcome out = importFolder(mibs + QStringLiteral("net-snmp/"), mibs + QStringLiteral("rfc/"));
  // Measured: 20 true, 0 false, 1 parse error, 333 entries.
  EXPECT_GE(out.ok, 20);
  EXPECT_LE(out.parseError, 1);
  EXPECT_EQ(out.otherError, 0);
  EXPECT_GE(out.entries, 330);
}

}  // namespace

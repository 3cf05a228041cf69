#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <string>

#include "importerror.h"
#include "mibimport.h"
#include "mibreader.h"
#include "oidlibrary.h"
#include "programfolder.h"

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
    if (suffix != u"mib" && suffix != u"my" && suffix != u"txt") continue;
    OidLibrary library;
    try {
      (importMibFile(library, info.absoluteFilePath(), ImportFolders{folder, stdFolder, {}}, session).complete
           ? out.ok
           : out.falseResult)++;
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
  std::printf("%s: %d true, %d false, %d parse error, %d other error, %d entries\n", qUtf8Printable(folder),
              out.ok, out.falseResult, out.parseError, out.otherError, out.entries);
  for (const QString &line : std::as_const(out.others)) std::printf("  %s\n", qUtf8Printable(line));
  return out;
}

// The first line where two saved libraries differ, with both versions; empty when they are equal.
std::string firstDifference(const QByteArray &actual, const QByteArray &expected) {
  const QList<QByteArray> a = actual.split('\n'), e = expected.split('\n');
  for (qsizetype i = 0; i < std::max(a.size(), e.size()); ++i) {
    const QByteArray x = a.value(i), y = e.value(i);
    if (x != y)
      return "line " + std::to_string(i + 1) + ": " + x.toStdString() + "\n  expected: " + y.toStdString();
  }
  return std::string();
}

class RealMibs : public ::testing::Test {
protected:
  void SetUp() override {
    if (!QFileInfo::exists(mibs)) GTEST_SKIP() << "no MIB corpus at " << mibs.toStdString();
  }
  const QString mibs = QStringLiteral(TOLVANE_SHARED_DIR "/mibs/");
};

TEST_F(RealMibs, StandardModulesImportWithOurStandardFolder) {
  const Outcome out =
      importFolder(mibs + QStringLiteral("rfc/"), QStringLiteral(TOLVANE_SOURCE_DIR "/stdmib/"));
  // Measured: 433 true, 0 false, 9 parse errors (misspelled or unknown imports, faulty
  // files), 21160 entries (21476 while BITS and OBJECT IDENTIFIER conventions made entries).
  EXPECT_GE(out.ok, 431);
  EXPECT_LE(out.parseError, 11);
  EXPECT_EQ(out.otherError, 0);
  EXPECT_GE(out.entries, 21100);
}

TEST_F(RealMibs, NetSnmpModulesImportWithTheStandardModulesFolder) {
  const Outcome out = importFolder(mibs + QStringLiteral("net-snmp/"), mibs + QStringLiteral("rfc/"));
  // Measured: 20 true, 0 false, 1 parse error, 333 entries.
  EXPECT_GE(out.ok, 20);
  EXPECT_LE(out.parseError, 1);
  EXPECT_EQ(out.otherError, 0);
  EXPECT_GE(out.entries, 330);
}

// With the standard folder the program brings, the vendor folders import as with the IETF
// sources beside them: each file with its own folder searched first.
TEST_F(RealMibs, VendorFoldersImportWithTheDefaultStandardFolder) {
  const QString standard = ProgramFolder(QStringLiteral(TOLVANE_SOURCE_DIR)).stdmibDir() + u'/';
  // Measured (files that import of the folder's .mib/.my/.txt files, entries): cisco 1011 of
  // 1016, 52821; hp 326 of 327, 16794; juniper 152 of 153, 9148 (53053, 16823 and 9179 while
  // BITS and OBJECT IDENTIFIER conventions made entries). The rest import modules that
  // rfc/ lacks too (RFC1315-MIB; IEEE-802DOT17-RPR-MIB and MPLS-VPN-MIB, which only cisco/
  // holds) or that DNS-SERVER-MIB misspells (RFC-1213). With the eight modules of our own alone:
  // cisco 223, hp 106, juniper 63.
  const struct {
    const char *folder;
    int ok;
    int entries;
  } floors[] = {{"cisco/", 1011, 52800}, {"hp/", 326, 16750}, {"juniper/", 152, 9100}};
  for (const auto &floor : floors) {
    const Outcome out = importFolder(mibs + QLatin1String(floor.folder), standard);
    EXPECT_GE(out.ok, floor.ok) << floor.folder;
    EXPECT_GE(out.entries, floor.entries) << floor.folder;
    EXPECT_EQ(out.otherError, 0) << floor.folder;
  }
}

// The generated standard modules keep all an import reads of their sources: a sample of vendor
// files gives the same library, byte for byte, with stdmib/ as with rfc/ as the standard folder.
TEST_F(RealMibs, GeneratedStandardModulesImportLikeTheirSources) {
  const ProgramFolder program(QStringLiteral(TOLVANE_SOURCE_DIR));
  const QString generated = program.stdmibDir() + u'/';
  const QString sources = mibs + QStringLiteral("rfc/");
  ImportSession fromGenerated{program}, fromSources{program};
  int compared = 0, skipped = 0;
  for (const char *vendor : {"cisco/", "hp/", "juniper/"}) {
    const QString folder = mibs + QLatin1String(vendor);
    const QStringList files = QDir(folder).entryList(
        {QStringLiteral("*.mib"), QStringLiteral("*.my"), QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    const qsizetype step = files.size() / 15 + 1;  // about fifteen files of each folder, spread over it
    for (qsizetype i = 0; i < files.size(); i += step) {
      const QString file = folder + files[i];
      OidLibrary expected, actual;
      try {
        if (!importMibFile(expected, file, ImportFolders{folder, sources, {}}, fromSources).complete) {
          ++skipped;
          continue;
        }
      } catch (const ParseError &) {
        ++skipped;  // a module rfc/ lacks (RFC-1212), or a faulty file
        continue;
      }
      bool ok = false;
      try {
        ok = importMibFile(actual, file, ImportFolders{folder, generated, {}}, fromGenerated).complete;
      } catch (const ParseError &e) {
        ADD_FAILURE() << file.toStdString() << ": " << e.message().toStdString();
      }
      EXPECT_TRUE(ok) << file.toStdString();
      EXPECT_EQ(actual.count(), expected.count()) << file.toStdString();
      EXPECT_EQ(firstDifference(actual.saveToBytes(), expected.saveToBytes()), "") << file.toStdString();
      ++compared;
    }
  }
  std::printf("compared %d vendor files, skipped %d that do not import with rfc/\n", compared, skipped);
  EXPECT_GE(compared, 25);
}

// One library over several imports shares and renames lookup tables (optimizeLookups), and each
// pass looks only at the tables changed since a pass last kept them. A library whose tables are
// all looked at again before every import must come out the same.
TEST_F(RealMibs, LookupRenamesDoNotDependOnWhatEarlierPassesKept) {
  QStringList files;
  for (const QFileInfo &info :
       QDir(mibs + QStringLiteral("cisco/")).entryInfoList({QStringLiteral("*.my")}, QDir::Files, QDir::Name))
    if (files.size() < 12) files.append(info.absoluteFilePath());
  ImportSession session{ProgramFolder(QStringLiteral(TOLVANE_SOURCE_DIR))};
  OidLibrary remembering, forgetting;
  auto importInto = [&](OidLibrary &library, const QString &file) {
    try {
      importMibFile(library, file,
                    ImportFolders{mibs + QStringLiteral("cisco/"), mibs + QStringLiteral("rfc/"), {}},
                    session);
    } catch (const ParseError &) {
    } catch (const FileError &) {
    } catch (const ImportError &) {
    }
  };
  auto dump = [](const OidLibrary &library) {
    QStringList out;
    for (int i = 0; i < library.count(); ++i)
      out.append(library.entry(i)->name + u' ' + library.entry(i)->lookupName);
    for (int i = 0; i < library.lookups().count(); ++i) out.append(library.lookups().keyAt(i));
    return out;
  };
  for (const QString &file : files) {
    importInto(remembering, file);
    for (int i = 0; i < forgetting.lookups().count(); ++i)
      forgetting.lookups().lookupAt(i)->setKeptUnchanged(false);
    importInto(forgetting, file);
    ASSERT_EQ(dump(remembering), dump(forgetting)) << "after " << file.toStdString();
  }
  EXPECT_GT(remembering.lookups().count(), 100);
}

}  // namespace

/*
 * Checks the lines ImportStatistics::report appends for recorded modules and objects, and the
 * importedModules list it keeps. The expected lines show three things. Two records per object
 * count as one OID. Modules and object names are matched without regard to case. Sections with
 * nothing to list are left out of the report.
 */
#include <gtest/gtest.h>

#include "importstatistics.h"
#include "qtprinters.h"

TEST(ImportStatistics, ReportOfTheDemoImport) {
  ImportStatistics stat;
  stat.fileName = u"C:\\mibs\\DEMO-MIB.mib"_qs;
  stat.addModule(u"SNMPv2-SMI"_qs, true);
  stat.addModule(u"snmpv2-smi"_qs, true);  // imported again by another module: one line
  for (const char *name : {"a", "b", "c", "d", "e"}) {
    stat.addObject(QString::fromLatin1(name), u"OBJECT-TYPE"_qs, ObjectOutcome::ValidOid);
    // Each name is recorded twice, so the 10 valid records and the 2 unresolved ones below come
    // out as 5 of 6 OIDs.
    stat.addObject(QString::fromLatin1(name), u"1.3.6.1"_qs, ObjectOutcome::ValidOid);
  }
  stat.addObject(u"demoOrphanCount"_qs, u"OBJECT-TYPE"_qs, ObjectOutcome::UnresolvedOid);
  // Both unresolved records are listed, each showing the type first recorded for that name.
  stat.addObject(u"demoOrphanCount"_qs, u"demoOrphan.1"_qs, ObjectOutcome::UnresolvedOid);
  // Entry records appear only in the useful-for-Volq count, 6 here.
  for (int i = 0; i < 6; ++i) stat.addObject(QStringLiteral("e%1").arg(i), u"1.3"_qs, ObjectOutcome::Entry);

  // report appends after the lines already there, starting with an empty separator line.
  QStringList lines{u"earlier"_qs};
  stat.report(lines);
  EXPECT_EQ(lines,
            QStringList({u"earlier"_qs, QString(), u"Report for C:\\mibs\\DEMO-MIB.mib:"_qs,
                         u"Sucessfully included files: 1 of 1"_qs, u"Sucessfully imported OIDs: 5 of 6"_qs,
                         u"OIDs that could not be completely resolved: 2"_qs,
                         u"  - demoOrphanCount -> OBJECT-TYPE"_qs, u"  - demoOrphanCount -> OBJECT-TYPE"_qs,
                         u"OIDs that were useful for Volq: 6"_qs}));
  // The two spellings of the module leave a single lower-cased entry.
  EXPECT_EQ(stat.importedModules, QStringList({u"snmpv2-smi=1"_qs}));
}

TEST(ImportStatistics, OptionalSectionsHalvingAndAnEmptyReport) {
  ImportStatistics stat;
  stat.fileName = u"f.mib"_qs;
  stat.addModule(u"MISSING-MIB"_qs, false);
  stat.addObject(u"x"_qs, u"OBJECT-TYPE"_qs, ObjectOutcome::ValidOid);  // an odd record count rounds down
  // The second record's name differs only in case, and it is listed under the first one's T-Type.
  // Unknown types count toward neither side of the OID total, so the one valid record alone halves
  // to 0 of 0.
  stat.addObject(u"T-Type"_qs, u"T-Type"_qs, ObjectOutcome::UnknownType);
  stat.addObject(u"t-type"_qs, u"other"_qs, ObjectOutcome::UnknownType);
  QStringList lines;
  stat.report(lines);
  EXPECT_EQ(lines, QStringList({QString(), u"Report for f.mib:"_qs, u"Sucessfully included files: 0 of 1"_qs,
                                u"Import files/modules that could not be found: 1"_qs, u"  - MISSING-MIB"_qs,
                                u"Sucessfully imported OIDs: 0 of 0"_qs,
                                u"OIDs that could not be found at all: 2"_qs, u"  - T-Type -> T-Type"_qs,
                                u"  - t-type -> T-Type"_qs, u"OIDs that were useful for Volq: 0"_qs}));

  // An import that recorded nothing still reports the two counts.
  ImportStatistics empty;
  empty.fileName = u"f.mib"_qs;
  lines.clear();
  empty.report(lines);
  // With no modules and no objects, the optional lists vanish and five lines remain, in the same
  // order as the reports above.
  EXPECT_EQ(lines.size(), 5);
  EXPECT_EQ(lines[1], u"Report for f.mib:");
  EXPECT_EQ(lines[3], u"Sucessfully imported OIDs: 0 of 0");
}

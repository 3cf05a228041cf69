// The .vqlib form of a library: round trips, the documented losses, reading rules and refusals.
#include <gtest/gtest.h>

#include "libraryerror.h"
#include "oidlibrary.h"
#include "testutil.h"
#include "xmldocument.h"

namespace {

// A file holding one entry with the given children (inside <entry>) and the given lookups.
QByteArray fileWith(const QByteArray &entryBody, const QByteArray &lookups = QByteArray(),
                    const QByteArray &version = "2") {
  return testutil::vqlib("<oidlist><system><version>" + version + "</version></system><list><entry>" +
                         entryBody + "</entry></list><lookups>" + lookups + "</lookups></oidlist>");
}

const OidEntry &onlyEntry(const OidLibrary &lib) {
  EXPECT_EQ(lib.count(), 1);
  return *lib.entry(0);
}

}  // namespace

TEST(Vqlib, TextsSurviveSaveLoadSaveByteForByte) {
  const QString texts[] = {
      u"& < > \" ' &amp; &#x0d;"_qs,
      u"two\r\nlines\r\n\r\nand more"_qs,
      u"Gr\u00fc\u00dfe \u65e5\u672c \U0001F600\U00010348"_qs,
      QString(),
      u"tab\tinside"_qs,
      u"ends with CR LF\r\n"_qs,
  };
  OidLibrary lib;
  int n = 0;
  for (const QString &text : texts) {
    auto *e = new OidEntry;
    e->name = QStringLiteral("m|g|%1:").arg(n++) + text + u'.';
    e->description = text;
    e->indicator = text;
    e->units = text;
    e->unitType = UnitType::Custom;
    e->lookupName = QStringLiteral("t%1").arg(n);
    lib.add(e);
    NamedLookup *table = lib.lookups().lookup(e->lookupName);
    table->setValue(0, u"v"_qs);
    // An empty last column would not travel (empty cells are not written).
    if (!text.isEmpty()) table->setDescription(0, text);
  }
  const QByteArray first = lib.saveToBytes();
  OidLibrary back;
  ASSERT_EQ(back.loadBytes(first), QString());
  ASSERT_EQ(back.count(), lib.count());
  for (int i = 0; i < lib.count(); ++i) {
    EXPECT_EQ(back.entry(i)->name, lib.entry(i)->name);
    EXPECT_EQ(back.entry(i)->description, lib.entry(i)->description);
  }
  EXPECT_EQ(back.saveToBytes(), first);
}

TEST(Vqlib, DocumentedLosses) {
  struct Case {
    QString saved;
    QString read;
  } cases[] = {
      {u"  outer blanks  "_qs, u"outer blanks"_qs},
      {u"\tleading control"_qs, u"leading control"_qs},
      {u"lone\nLF"_qs, u"loneLF"_qs},
      {u"lone\rCR"_qs, u"lone CR"_qs},
      {u"\r\n"_qs, QString()},
  };
  for (const Case &c : cases) {
    OidLibrary lib;
    auto *e = new OidEntry;
    e->description = c.saved;
    lib.add(e);
    OidLibrary back;
    ASSERT_EQ(back.loadBytes(lib.saveToBytes()), QString());
    EXPECT_EQ(onlyEntry(back).description, c.read) << qPrintable(c.saved);
  }
}

TEST(Vqlib, EmptyLibraryUsesEmptyElementTags) {
  OidLibrary lib;
  const QByteArray bytes = lib.saveToBytes();
  EXPECT_TRUE(bytes.contains("    <list/>\r\n    <lookups/>\r\n  </oidlist>\r\n")) << bytes.constData();
  OidLibrary back;
  EXPECT_EQ(back.loadBytes(bytes), QString());
  EXPECT_EQ(back.count(), 0);
  EXPECT_EQ(back.lookups().count(), 0);
}

TEST(Vqlib, EntryFieldsAreReadByTheirRules) {
  struct Case {
    QByteArray body;
    std::function<void(const OidEntry &)> check;
  } cases[] = {
      {"<unittype>sutBytes</unittype><scale>1024</scale><units>bytes</units>",
       [](const OidEntry &e) {
         EXPECT_EQ(e.units, u"KB");
         EXPECT_EQ(e.scale, u"1");
         EXPECT_TRUE(e.scaleMultiply);
       }},
      {"<scale>1073741824</scale>", [](const OidEntry &e) { EXPECT_EQ(e.units, u"GB"); }},
      {"<scale>1</scale><units>bytes</units><multiply>YES</multiply>",
       [](const OidEntry &e) {
         EXPECT_EQ(e.units, u"Bytes");
         EXPECT_EQ(e.scale, u"1");
         EXPECT_TRUE(e.scaleMultiply);
       }},
      {"<units>x</units>",  // no scale: empty, not "1"
       [](const OidEntry &e) {
         EXPECT_EQ(e.units, u"Bytes");
         EXPECT_EQ(e.scale, QString());
       }},
      {"<UNITTYPE>sutpercent</UNITTYPE><scale>1024</scale><units>%</units>",
       [](const OidEntry &e) {
         EXPECT_EQ(e.unitType, UnitType::Percent);
         EXPECT_EQ(e.units, u"%");
         EXPECT_EQ(e.scale, u"1024");
         EXPECT_FALSE(e.scaleMultiply);
       }},
      {"<usegetnext>YES</usegetnext><is64bit>true</is64bit><isfloat>Yes</isfloat>",
       [](const OidEntry &e) {
         EXPECT_TRUE(e.useGetNext);
         EXPECT_FALSE(e.is64Bit);
         EXPECT_TRUE(e.isFloat);
         EXPECT_TRUE(e.isUnsigned);  // missing
       }},
      {"<isunsigned/>", [](const OidEntry &e) { EXPECT_TRUE(e.isUnsigned); }},
      {"<isunsigned>no</isunsigned>", [](const OidEntry &e) { EXPECT_FALSE(e.isUnsigned); }},
      {"<max>-5</max>", [](const OidEntry &e) { EXPECT_EQ(e.max, -5); }},
      {"<max>5.0</max>", [](const OidEntry &e) { EXPECT_EQ(e.max, 0); }},
      {"<max>99999999999999999999</max>", [](const OidEntry &e) { EXPECT_EQ(e.max, 0); }},
      {"<max>9223372036854775807</max>", [](const OidEntry &e) { EXPECT_EQ(e.max, 9223372036854775807LL); }},
      {"<type>VMTRAP</type><kind>mktable</kind>",
       [](const OidEntry &e) {
         EXPECT_EQ(e.valueMode, ValueMode::Trap);
         EXPECT_EQ(e.kind, EntryKind::Table);
       }},
      {"<type>bogus</type><kind></kind>",
       [](const OidEntry &e) {
         EXPECT_EQ(e.valueMode, ValueMode::Absolute);
         EXPECT_EQ(e.kind, EntryKind::Direct);
       }},
      {"<description>   two\r\n      lines&#x0d;kept</description><Name>first</Name><name>second</name>",
       [](const OidEntry &e) {
         EXPECT_EQ(e.description, u"two lines\r\nkept");
         EXPECT_EQ(e.name, u"first");
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.body.constData());
    OidLibrary lib;
    ASSERT_EQ(lib.loadBytes(fileWith(c.body)), QString());
    c.check(onlyEntry(lib));
  }
}

TEST(Vqlib, LaterEntryOfSameNameWinsAndUnstoredFieldsAreDropped) {
  OidLibrary lib;
  for (const char *oid : {"1", "2"}) {
    auto *e = new OidEntry;
    e->name = u"same"_qs;
    e->oid = QString::fromLatin1(oid);
    e->suffix = e->interfaceName = e->device = e->status = e->hostAlias = u"kept in memory"_qs;
    lib.add(e);
  }
  // Two entries of one name in a file, as an editor can produce.
  lib.add(new OidEntry);
  lib.entry(1)->name = u"same"_qs;
  lib.entry(1)->oid = u"3"_qs;

  OidLibrary back;
  ASSERT_EQ(back.loadBytes(lib.saveToBytes()), QString());
  const OidEntry &e = onlyEntry(back);
  EXPECT_EQ(e.oid, u"3");
  EXPECT_EQ(QStringList({e.suffix, e.interfaceName, e.device, e.status, e.hostAlias}).join(QString()), QString());
}

TEST(Vqlib, RefusedAndIgnoredFiles) {
  const QString refused = OidLibrary::encryptedFileMessage();
  EXPECT_EQ(refused, u"Can not open encrypted oid file.");
  struct Case {
    QByteArray bytes;
    QString message;
  } cases[] = {
      {"<oidlist><system><version>2</version></system></oidlist>", refused},
      {" <?xml version=\"1.0\"?>", refused},
      {"<?xm", refused},
      {QByteArray(), refused},
      {QByteArray("\xFF\xFE<\0?\0x\0m\0l\0", 12), refused},
      {fileWith("<name>a</name>", QByteArray(), "3"), QString()},
      {fileWith("<name>a</name>", QByteArray(), " 2 "), QString()},  // trimmed: read
      {"<?xml version=\"1.0\"?><x><version>2</version><list><e><name>n</name></e></list></x>", QString()},
  };
  for (const Case &c : cases) {
    OidLibrary lib;
    auto *held = new OidEntry;
    held->name = u"held"_qs;
    lib.add(held);
    EXPECT_EQ(lib.loadBytes(c.bytes), c.message) << c.bytes.constData();
    EXPECT_EQ(lib.entry(0)->name, u"held");
  }
  // Versions other than 1 and 2 add nothing; version 1 reads like 2; any root name is accepted.
  OidLibrary lib;
  lib.loadBytes(fileWith("<name>a</name>", QByteArray(), "3"));
  EXPECT_EQ(lib.count(), 0);
  lib.loadBytes(fileWith("<name>a</name>", "<t>x</t>", "1"));
  EXPECT_EQ(lib.count(), 1);
  EXPECT_EQ(lib.lookups().count(), 1);
  lib.loadBytes(fileWith("<name>b</name>", QByteArray(), " 2 "));
  EXPECT_EQ(lib.count(), 2);
  lib.loadBytes(
      "<?xml?><anything><system><version>2</version></system><list><x><name>c</name></x></list></anything>");
  EXPECT_EQ(lib.count(), 3);
}

TEST(Vqlib, XmlErrorsReachTheCallerAndAddNothing) {
  struct Case {
    QByteArray bytes;
    QString message;
  } cases[] = {
      {fileWith("<name>a</name>").chopped(10), u"Structural error in xml file, 1 open items."_qs},
      {fileWith("<name>a</Name>"), u"XML Parser mismatch: Wanted </name>, got </Name>"_qs},
      {fileWith("<name>a</name>") + "<x/>", u"Junk after document element </oidlist>"_qs},
  };
  for (const Case &c : cases) {
    OidLibrary lib;
    try {
      lib.loadBytes(c.bytes);
      ADD_FAILURE() << "no error for " << c.bytes.constData();
    } catch (const LibraryError &e) {
      EXPECT_EQ(e.message(), c.message);
    }
    EXPECT_EQ(lib.count(), 0);
  }
}

TEST(Vqlib, LookupTableErrorsKeepEntriesAndTablesReadSoFar) {
  OidLibrary lib;
  try {
    lib.loadBytes(fileWith("<name>a</name>",
                               "<a>1</a><b><cell row=\"1\">x</cell><cell row=\"-1\">y</cell></b><c>3</c>"));
    FAIL() << "no error";
  } catch (const LibraryError &e) {
    EXPECT_EQ(e.message(), u"TVekInternalList.LoadFromXML: Wrong XML structure in Node: b, SubNode: cell");
  }
  EXPECT_EQ(lib.count(), 1);
  ASSERT_EQ(lib.lookups().count(), 2);
  EXPECT_EQ(lib.lookups().keyAt(1), u"b");
  EXPECT_EQ(lib.lookups().lookupAt(1)->value(1), u"x");
}

TEST(Vqlib, SavedBytesEqualTheWholeDocumentWritten) {
  // Saving streams entry by entry; the bytes must be those of the document built in one piece.
  OidLibrary lib;
  for (int i = 0; i < 3; ++i) {
    auto *e = new OidEntry;
    e->name = QStringLiteral("M|g|e%1").arg(i);
    e->description = i == 1 ? QString() : u"d & <x>\r\n\u00e9"_qs;
    e->lookupName = i == 2 ? u"t"_qs : QString();
    lib.add(e);
  }
  lib.lookups().lookup(u"t"_qs)->setValue(0, u"v"_qs);
  lib.lookups().lookup(u"unused"_qs);

  XmlDocument doc;
  XmlElement *root = doc.root();
  root->setName(u"oidlist"_qs);
  root->child(u"system"_qs)->child(u"version"_qs)->setText(u"2"_qs);
  XmlElement *list = root->child(u"list"_qs);
  for (int i = 0; i < lib.count(); ++i) {
    XmlElement *entry = list->addChild();
    entry->setName(u"entry"_qs);
    lib.entry(i)->saveToXml(entry);
  }
  lib.lookups().saveToXml(root->child(u"lookups"_qs));
  EXPECT_EQ(lib.saveToBytes(), doc.toBytes());
}

TEST(Vqlib, EntriesComeFromTheFirstListOfTheRootWhereverTheVersionIs) {
  OidLibrary lib;
  ASSERT_EQ(lib.loadBytes(testutil::vqlib(
                "<o><LIST><entry><name>a</name><x><entry><name>nested</name></entry></x></entry><entry/>"
                "<other><name>b</name></other></LIST>"
                "<list><entry><name>second list</name></entry></list>"
                "<deeper><list><entry><name>not the root's</name></entry></list></deeper>"
                "<system><version>1</version></system></o>")),
            QString());
  ASSERT_EQ(lib.count(), 3);
  EXPECT_EQ(lib.entry(0)->name, u"a");
  EXPECT_EQ(lib.entry(1)->name, QString());  // an empty entry element still makes an entry
  EXPECT_TRUE(lib.entry(1)->isUnsigned);
  EXPECT_EQ(lib.entry(2)->name, u"b");

  // Reading the same document again into one parser object starts afresh.
  XmlDocument doc;
  doc.readBytes("<r>text</r>");
  doc.readBytes("<r>x</r>");
  EXPECT_EQ(doc.root()->text(), u"x");
}

// The .vqlib form of a library: round trips, the documented losses, reading rules and refusals.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>

#include "libraryerror.h"
#include "oidlibrary.h"
#include "testutil.h"
#include "xmldocument.h"

namespace {

// A file holding one entry with the given children (inside <entry>) and the given lookups.
QByteArray fileWith(const QByteArray &entryBody, const QByteArray &lookups = QByteArray(),
                    const QByteArray &version = "2") {
  // Builds a whole file around one entry: the version inside system, the entry inside list, then
  // the lookups; the version defaults to "2" and can be set to test values with spaces or of other
  // numbers.
  return testutil::vqlib("<oidlist><system><version>" + version + "</version></system><list><entry>" +
                         entryBody + "</entry></list><lookups>" + lookups + "</lookups></oidlist>");
}

// Checks that exactly one entry was read and hands it to the case for inspection.
const OidEntry &onlyEntry(const OidLibrary &lib) {
  EXPECT_EQ(lib.count(), 1);
  return *lib.entry(0);
}

}  // namespace

// Each text goes into name, description, indicator, units and a lookup description; a second save
// must give the same bytes as the first, so every escape, line break, character beyond the BMP and
// empty value comes back unchanged.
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
    auto eOwned = std::make_unique<OidEntry>();
    OidEntry *e = eOwned.get();
    // The numbered prefix keeps the names distinct, and the final '.' keeps the text away from the
    // end of the value, where reading would trim it (see DocumentedLosses).
    e->name = QStringLiteral("m|g|%1:").arg(n++) + text + u'.';
    e->description = text;
    e->indicator = text;
    e->units = text;
    e->unitType = UnitType::Custom;
    // n has already been incremented here, so entry 0 uses table t1, entry 1 t2, and so on.
    e->lookupName = QStringLiteral("t%1").arg(n);
    lib.add(std::move(eOwned));
    NamedLookup *table = lib.lookups().lookup(e->lookupName);
    // lookup creates the table when it is absent; row 0 gets a value so the table is not empty.
    table->setValue(0, u"v"_qs);
    // An empty last column would not travel (empty cells are not written).
    if (!text.isEmpty()) table->setDescription(0, text);
  }
  const QByteArray first = lib.saveToBytes();
  OidLibrary back;
  // loadBytes returns an empty string on success and returns a refusal as text.
  ASSERT_EQ(back.loadBytes(first), QString());
  ASSERT_EQ(back.count(), lib.count());
  for (int i = 0; i < lib.count(); ++i) {
    EXPECT_EQ(back.entry(i)->name, lib.entry(i)->name);
    EXPECT_EQ(back.entry(i)->description, lib.entry(i)->description);
  }
  // Byte equality of the two saves proves that nothing was altered on the way through the reader.
  EXPECT_EQ(back.saveToBytes(), first);
}

// Forms the reader does not keep: outer blanks and leading control characters are trimmed, a lone
// LF vanishes, a lone CR becomes a space, and a value of only CR LF reads as empty.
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
    auto eOwned = std::make_unique<OidEntry>();
    OidEntry *e = eOwned.get();
    e->description = c.saved;
    lib.add(std::move(eOwned));
    OidLibrary back;
    ASSERT_EQ(back.loadBytes(lib.saveToBytes()), QString());
    EXPECT_EQ(onlyEntry(back).description, c.read) << qPrintable(c.saved);
  }
}

TEST(Vqlib, EmptyLibraryUsesEmptyElementTags) {
  OidLibrary lib;
  const QByteArray bytes = lib.saveToBytes();
  // The writer closes an empty list and empty lookups as self-closing elements, indented four
  // spaces under oidlist, with CR LF line ends.
  EXPECT_TRUE(bytes.contains("    <list/>\r\n    <lookups/>\r\n  </oidlist>\r\n")) << bytes.constData();
  OidLibrary back;
  EXPECT_EQ(back.loadBytes(bytes), QString());
  EXPECT_EQ(back.count(), 0);
  EXPECT_EQ(back.lookups().count(), 0);
}

// Each case reads one entry from a hand-written file and checks the fields that the reader's rules
// derive.
TEST(Vqlib, EntryFieldsAreReadByTheirRules) {
  struct Case {
    QByteArray body;
    std::function<void(const OidEntry &)> check;
  } cases[] = {
      {"<unittype>sutBytes</unittype><scale>1024</scale><units>bytes</units>",
       [](const OidEntry &e) {
         // With a bytes unit type and scale 1024, units become KB, scale becomes 1 and multiply is
         // set: the scale is folded into the unit name.
         EXPECT_EQ(e.units, u"KB");
         EXPECT_EQ(e.scale, u"1");
         EXPECT_TRUE(e.scaleMultiply);
       }},
      {"<scale>1073741824</scale>", [](const OidEntry &e) { EXPECT_EQ(e.units, u"GB"); }},
      {"<scale>1</scale><units>bytes</units><multiply>YES</multiply>",
       [](const OidEntry &e) {
         // Scale 1 keeps the units as Bytes.
         EXPECT_EQ(e.units, u"Bytes");
         EXPECT_EQ(e.scale, u"1");
         EXPECT_TRUE(e.scaleMultiply);
       }},
      {"<units>x</units>",  // no scale: empty, not "1"
       [](const OidEntry &e) {
         // Without a unit type or scale the written units "x" still read as Bytes.
         EXPECT_EQ(e.units, u"Bytes");
         EXPECT_EQ(e.scale, QString());
       }},
      {"<UNITTYPE>sutpercent</UNITTYPE><scale>1024</scale><units>%</units>",
       [](const OidEntry &e) {
         // Element names and the unit type value match without regard to case; a percent type
         // keeps the units and the scale as written, with multiply off.
         EXPECT_EQ(e.unitType, UnitType::Percent);
         EXPECT_EQ(e.units, u"%");
         EXPECT_EQ(e.scale, u"1024");
         EXPECT_FALSE(e.scaleMultiply);
       }},
      {"<usegetnext>YES</usegetnext><is64bit>true</is64bit><isfloat>Yes</isfloat>",
       [](const OidEntry &e) {
         // YES and Yes read as true, while "true" reads as false; an absent isunsigned reads as
         // true.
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
         // VMTRAP and mktable map to Trap and Table.
         EXPECT_EQ(e.valueMode, ValueMode::Trap);
         EXPECT_EQ(e.kind, EntryKind::Table);
       }},
      {"<type>bogus</type><kind></kind>",
       [](const OidEntry &e) {
         // An unknown type and an empty kind fall back to Absolute and Direct.
         EXPECT_EQ(e.valueMode, ValueMode::Absolute);
         EXPECT_EQ(e.kind, EntryKind::Direct);
       }},
      {"<description>   two\r\n      lines&#x0d;kept</description><Name>first</Name><name>second</name>",
       [](const OidEntry &e) {
         // A literal line break together with the blanks after it reads as one space, while the
         // encoded CR reads as CR LF, and the leading blanks are trimmed.
         EXPECT_EQ(e.description, u"two lines\r\nkept");
         // <Name> matches the name field despite its case, and of the two name elements the first
         // is taken.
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

// Five fields set through setters live only in memory and never reach the file; of entries that
// share a name, the reader keeps the last.
TEST(Vqlib, LaterEntryOfSameNameWinsAndUnstoredFieldsAreDropped) {
  OidLibrary lib;
  for (const char *oid : {"1", "2"}) {
    auto eOwned = std::make_unique<OidEntry>();
    OidEntry *e = eOwned.get();
    e->name = u"same"_qs;
    e->oid = QString::fromLatin1(oid);
    // Member-function pointers let one loop call each setter with the same text.
    for (auto set : {&OidEntry::setSuffix, &OidEntry::setInterfaceName, &OidEntry::setDevice,
                     &OidEntry::setStatus, &OidEntry::setHostAlias})
      (e->*set)(u"kept in memory"_qs);
    lib.add(std::move(eOwned));
  }
  // Two entries of one name in a file, as an editor can produce.
  lib.add(std::make_unique<OidEntry>());
  // Renaming an entry after it was added gives it the name "same" without add seeing that name;
  // the reader must then still keep only the last entry of that name, oid 3.
  lib.entry(1)->name = u"same"_qs;
  lib.entry(1)->oid = u"3"_qs;

  OidLibrary back;
  ASSERT_EQ(back.loadBytes(lib.saveToBytes()), QString());
  const OidEntry &e = onlyEntry(back);
  EXPECT_EQ(e.oid, u"3");
  // Joined, the five fields are empty only if none of them travelled through the file.
  EXPECT_EQ(
      QStringList({e.suffix(), e.interfaceName(), e.device(), e.status(), e.hostAlias()}).join(QString()),
      QString());
}

// Bytes that do not read as a library come back as the encrypted-file message, with a reason added
// for empty input: no declaration, a declaration after a space, a cut-off declaration, and the
// two-byte sequence are all refused, while a version padded with spaces is read.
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
      {QByteArray(), refused + u" Nothing to read: the file is empty."},
      {QByteArray("\xFF\xFE<\0?\0x\0m\0l\0", 12), refused},
      {fileWith("<name>a</name>", QByteArray(), " 2 "), QString()},  // trimmed: read
  };
  for (const Case &c : cases) {
    OidLibrary lib;
    auto heldOwned = std::make_unique<OidEntry>();
    OidEntry *held = heldOwned.get();
    held->name = u"held"_qs;
    lib.add(std::move(heldOwned));
    // Refusals are returned, not thrown.
    EXPECT_EQ(lib.loadBytes(c.bytes), c.message) << c.bytes.constData();
    // Loading adds to what the library holds, so the entry added before stays first whether the
    // read was refused or succeeded.
    EXPECT_EQ(lib.entry(0)->name, u"held");
  }
  // Version 1 reads like 2; any root name is accepted.
  OidLibrary lib;
  // Each loadBytes below adds to the same library, so the count rises by one per file.
  lib.loadBytes(fileWith("<name>a</name>", "<t>x</t>", "1"));
  EXPECT_EQ(lib.count(), 1);
  EXPECT_EQ(lib.lookups().count(), 1);
  lib.loadBytes(fileWith("<name>b</name>", QByteArray(), " 2 "));
  EXPECT_EQ(lib.count(), 2);
  // A bare declaration, a root of any name and a list child named x still give an entry.
  lib.loadBytes(
      "<?xml?><anything><system><version>2</version></system><list><x><name>c</name></x></list></anything>");
  EXPECT_EQ(lib.count(), 3);
}

// A document of another version (or none: any other XML document) would open as an empty
// library that the next save writes over; it is refused with the version found.
TEST(Vqlib, DocumentsOfAnUnknownVersionAreRefusedAndAddNothing) {
  // Versions 3 and 20, and documents with no version under system, throw a LibraryError that names
  // the path and the version found; the held entry stays and no table is added.
  struct Case {
    QByteArray bytes;
    QString found;
  } cases[] = {
      {fileWith("<name>a</name>", "<t>x</t>", "3"), u"its version is \"3\""_qs},
      {fileWith("<name>a</name>", QByteArray(), "20"), u"its version is \"20\""_qs},
      {"<?xml version=\"1.0\"?><x><version>2</version><list><e><name>n</name></e></list></x>",
       u"it has no version"_qs},
      {"<?xml version=\"1.0\"?><html><body>not a library</body></html>", u"it has no version"_qs},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.bytes.constData());
    QTemporaryDir dir;
    const QString path = dir.filePath(u"other.vqlib"_qs);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.bytes);
    file.close();
    OidLibrary lib;
    lib.add(std::make_unique<OidEntry>());
    lib.entry(0)->name = u"held"_qs;
    try {
      // loadFile throws here, where the earlier refusals came back as text.
      lib.loadFile(path);
      ADD_FAILURE() << "read without a word";
    } catch (const LibraryError &e) {
      EXPECT_TRUE(e.message().contains(u"\"" + path + u"\" is of an unknown version and cannot be read"))
          << e.message();
      EXPECT_TRUE(e.message().contains(c.found)) << e.message();
    }
    EXPECT_EQ(lib.count(), 1);
    EXPECT_EQ(lib.lookups().count(), 0);
    // loadBytes throws on these documents as well.
    EXPECT_THROW(lib.loadBytes(c.bytes), LibraryError);
  }
}

// Malformed XML throws with the parser's message and adds nothing; chopped(10) removes exactly the
// 10 characters of "</oidlist>", leaving 1 open item.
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

// A bad cell in table b throws, yet entry a, table a and b's cells read before the bad one remain:
// the error stops the read without undoing it.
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
  // Two tables, a and b; c follows the error and is never read.
  ASSERT_EQ(lib.lookups().count(), 2);
  EXPECT_EQ(lib.lookups().keyAt(1), u"b");
  // Row 1 of b holds x, from the cell before the refused one.
  EXPECT_EQ(lib.lookups().lookupAt(1)->value(1), u"x");
}

TEST(Vqlib, SavedBytesEqualTheWholeDocumentWritten) {
  // Saving streams entry by entry; the bytes must be those of the document built in one piece.
  OidLibrary lib;
  for (int i = 0; i < 3; ++i) {
    auto eOwned = std::make_unique<OidEntry>();
    OidEntry *e = eOwned.get();
    e->name = QStringLiteral("M|g|e%1").arg(i);
    e->description = i == 1 ? QString() : u"d & <x>\r\n\u00e9"_qs;
    e->lookupName = i == 2 ? u"t"_qs : QString();
    lib.add(std::move(eOwned));
  }
  lib.lookups().lookup(u"t"_qs)->setValue(0, u"v"_qs);
  // A table that is created and never filled; both ways of writing must treat it alike.
  lib.lookups().lookup(u"unused"_qs);

  // The same document built in one piece: root oidlist, the version under system, one entry
  // element per entry filled by saveToXml, then the lookups.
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

// Entries come from the root's first child named list, matched in any case; each child of that
// list becomes one entry whatever its name, while nested entries, a later list and a deeper list
// are ignored, and version 1 after the list is accepted.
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
  // An empty entry element still gets the default isUnsigned of true.
  EXPECT_TRUE(lib.entry(1)->isUnsigned);
  EXPECT_EQ(lib.entry(2)->name, u"b");

  // Reading the same document again into one parser object starts afresh.
  XmlDocument doc;
  // The second readBytes replaces the first document instead of adding to it.
  doc.readBytes("<r>text</r>");
  doc.readBytes("<r>x</r>");
  EXPECT_EQ(doc.root()->text(), u"x");
}

namespace {

// Returns a new library that the caller owns, holding one entry whose lookup is the table of the
// given key, with value 1 in row 0.
OidLibrary *libraryWithTable(const QString &key) {
  auto *lib = new OidLibrary;
  auto eOwned = std::make_unique<OidEntry>();
  OidEntry *e = eOwned.get();
  e->name = u"M|g|x"_qs;
  e->lookupName = key;
  lib->add(std::move(eOwned));
  lib->lookups().lookup(key)->setValue(0, u"1"_qs);
  return lib;
}

}  // namespace

// Each lookup table is written as an element named by its key. A key the reader would not
// read back under the same name is refused before the file is touched; any other key, "<" and
// "&" among them, opens again unchanged.
TEST(Vqlib, LookupNamesTheReaderCannotTakeAreRefusedAndTheOldFileStays) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"lib.vqlib"_qs);
  struct Case {
    QString key;
    bool readable;
  };
  // Keys that come back include &, <, quotes, a leading ! and a tab or control character in the
  // middle; refused ones hold /, a space, >, a line break, a trailing tab, a leading control
  // character, a leading ?xml or !--, or an unpaired surrogate.
  const Case cases[] = {{u"oid.a-mib.in&out.x"_qs, true},
                        {u"oid.a<b"_qs, true},
                        {u"oid.a\"b='c'"_qs, true},
                        {u"!x"_qs, true},
                        {u"oid.in/out"_qs, false},
                        {u"oid.a b"_qs, false},
                        {u"oid.a>b"_qs, false},
                        {u"oid.a\tb\u0001c"_qs, true},
                        {u"oid.a\r\nb"_qs, false},
                        {u"oid.ab\t"_qs, false},
                        {u"\u0001oid"_qs, false},
                        {u"?xml.t"_qs, false},
                        {u"!--t"_qs, false},
                        {u"oid.\xD800x"_qs, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.key.toStdString());
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old file");
    old.close();
    std::unique_ptr<OidLibrary> lib(libraryWithTable(c.key));
    // A refused key must throw before the file is opened for writing, so the old content is still
    // there afterwards.
    if (!c.readable) {
      try {
        lib->saveToFile(path);
        ADD_FAILURE() << "written";
      } catch (const LibraryError &e) {
        // The message quotes the key and says that the file was not written.
        EXPECT_TRUE(e.message().contains(u'"' + c.key + u'"')) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(u"was not written")) << e.message().toStdString();
      }
      EXPECT_EQ(testutil::readFile(path), "old file");
      continue;
    }
    // Readable keys go through a full save and load, and both the table and the entry's reference
    // to it keep the exact key.
    lib->saveToFile(path);
    OidLibrary back;
    ASSERT_EQ(back.loadFile(path), QString());
    ASSERT_EQ(back.lookups().count(), 1);
    EXPECT_EQ(back.lookups().keyAt(0), c.key);
    EXPECT_EQ(back.entry(0)->lookupName, c.key);
  }
}

namespace {

// Runs `step` in a child process under an unprivileged user (root may create files anywhere);
// returns the child's exit code, or -1 when it could not run.
int runUnprivileged(const std::function<int()> &step) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    // Only a root run switches to user and group 65534, the group first because setgid needs
    // root's rights; exit code 90 tells the test that the switch failed, apart from the step's own
    // codes.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
    _exit(step());
  }
  int status = 0;
  // A child killed by a signal, or a failed wait, gives -1.
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace

// A shared folder in which the user may rewrite a file but not create one: no temporary file
// can be made beside the target, so the file is written in place.
TEST(Vqlib, SavingWhereNoFileCanBeCreatedRewritesTheFileInPlace) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString folder = dir.filePath(u"volqlibs"_qs);
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString path = folder + u"/lib.vqlib"_qs;
  QFile old(path);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old file");
  old.close();
  const QByteArray folderName = QFile::encodeName(folder);
  const QByteArray fileName = QFile::encodeName(path);
  // The temporary folder is opened to others so that the unprivileged child can reach the folder
  // inside it.
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
  // 0555 on the folder forbids creating names in it; 0666 on the file still lets any user rewrite
  // it.
  ASSERT_EQ(::chmod(folderName.constData(), 0555), 0);
  ASSERT_EQ(::chmod(fileName.constData(), 0666), 0);

  std::unique_ptr<OidLibrary> lib(libraryWithTable(u"oid.t"_qs));
  const QByteArray expected = lib->saveToBytes();
  const int result = runUnprivileged([&] {
    // Make sure the folder really refuses new files to this user.
    const QByteArray probeName = folderName + "/probe";
    // If the probe file can be created, permissions are not enforced here and the test has nothing
    // to show; code 91 makes it skip.
    const int probe = ::open(probeName.constData(), O_CREAT | O_WRONLY, 0644);
    if (probe >= 0) return 91;
    try {
      lib->saveToFile(path);
    } catch (const LibraryError &) {
      return 1;
    }
    return 0;
  });
  ::chmod(folderName.constData(), 0755);
  ASSERT_NE(result, 90) << "could not drop privileges";
  if (result == 91) GTEST_SKIP() << "the folder accepts new files (a file system without permissions)";
  EXPECT_EQ(result, 0) << "the save failed";
  EXPECT_EQ(testutil::readFile(path), expected);
  // The folder must hold only the library, with no temporary file left beside it.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{u"lib.vqlib"_qs}) << "no file left beside it";
}

namespace {

// Peak resident memory, in bytes, that `step` adds: the peak is reset first, and memory freed
// before is handed back to the system, so that reusing it counts too.
qint64 peakMemoryOf(const std::function<void()> &step) {
#ifdef __GLIBC__
  // Hands freed heap pages back to the system, so that reuse during step raises resident memory
  // again instead of hiding in pages already counted.
  malloc_trim(0);
#endif
  auto peakKb = [] {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6));
    return -1LL;
  };
  auto currentKb = [] {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6));
    return -1LL;
  };
#ifdef TOLVANE_SANITIZED
  // The sanitizer's shadow memory and quarantine make resident figures meaningless.
  step();
  return -1;
#endif
  // Writing 5 to clear_refs resets the peak to the current resident size, so VmHWM afterwards is
  // the peak reached during step.
  std::ofstream("/proc/self/clear_refs") << "5";
  const qint64 before = currentKb();
  step();
  const qint64 peak = peakKb();
  if (before < 0 || peak < 0) return -1;
  // The kB difference, in bytes; -1 from either reading means that no figures are available.
  return (peak - before) * 1024;
}

}  // namespace

// Elements the reader never reads cost no memory once closed, and open elements are limited:
// 10 MB of hostile structure costs at most about ten times its size.
TEST(Vqlib, HostileStructuresCostBoundedMemory) {
  QTemporaryDir dir;
  const qsizetype size = 10'000'000;
  // Head, then copies of unit until the bytes reach 10000000, then tail; with units of a few bytes
  // the file ends barely past that size.
  auto repeated = [&](const QByteArray &head, const QByteArray &unit, const QByteArray &tail) -> QByteArray {
    QByteArray bytes = "<?xml version=\"1.0\"?>\n" + head;
    bytes.reserve(size + tail.size() + 100);
    while (bytes.size() < size) bytes += unit;
    return bytes + tail;
  };
  struct Shape {
    const char *what;
    QByteArray bytes;
    bool fails;
  };
  const QByteArray version = "<system><version>2</version></system>";
  const Shape shapes[] = {
      {"unclosed tags", repeated("", "<a>\n", ""), true},
      // Without a version the document is refused, once read.
      {"siblings below the root", repeated("<r>", "<a/>\n", "</r>"), true},
      {"unknown children of an entry",
       repeated("<r>" + version + "<list><entry>", "<x/>\n", "</entry></list></r>"), false},
      {"repeated fields of an entry",
       repeated("<r>" + version + "<list><entry>", "<name>a</name>\n", "</entry></list></r>"), false},
      {"elements inside a field",
       repeated("<r>" + version + "<list><entry><name>", "<b/>\n", "</name></entry></list></r>"), false},
      {"elements inside a cell",
       repeated("<r>" + version + "<lookups><t><cell>", "<a/>\n", "</cell></t></lookups></r>"), false},
      {"flag names",
       repeated("<r>" + version + "<lookups><t><flags>", "<masked/>\n", "</flags></t></lookups></r>"), false},
      {"second lists", repeated("<r>" + version + "<list/>", "<list><entry/></list>\n", "</r>"), false},
  };
  for (const Shape &shape : shapes) {
    SCOPED_TRACE(shape.what);
    const QString path = dir.filePath(u"hostile.vqlib"_qs);
    {
      QFile out(path);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly));
      out.write(shape.bytes);
    }
    const qint64 fileSize = QFileInfo(path).size();
    bool failed = false;
    // The read runs inside the measurement so that parser and library both count; failures are
    // caught so the refused shapes are measured too.
    const qint64 used = peakMemoryOf([&] {
      OidLibrary lib;
      try {
        lib.loadFile(path);
      } catch (const LibraryError &) {
        failed = true;
      }
    });
    EXPECT_EQ(failed, shape.fails);
    // Without figures on this system every shape would fare alike, so the whole test skips at the
    // first one.
    if (used < 0) GTEST_SKIP() << "no peak memory figures in this build or on this system";
    // At 10 MB of file the bound is about 100 MB of added resident memory.
    EXPECT_LT(used, 10 * fileSize) << used / 1'000'000 << " MB for a file of " << fileSize / 1'000'000
                                   << " MB";
  }
}

// Valid files dense with the smallest entries and tables: what the library keeps of each costs
// about ten times the bytes that describe it (tables without a value, at 11 bytes each in the
// file, somewhat more), not the 20 to 30 times of a hash node, a sorted map and a spare list
// per element.
TEST(Vqlib, DenseValidContentCostsBoundedMemory) {
  QTemporaryDir dir;
  const qsizetype size = 10'000'000;
  struct Shape {
    const char *what;
    QByteArray head;
    QByteArray unit;  // one element; "#" stands for its number
    QByteArray tail;
    double timesFileSize;
  };
  const Shape shapes[] = {
      {"entries holding a name", "<list>", "<entry><name>#</name></entry>\n", "</list>", 12},
      {"tables of one value", "<lookups>", "<t#>x</t#>\n", "</lookups>", 12},
      {"tables without a value", "<lookups>", "<t#/>\n", "</lookups>", 16},
  };
  for (const Shape &shape : shapes) {
    SCOPED_TRACE(shape.what);
    const QString path = dir.filePath(u"dense.vqlib"_qs);
    int elements = 0;
    {
      QByteArray bytes =
          "<?xml version=\"1.0\"?>\n<oidlist><system><version>2</version></system>" + shape.head;
      bytes.reserve(size + 200);
      // Each unit gets its number in place of #, so names and keys differ and every element is
      // kept; elements counts them.
      for (; bytes.size() < size; ++elements)
        bytes += QByteArray(shape.unit).replace('#', QByteArray::number(elements));
      QFile out(path);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly));
      out.write(bytes + shape.tail + "</oidlist>");
    }
    const qint64 fileSize = QFileInfo(path).size();
    int read = 0;
    const qint64 used = peakMemoryOf([&] {
      OidLibrary lib;
      EXPECT_EQ(lib.loadFile(path), QString());
      // Every element becomes either an entry or a table, so their sum must equal the number
      // written.
      read = lib.count() + lib.lookups().count();
    });
    EXPECT_EQ(read, elements);
    if (used < 0) GTEST_SKIP() << "no peak memory figures in this build or on this system";
    // The bound differs by shape: 12 times the file for names and one-value tables, 16 for tables
    // without a value.
    EXPECT_LT(used, qint64(shape.timesFileSize * double(fileSize)))
        << used / 1'000'000 << " MB for a file of " << fileSize / 1'000'000 << " MB";
    // Prints the figure even when it passes, so a run shows how close it came to the bound.
    std::printf("%s: %lld MB for a file of %lld MB\n", shape.what, used / 1'000'000, fileSize / 1'000'000);
  }
}

// Of entries of one name the library keeps the last, of tables of one key the first: a file of
// many elements that replace each other costs what is kept, not every element read, and stays
// within ten times its size (the reader held them all: 20 to 30 times).
TEST(Vqlib, ElementsThatReplaceEachOtherCostBoundedMemory) {
  QTemporaryDir dir;
  const qsizetype size = 10'000'000;
  struct Shape {
    const char *what;
    QByteArray head;
    QByteArray units[2];  // alternating
    QByteArray tail;
    int entries, tables;  // what is kept
  };
  const Shape shapes[] = {
      {"empty entries", "<list>", {"<entry/>\n", "<entry/>\n"}, "</list>", 1, 0},
      {"entries with attributes",
       "<list>",
       {"<entry a=\"1\" b=\"2\" c=\"3\"/>\n", "<entry d=\"4\"/>\n"},
       "</list>",
       1,
       0},
      {"entries of two names",
       "<list>",
       {"<entry><name>a</name></entry>\n", "<entry><name>b</name></entry>\n"},
       "</list>",
       2,
       0},
      {"tables of one key", "<lookups>", {"<t/>\n", "<t/>\n"}, "</lookups>", 0, 1},
      {"tables of two keys", "<lookups>", {"<a>x</a>\n", "<b/>\n"}, "</lookups>", 0, 2},
  };
  for (const Shape &shape : shapes) {
    SCOPED_TRACE(shape.what);
    const QString path = dir.filePath(u"repeated.vqlib"_qs);
    {
      QByteArray bytes =
          "<?xml version=\"1.0\"?>\n<oidlist><system><version>2</version></system>" + shape.head;
      bytes.reserve(size + 200);
      // Units alternate on i % 2: identical units repeat one element, and different ones give two
      // names or two keys.
      for (int i = 0; bytes.size() < size; ++i) bytes += shape.units[i % 2];
      QFile out(path);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly));
      out.write(bytes + shape.tail + "</oidlist>");
    }
    const qint64 fileSize = QFileInfo(path).size();
    const qint64 used = peakMemoryOf([&] {
      OidLibrary lib;
      EXPECT_EQ(lib.loadFile(path), QString());
      // Nameless entries share one name, so one is kept; two names keep two; tables of one key
      // keep one, and two keys keep two.
      EXPECT_EQ(lib.count(), shape.entries);
      EXPECT_EQ(lib.lookups().count(), shape.tables);
    });
    if (used < 0) GTEST_SKIP() << "no peak memory figures in this build or on this system";
    EXPECT_LT(used, 10 * fileSize) << used / 1'000'000 << " MB for a file of " << fileSize / 1'000'000
                                   << " MB";
  }
}

// tolvane-cli dump, run as a process.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "oidlibrary.h"
#include "testutil.h"

namespace {

// The captured output of one dump run, kept as raw bytes so that tests compare the exact bytes the
// program wrote, escapes included.
struct DumpRun {
  int exitCode;
  QByteArray out;
  QByteArray err;
};

// Runs `tolvane-cli dump ARGS...` and waits up to a minute for it to finish. The exit code and
// both streams are read whether or not the wait succeeded.
DumpRun dump(const QStringList &args) {
  QProcess p;
  p.start(QStringLiteral(TOLVANE_BIN_DIR "/tolvane-cli"), QStringList{u"dump"_qs} + args);
  p.waitForFinished(60000);
  return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

// Saves a one-entry library into dir and returns its path. The entry's name holds '|' and a tab,
// and its description holds CR LF, quotes, a backslash and a character outside the BMP, so both
// output formats must escape or carry each of these exactly.
QString writeLibrary(const QTemporaryDir &dir) {
  OidLibrary lib;
  auto eOwned = std::make_unique<OidEntry>();
  OidEntry *e = eOwned.get();
  e->name = u"M|g|a\tb"_qs;
  e->description = u"line one\r\nline \"two\" \\ \U0001F600"_qs;
  e->max = -9007199254740993LL;  // not exact as a double
  e->lookupName = u"oid.t"_qs;
  e->unitType = UnitType::Custom;
  lib.add(std::move(eOwned));
  // The test relies on a table named by the entry's lookupName existing once that entry has been
  // added. Row 0 of it gets the value "1" and the description "up".
  NamedLookup *t = lib.lookups().lookup(u"oid.t"_qs);
  t->setValue(0, u"1"_qs);
  t->setDescription(0, u"up"_qs);
  const QString path = dir.filePath(u"lib.vqlib"_qs);
  lib.saveToFile(path);
  return path;
}

}  // namespace

TEST(Dump, TsvEscapesTabsAndLineBreaks) {
  QTemporaryDir dir;
  const DumpRun r = dump({writeLibrary(dir)});
  ASSERT_EQ(r.exitCode, 0) << r.err.constData();
  // Expected layout: the column header, one entry line, a blank line, the lookup header, then one
  // line per lookup row.
  const QList<QByteArray> lines = r.out.split('\n');
  ASSERT_GE(lines.size(), 5);
  EXPECT_TRUE(lines[0].startsWith("name\tlookupname\toid\ttype"));
  const QList<QByteArray> fields = lines[1].split('\t');
  // Sixteen columns per entry line. Column 10 is checked for max and column 15 for the
  // description.
  ASSERT_EQ(fields.size(), 16);
  // The tab inside the name is written as backslash-t so that it cannot split the field. The '|'
  // characters pass through unchanged.
  EXPECT_EQ(fields[0], "M|g|a\\tb");
  // The exact 64-bit value is printed, not one rounded through a double.
  EXPECT_EQ(fields[10], "-9007199254740993");
  // CR and LF become \r and \n and the backslash is doubled. The double quotes and the emoji pass
  // unchanged.
  EXPECT_EQ(QString::fromUtf8(fields[15]), u"line one\\r\\nline \"two\" \\\\ \U0001F600");
  // A blank line separates the entry section from the lookup section.
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "lookup\trow\tvalue\tdescription");
  // Each lookup row gives the table name, the row number, the value and the description.
  EXPECT_EQ(lines[4], "oid.t\t0\t1\tup");
}

TEST(Dump, JsonHoldsEntriesAndLookups) {
  QTemporaryDir dir;
  const DumpRun r = dump({u"--format"_qs, u"json"_qs, writeLibrary(dir)});
  ASSERT_EQ(r.exitCode, 0) << r.err.constData();
  QJsonParseError error;
  const QJsonObject doc = QJsonDocument::fromJson(r.out, &error).object();
  ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out.constData();
  // In JSON the strings come back unescaped, identical to what was saved, tab and line breaks
  // included.
  const QJsonObject entry = doc.value(u"entries"_qs).toArray().at(0).toObject();
  EXPECT_EQ(entry.value(u"name"_qs).toString(), u"M|g|a\tb");
  EXPECT_EQ(entry.value(u"description"_qs).toString(), u"line one\r\nline \"two\" \\ \U0001F600");
  EXPECT_EQ(entry.value(u"unittype"_qs).toString(), u"sutCustom");
  EXPECT_EQ(entry.value(u"isunsigned"_qs).toBool(), true);
  // Checked in the raw text so that every digit is compared. A double parsed from this literal
  // would round to -9007199254740992.
  EXPECT_TRUE(r.out.contains("\"max\": -9007199254740993"));
  // Rows by their number: a table lists only the rows that hold a cell.
  EXPECT_EQ(doc.value(u"lookups"_qs).toObject().value(u"oid.t"_qs).toObject().value(u"0"_qs).toArray(),
            QJsonArray({u"1"_qs, u"up"_qs}));
}

TEST(Dump, ExitCodes) {
  QTemporaryDir dir;
  // Writes the bytes to a file of that name in dir and returns its full path.
  auto file = [&](const char *name, const QByteArray &bytes) {
    QFile f(dir.filePath(QString::fromLatin1(name)));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return f.fileName();
  };
  // Content that is not XML is taken as an encrypted file and refused with exit status 1.
  const DumpRun refused = dump({file("enc.vqlib", "\x01\x02garbage")});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_TRUE(refused.err.contains("Can not open encrypted oid file.")) << refused.err.constData();
  // A library that was read and refused is input refused, as a file that is no library.
  const DumpRun malformed = dump({file("bad.vqlib", "<?xml?><a><b></a>")});
  EXPECT_EQ(malformed.exitCode, 1);
  EXPECT_TRUE(malformed.err.contains("XML Parser mismatch: Wanted </b>, got </a>"))
      << malformed.err.constData();
  // A file that does not exist gives exit status 2, not 1.
  EXPECT_EQ(dump({dir.filePath(u"missing.vqlib"_qs)}).exitCode, 2);
  // Exit status 2 even though the file is empty, which on its own gives 1. The unknown format is
  // rejected before the file is read.
  EXPECT_EQ(dump({u"--format"_qs, u"xml"_qs, file("x.vqlib", "")}).exitCode, 2);
  // No arguments at all is a usage error.
  EXPECT_EQ(dump({}).exitCode, 2);
}

// Files that read as no library are refused with what was wrong, exit status 1: a document of
// an unknown version (or none) is not dumped as an empty library, an empty file says so.
TEST(Dump, FilesThatAreNoLibraryAreRefusedWithTheReason) {
  QTemporaryDir dir;
  // Each case pairs a file name and its bytes with a part of the reason expected on the error
  // stream.
  struct Case {
    const char *name;
    QByteArray bytes;
    const char *reason;
  } cases[] = {
      {"v3.vqlib",
       "<?xml version=\"1.0\"?><oidlist><system><version>3</version></system>"
       "<list><entry><name>a</name></entry></list></oidlist>",
       "is of an unknown version and cannot be read: its version is \"3\""},
      {"page.xml", "<?xml version=\"1.0\"?><html><body/></html>",
       "is of an unknown version and cannot be read: it has no version"},
      {"empty.vqlib", "", "Can not open encrypted oid file. Nothing to read: the file is empty."},
  };
  // Each case gets its own file, closed before the run so that dump reads the full bytes.
  // SCOPED_TRACE names the failing case.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(QString::fromLatin1(c.name));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.bytes);
    f.close();
    const DumpRun run = dump({path});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(c.reason)) << run.err.constData();
    // A refusal prints nothing on standard output, not even the header line.
    EXPECT_TRUE(run.out.isEmpty()) << run.out.constData();
  }
}

// A FIFO is no library file: it is refused at once, never waited on for a writer.
TEST(Dump, AFifoIsRefusedWithoutWaiting) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath(u"fifo.vqlib"_qs);
  // Creates a named pipe that no process ever writes to.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  QElapsedTimer clock;
  clock.start();
  const DumpRun run = dump({fifo});
  // This bound is well below the 60 s that dump() waits, so an open that blocked waiting for a
  // writer would fail this check.
  EXPECT_LT(clock.elapsed(), 20000) << "waited for a writer";
  // A FIFO gets exit status 2, as a missing file does, not the 1 given to content that was read
  // and refused.
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_TRUE(run.err.contains("it is a FIFO, not a regular file")) << run.err.constData();
}

// One cell far down a table sizes its grid at a million rows by a thousand columns; the dump
// follows the cells that exist, in both formats.
TEST(Dump, OutputFollowsTheCellsThatExist) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"sparse.vqlib"_qs);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Table t has cells only in rows 3 and 999999. The far cell at column 999 implies a grid of
  // 1,000,000 rows by 1000 columns.
  f.write(
      "<?xml version=\"1.0\"?><oidlist><system><version>2</version></system><list/><lookups>"
      "<t><cell row=\"3\" col=\"0\">3</cell><cell row=\"3\" col=\"1\">three</cell>"
      "<cell row=\"999999\" col=\"999\">far</cell></t></lookups></oidlist>");
  f.close();

  const DumpRun tsv = dump({path});
  ASSERT_EQ(tsv.exitCode, 0) << tsv.err.constData();
  // A grid of 10^9 cells would far exceed 4096 bytes even at one byte per cell, so the output can
  // only follow the cells that exist.
  EXPECT_LT(tsv.out.size(), 4096);
  const QList<QByteArray> lines = tsv.out.split('\n');
  // Splitting on '\n' leaves an empty last piece after the final line end, hence six pieces.
  ASSERT_EQ(lines.size(), 6);  // header, empty line, lookup header, two rows, final line end
  EXPECT_EQ(lines[3], "t\t3\t3\tthree");
  EXPECT_TRUE(lines[4].startsWith("t\t999999\t")) << lines[4].left(80).constData();
  EXPECT_TRUE(lines[4].endsWith("\tfar"));
  // Worked count for row 999999: 2 tabs follow the table name and the row number, and 999 more
  // separate its 1000 cells. Cells 0 to 998 are therefore empty and "far" is last.
  EXPECT_EQ(lines[4].count('\t'), 2 + 999);

  const DumpRun json = dump({u"--format"_qs, u"json"_qs, path});
  ASSERT_EQ(json.exitCode, 0) << json.err.constData();
  EXPECT_LT(json.out.size(), 16384);
  QJsonParseError error;
  const QJsonObject table = QJsonDocument::fromJson(json.out, &error)
                                .object()
                                .value(u"lookups"_qs)
                                .toObject()
                                .value(u"t"_qs)
                                .toObject();
  ASSERT_EQ(error.error, QJsonParseError::NoError) << json.out.left(200).constData();
  // Only rows 3 and 999999 appear as keys. The empty rows 0–2 and 4–999998 are absent.
  EXPECT_EQ(table.keys(), (QStringList{u"3"_qs, u"999999"_qs}));
  EXPECT_EQ(table.value(u"3"_qs).toArray(), QJsonArray({u"3"_qs, u"three"_qs}));
  const QJsonArray far = table.value(u"999999"_qs).toArray();
  // The row's array runs from column 0 to its last cell, which puts "far" at index 999.
  ASSERT_EQ(far.size(), 1000);
  EXPECT_EQ(far.at(999).toString(), u"far");
}

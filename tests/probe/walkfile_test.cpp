/*
 * Checks the reader of saved walks. parseWalkText turns text in snmpwalk -On style or snmpsim
 * .snmprec style into VarBind rows sorted by OID, plus numbered messages for lines it cannot use.
 * readWalkFile does the same from a file, and WalkFileSource answers walk and get calls from the
 * rows. describe renders a row as OID, type and value, so whole rows compare as strings. messages
 * formats each message for a file named w.txt. The table cases check single lines; the other tests
 * cover values spanning lines, broken lines, ordering, size caps, file reading and the source.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <QFile>
#include <QTemporaryDir>

#include "walkfile.h"
#include "walkfilesource.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// A row as text, so a failing case prints what it read: "1.3.6.1.2.1.1.3.0 Timeticks 4211".
QString describe(const VarBind &row) {
  // Octet-valued types print their raw bytes in spaced lowercase hex, so a quoted text and a
  // Hex-STRING of the same bytes describe alike. The final return only serves a type outside the
  // listed cases.
  QString text = oidToString(row.oid) + u' ';
  switch (row.value.type) {
    case SnmpType::Integer:
      return text + u"INTEGER "_s + QString::number(row.value.integer);
    case SnmpType::Counter32:
      return text + u"Counter32 "_s + QString::number(row.value.number);
    case SnmpType::Gauge32:
      return text + u"Gauge32 "_s + QString::number(row.value.number);
    case SnmpType::TimeTicks:
      return text + u"Timeticks "_s + QString::number(row.value.number);
    case SnmpType::Counter64:
      return text + u"Counter64 "_s + QString::number(row.value.number);
    case SnmpType::OctetString:
      return text + u"STRING "_s + QString::fromLatin1(row.value.octets.toHex(' '));
    case SnmpType::Opaque:
      return text + u"Opaque "_s + QString::fromLatin1(row.value.octets.toHex(' '));
    case SnmpType::IpAddress:
      return text + u"IpAddress "_s + QString::fromLatin1(row.value.octets.toHex(' '));
    case SnmpType::ObjectId:
      return text + u"OID "_s + oidToString(row.value.oid);
    case SnmpType::Null:
      return text + u"NULL"_s;
    case SnmpType::NoSuchObject:
      return text + u"noSuchObject"_s;
    case SnmpType::NoSuchInstance:
      return text + u"noSuchInstance"_s;
    case SnmpType::EndOfMibView:
      return text + u"endOfMibView"_s;
  }
  return text;
}

// Gives the expected hex of a plain text in the same spaced lowercase form that toHex yields
// inside describe.
QString hex(const char *text) {
  return QString::fromLatin1(QByteArray(text).toHex(' '));
}

struct LineCase {
  const char *line;
  QString row;  // describe() of the one row it gives
};

// Names a case by its line, so a failing row points at itself.
void PrintTo(const LineCase &c, std::ostream *os) {
  *os << c.line;
}

class WalkLine : public testing::TestWithParam<LineCase> {};

// Every line alone must give exactly one row and no message.
TEST_P(WalkLine, ReadsTheValueFormsSnmpwalkAndSnmpsimWrite) {
  const WalkFileContents contents = parseWalkText(GetParam().line);
  // The streamed text is evaluated only when the expectation fails, that is when messages is not
  // empty, so front() is never reached on an empty vector.
  EXPECT_TRUE(contents.messages.empty())
      << GetParam().line << ": " << contents.messages.front().text.toStdString();
  ASSERT_EQ(contents.rows.size(), 1u) << GetParam().line;
  EXPECT_EQ(describe(contents.rows[0]).toStdString(), GetParam().row.toStdString());
}

// snmpwalk forms drop labels and units and keep numbers, as in up(1), 300 seconds and the
// Timeticks count in parentheses. ccitt and iso stand for root arcs 0 and 1. A Wrong Type line
// keeps the type actually sent, and BITS keep their bytes as an octet string. An Opaque Float
// keeps its encoded bytes, the same seven that valuedisplay_test shows as 1.5. In snmprec forms
// the tag is a number for the type, an x suffix means a hex value, and a | inside the value stays
// part of it.
const LineCase kLines[] = {
    // snmpwalk -On
    {".1.3.6.1.2.1.1.1.0 = STRING: \"Linux probe 6.1\"",
     u"1.3.6.1.2.1.1.1.0 STRING "_s + hex("Linux probe 6.1")},
    {".1.3.6.1.2.1.1.1.0 = STRING: \"say \\\"hi\\\" \\\\ bye\"",
     u"1.3.6.1.2.1.1.1.0 STRING "_s + hex("say \"hi\" \\ bye")},
    {".1.3.6.1.2.1.1.1.0 = STRING: 0:c:29:aa:bb:cc", u"1.3.6.1.2.1.1.1.0 STRING "_s + hex("0:c:29:aa:bb:cc")},
    {".1.3.6.1.2.1.1.5.0 = \"\"", u"1.3.6.1.2.1.1.5.0 STRING "_s},
    {".1.3.6.1.2.1.2.2.1.6.2 = Hex-STRING: 00 1A 2B 3C 4D 5E ",
     u"1.3.6.1.2.1.2.2.1.6.2 STRING 00 1a 2b 3c 4d 5e"_s},
    {".1.3.6.1.2.1.2.2.1.8.1 = INTEGER: up(1)", u"1.3.6.1.2.1.2.2.1.8.1 INTEGER 1"_s},
    {".1.3.6.1.2.1.2.2.1.8.1 = INTEGER: -17", u"1.3.6.1.2.1.2.2.1.8.1 INTEGER -17"_s},
    {".1.3.6.1.4.1.2021.11.1.0 = INTEGER: 300 seconds", u"1.3.6.1.4.1.2021.11.1.0 INTEGER 300"_s},
    {".1.3.6.1.2.1.2.2.1.10.1 = Counter32: 4294967295", u"1.3.6.1.2.1.2.2.1.10.1 Counter32 4294967295"_s},
    {".1.3.6.1.2.1.31.1.1.1.6.1 = Counter64: 18446744073709551615",
     u"1.3.6.1.2.1.31.1.1.1.6.1 Counter64 18446744073709551615"_s},
    {".1.3.6.1.2.1.2.2.1.5.1 = Gauge32: 10000000", u"1.3.6.1.2.1.2.2.1.5.1 Gauge32 10000000"_s},
    {".1.3.6.1.2.1.1.3.0 = Timeticks: (4211) 0:00:42.11", u"1.3.6.1.2.1.1.3.0 Timeticks 4211"_s},
    {".1.3.6.1.2.1.4.20.1.1.127.0.0.1 = IpAddress: 127.0.0.1",
     u"1.3.6.1.2.1.4.20.1.1.127.0.0.1 IpAddress 7f 00 00 01"_s},
    {".1.3.6.1.2.1.1.2.0 = OID: .1.3.6.1.4.1.8072.3.2.10",
     u"1.3.6.1.2.1.1.2.0 OID 1.3.6.1.4.1.8072.3.2.10"_s},
    {".1.3.6.1.2.1.1.2.0 = OID: ccitt.0", u"1.3.6.1.2.1.1.2.0 OID 0.0"_s},
    {".1.3.6.1.4.1.2021.10.1.6.1 = Opaque: Float: 1.500000",
     u"1.3.6.1.4.1.2021.10.1.6.1 Opaque 9f 78 04 3f c0 00 00"_s},
    {".1.3.6.1.2.1.1.99.0 = No Such Object available on this agent at this OID",
     u"1.3.6.1.2.1.1.99.0 noSuchObject"_s},
    {".1.3.6.1.2.1.1.1.5 = No Such Instance currently exists at this OID",
     u"1.3.6.1.2.1.1.1.5 noSuchInstance"_s},
    {".1.3.6.1.2.1.1.8.0 = Wrong Type (should be Timeticks): Gauge32: 5", u"1.3.6.1.2.1.1.8.0 Gauge32 5"_s},
    {".1.3.6.1.2.1.1.9.0 = NULL", u"1.3.6.1.2.1.1.9.0 NULL"_s},
    {".1.3.6.1.2.1.10.1.0 = BITS: 80 01 linkDown(0) coldStart(15)", u"1.3.6.1.2.1.10.1.0 STRING 80 01"_s},
    // snmpwalk without MIBs and without -On: the root by name
    {"iso.3.6.1.2.1.1.7.0 = INTEGER: 72", u"1.3.6.1.2.1.1.7.0 INTEGER 72"_s},
    // snmpsim .snmprec
    {"1.3.6.1.2.1.1.1.0|4|Linux zeus|with a bar",
     u"1.3.6.1.2.1.1.1.0 STRING "_s + hex("Linux zeus|with a bar")},
    {"1.3.6.1.2.1.2.2.1.6.2|4x|001a2b3c4d5e", u"1.3.6.1.2.1.2.2.1.6.2 STRING 00 1a 2b 3c 4d 5e"_s},
    {"1.3.6.1.2.1.2.2.1.8.1|2|-3", u"1.3.6.1.2.1.2.2.1.8.1 INTEGER -3"_s},
    {"1.3.6.1.2.1.1.10.0|5|", u"1.3.6.1.2.1.1.10.0 NULL"_s},
    {"1.3.6.1.2.1.1.2.0|6|1.3.6.1.4.1.8072.3.2.10", u"1.3.6.1.2.1.1.2.0 OID 1.3.6.1.4.1.8072.3.2.10"_s},
    {"1.3.6.1.2.1.4.20.1.1.10.0.0.1|64|10.0.0.1", u"1.3.6.1.2.1.4.20.1.1.10.0.0.1 IpAddress 0a 00 00 01"_s},
    {"1.3.6.1.2.1.4.20.1.1.10.0.0.2|64x|0a000002", u"1.3.6.1.2.1.4.20.1.1.10.0.0.2 IpAddress 0a 00 00 02"_s},
    {"1.3.6.1.2.1.2.2.1.10.1|65|123", u"1.3.6.1.2.1.2.2.1.10.1 Counter32 123"_s},
    {"1.3.6.1.2.1.2.2.1.5.1|66|10000000", u"1.3.6.1.2.1.2.2.1.5.1 Gauge32 10000000"_s},
    {"1.3.6.1.2.1.1.3.0|67|233425120", u"1.3.6.1.2.1.1.3.0 Timeticks 233425120"_s},
    {"1.3.6.1.2.1.31.1.1.1.6.1|70|12345678901234", u"1.3.6.1.2.1.31.1.1.1.6.1 Counter64 12345678901234"_s},
    {"1.3.6.1.2.1.1.11.0|129|", u"1.3.6.1.2.1.1.11.0 noSuchInstance"_s},
};

INSTANTIATE_TEST_SUITE_P(Lines, WalkLine, testing::ValuesIn(kLines));

// Turns all rows into describe text, so a mismatch prints every row.
std::vector<QString> described(const WalkFileContents &contents) {
  std::vector<QString> rows;
  for (const VarBind &row : contents.rows) rows.push_back(describe(row));
  return rows;
}

// Formats each message as reported for a file named w.txt, with its line number.
std::vector<QString> messages(const WalkFileContents &contents) {
  std::vector<QString> texts;
  for (const WalkFileMessage &m : contents.messages) texts.push_back(formatWalkFileMessage(u"w.txt"_s, m));
  return texts;
}

// CR LF inside a quoted string becomes one LF, and a Hex-STRING continues with the bytes of the
// following line. A string holding two empty lines gives two LF bytes, 0a 0a.
TEST(WalkFile, ValuesRunningOverSeveralLines) {
  const WalkFileContents contents = parseWalkText(
      ".1.3.6.1.2.1.1.4.0 = STRING: \"first line\r\nsecond \"\"line\"\r\n"
      ".1.3.6.1.2.1.1.5.0 = Hex-STRING: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F \r\n"
      "10 11 \r\n"
      ".1.3.6.1.2.1.1.6.0 = STRING: \"\r\n"
      "\r\n"
      "\"\r\n");
  EXPECT_TRUE(contents.messages.empty());
  EXPECT_EQ(described(contents),
            (std::vector<QString>{
                u"1.3.6.1.2.1.1.4.0 STRING "_s + hex("first line\nsecond "),
                u"1.3.6.1.2.1.1.5.0 STRING 00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10 11"_s,
                u"1.3.6.1.2.1.1.6.0 STRING 0a 0a"_s}));
}

// Each bad line costs only itself. Of fourteen lines, three give rows, the comment line gives
// neither row nor message, and each other line gives one message naming its line. A repeated OID
// keeps the first value and skips the later one, citing the line of the first. messageCount equals
// the ten kept messages since ten is below the cap, and truncated stays false.
TEST(WalkFile, BrokenLinesAreNamedAndTheRestIsUsed) {
  const WalkFileContents contents = parseWalkText(
      ".1.3.6.1.2.1.1.1.0 = STRING: \"good\"\n"        // 1
      "SNMPv2-MIB::sysName.0 = STRING: named\n"        // 2
      ".1.3.6.1.2.1.1.3.0 = Timeticks: soon\n"         // 3
      "Timeout: No Response from 127.0.0.1\n"          // 4
      ".1.3.6.1.2.1.1.4.0 = STRING: \"never closed\n"  // 5
      ".1.3.6.1.2.1.1.7.0 = INTEGER: 72\n"             // 6
      ".1.3.6.1.2.1.1.7.0 = INTEGER: 73\n"             // 7
      "1.3.6.1.2.1.1.8.0|66:numeric|min=1,max=5\n"     // 8
      "1.3.6.1.2.1.1.9.0|99|x\n"                       // 9
      ".1.3.6.1.2.1.1.10.0 = Counter32: 4294967296\n"  // 10
      ".1.3.6.1.2.1.1.11.0 = Gadget: 5\n"              // 11
      "# a comment\n"                                  // 12
      "1.3.6.1.2.1.1.12.0|4x|abc\n"                    // 13
      ".1.3.6.1.2.1.1.13.0 = Gauge32: 13\n");          // 14
  EXPECT_EQ(described(contents),
            (std::vector<QString>{u"1.3.6.1.2.1.1.1.0 STRING "_s + hex("good"),
                                  u"1.3.6.1.2.1.1.7.0 INTEGER 72"_s, u"1.3.6.1.2.1.1.13.0 Gauge32 13"_s}));
  EXPECT_EQ(
      messages(contents),
      (std::vector<QString>{
          u"w.txt:2: the OID \"SNMPv2-MIB::sysName.0\" is not numeric (save walks with snmpwalk -On)"_s,
          u"w.txt:3: not a value of type Timeticks: \"soon\""_s,
          u"w.txt:4: not a variable of a walk (\"OID = TYPE: VALUE\" or \"OID|TAG|VALUE\"): \"Timeout: No Response from 127.0.0.1\""_s,
          u"w.txt:5: a string without its closing quote: skipped"_s,
          u"w.txt:7: the OID 1.3.6.1.2.1.1.7.0 was given before, on line 6: skipped"_s,
          u"w.txt:8: the tag \"66:numeric\" names a variation module, which a saved walk cannot run: skipped"_s,
          u"w.txt:9: unknown tag \"99\""_s,
          u"w.txt:10: not a value of type Counter32: \"4294967296\""_s,
          u"w.txt:11: unknown type \"Gadget\""_s,
          u"w.txt:13: not a value of tag 4x: \"abc\""_s,
      }));
  std::vector<WalkFileProblem> problems;
  for (const WalkFileMessage &m : contents.messages) problems.push_back(m.problem);
  using P = WalkFileProblem;
  // The problem codes follow the same order as the messages, one per message.
  EXPECT_EQ(problems,
            (std::vector<P>{P::OidNotNumeric, P::BadValue, P::NotAVariable, P::UnclosedString, P::RepeatedOid,
                            P::VariationModule, P::UnknownTag, P::BadValue, P::UnknownType, P::BadTagValue}));
  EXPECT_EQ(contents.messageCount, 10);
  EXPECT_FALSE(contents.truncated);
}

// The %1 and %2 of the input must come out unchanged inside the quoted value of the message.
TEST(WalkFile, PercentSignsInALineStayAsTheyAre) {
  const WalkFileContents contents = parseWalkText(".1.3.6.1.2.1.1.3.0 = Timeticks: %1%2\n");
  EXPECT_EQ(messages(contents),
            (std::vector<QString>{u"w.txt:1: not a value of type Timeticks: \"%1%2\""_s}));
}

// Order is by numeric arcs, not text: 2.9 comes before 2.10, and 2.x before 10.2, although as text
// 10 sorts before 9. 79 and 78 are the hex of y and x.
TEST(WalkFile, RowsComeSortedWhateverTheFileOrder) {
  const WalkFileContents contents =
      parseWalkText("1.3.6.1.2.1.2.2.1.10.2|65|5\n1.3.6.1.2.1.2.2.1.2.10|4|x\n1.3.6.1.2.1.2.2.1.2.9|4|y\n");
  EXPECT_EQ(described(contents),
            (std::vector<QString>{u"1.3.6.1.2.1.2.2.1.2.9 STRING 79"_s, u"1.3.6.1.2.1.2.2.1.2.10 STRING 78"_s,
                                  u"1.3.6.1.2.1.2.2.1.10.2 Counter32 5"_s}));
}

// Three oversized inputs are each skipped with one message. The first is a line of kMaxLineLength
// letters plus its prefix, the second a quoted value of kMaxValueBytes + 1. The third is an
// unclosed string of 2000 lines of 101 bytes, about 202000 bytes, which passes the value cap long
// before its closing quote. The rest of that string up to the quote adds no message, and the
// INTEGER line after it is still read.
TEST(WalkFile, CapsBoundLinesAndValues) {
  QByteArray text =
      ".1.3.6.1.2.1.1.1.0 = STRING: \"" + QByteArray(WalkFileReader::kMaxLineLength, 'a') + "\"\n";
  text += ".1.3.6.1.2.1.1.2.0 = STRING: \"" + QByteArray(WalkFileReader::kMaxValueBytes + 1, 'b') + "\"\n";
  // A string that never closes and runs long is dropped as it grows, not kept to the end.
  text += ".1.3.6.1.2.1.1.3.0 = STRING: \"";
  for (int i = 0; i < 2000; ++i) text += QByteArray(100, 'c') + '\n';
  text += "\"\n.1.3.6.1.2.1.1.4.0 = INTEGER: 4\n";
  const WalkFileContents contents = parseWalkText(text);
  EXPECT_EQ(described(contents), (std::vector<QString>{u"1.3.6.1.2.1.1.4.0 INTEGER 4"_s}));
  EXPECT_EQ(messages(contents),
            (std::vector<QString>{u"w.txt:1: a line longer than 262144 bytes: skipped"_s,
                                  u"w.txt:2: a value longer than 65536 bytes: skipped"_s,
                                  u"w.txt:3: a value longer than 65536 bytes: skipped"_s}));
}

// Beyond kMaxMessages the messages are dropped but still counted, so messageCount holds
// kMaxMessages + 5.
TEST(WalkFile, MessagesBeyondTheCapAreCountedNotKept) {
  QByteArray text;
  for (int i = 0; i < WalkFileReader::kMaxMessages + 5; ++i) text += "junk\n";
  const WalkFileContents contents = parseWalkText(text);
  EXPECT_EQ(contents.messages.size(), size_t(WalkFileReader::kMaxMessages));
  EXPECT_EQ(contents.messageCount, WalkFileReader::kMaxMessages + 5);
}

TEST(WalkFile, FileReadsAsTheSameTextInMemory) {
  QTemporaryDir dir;
  const QByteArray text = "\xEF\xBB\xBF.1.3.6.1.2.1.1.1.0 = STRING: \"a\r\nb\"\r\n" +
                          QByteArray(300000, 'x') +
                          "\r\n1.3.6.1.2.1.1.3.0|67|5\r\n.1.3.6.1.2.1.1.4.0 = Gauge32: 4";
  const QString path = dir.filePath(u"walk.txt"_s);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
  file.close();
  const WalkFileContents fromFile = readWalkFile(path);
  const WalkFileContents fromMemory = parseWalkText(text);
  EXPECT_EQ(described(fromFile), described(fromMemory));
  EXPECT_EQ(described(fromFile).size(), 3u);
  EXPECT_EQ(messages(fromFile), messages(fromMemory));
  EXPECT_EQ(messages(fromFile),
            (std::vector<QString>{u"w.txt:3: a line longer than 262144 bytes: skipped"_s}));
  EXPECT_THROW(readWalkFile(dir.filePath(u"missing.txt"_s)), WalkFileError);
}

TEST(WalkFileSource, WalksAndGetsFromTheRows) {
  WalkFileContents contents = parseWalkText(
      "1.3.6.1.2.1.1.1.0|4|a\n1.3.6.1.2.1.1.3.0|67|5\n1.3.6.1.2.1.1.4.0|128|\n"
      "1.3.6.1.2.1.2.2.1.1.1|2|1\n1.3.6.1.2.1.2.2.1.1.2|2|2\n1.3.6.1.2.1.2.2.1.1.3|2|3\n");
  // The rows are moved into the source; contents.rows is not used after this.
  WalkFileSource source(std::move(contents.rows), u"w.txt"_s);

  // A subtree walk returns only variables, so the noSuchObject row from tag 128 is left out of the
  // two system rows.
  const WalkResult system = source.walk({1, 3, 6, 1, 2, 1, 1}, 10);
  ASSERT_EQ(system.rows.size(), 2u);  // the noSuchObject row is no variable
  EXPECT_EQ(system.rows[1].oid, (Oid{1, 3, 6, 1, 2, 1, 1, 3, 0}));
  EXPECT_EQ(system.end, WalkEnd::SubtreeDone);

  // Three table rows under a cap of 2 end with RowCap, while a cap of 3 that holds them all ends
  // with SubtreeDone.
  const WalkResult capped = source.walk({1, 3, 6, 1, 2, 1, 2}, 2);
  EXPECT_EQ(capped.rows.size(), 2u);
  EXPECT_EQ(capped.end, WalkEnd::RowCap);
  EXPECT_EQ(source.walk({1, 3, 6, 1, 2, 1, 2}, 3).end, WalkEnd::SubtreeDone);

  // Get answers each OID in the asked order: the stored TimeTicks, noSuchInstance for 3.1 beside
  // the stored 3.0, and noSuchObject for 2.0. Through all these calls requestCount stays 0.
  const std::vector<VarBind> got =
      source.get({{1, 3, 6, 1, 2, 1, 1, 3, 0}, {1, 3, 6, 1, 2, 1, 1, 3, 1}, {1, 3, 6, 1, 2, 1, 1, 2, 0}});
  EXPECT_EQ(got[0].value.type, SnmpType::TimeTicks);
  EXPECT_EQ(got[1].value.type, SnmpType::NoSuchInstance);
  EXPECT_EQ(got[2].value.type, SnmpType::NoSuchObject);
  EXPECT_EQ(source.requestCount(), 0);
}

}  // namespace

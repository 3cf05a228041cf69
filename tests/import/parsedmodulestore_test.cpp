/*
 * Tests the parsed-module store. Its byte encoding of a ParsedModule (toBytes, fromBytes,
 * fromPayload) must round-trip every field, including the difference between null and empty texts.
 * It must also refuse any damaged, truncated, malformed or foreign entry. The fixture tests run
 * whole imports as separate processes over a temporary MIB folder with a CountingFileSource. They
 * compare each run's saved library and status messages with those of a run without a store, and
 * they use the list of files read to see which modules came from the store. The cases cover
 * changed, removed, damaged, recent and failing files, an unwritable store, status texts, pruning,
 * and a real MIB corpus when one is present.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QtEndian>

#include <functional>

#include "filesource.h"
#include "mibimport.h"
#include "mibreader.h"
#include "oidlibrary.h"
#include "parsedmodulestore.h"
#include "programfolder.h"
#include "qtprinters.h"

namespace {

// The path is not ASCII, so the payload test below writes it as a UTF-16 text rather than a
// Latin-1 one.
const QString kPath = QStringLiteral("/mibs/T\u00e9st-MIB.mib");
// This is the stamp the entry is made under. fromBytes refuses the same bytes for any other size
// or mtime, as the damage test checks.
const FileStamp kStamp{true, 1234, 1'600'000'000'000'000'000};

// A module with every field set: texts in Latin-1 and beyond it (a surrogate pair too), empty
// and null texts, repeated texts, empty lists, and table names that differ from the objects'.
// `secondImportAt` is the position of the second import.
std::shared_ptr<ParsedModule> handMadeModule(int secondImportAt = 57) {
  auto module = std::make_shared<ParsedModule>();
  module->path = kPath;
  module->stamp = kStamp;
  // In the payload test, a cost of 100 allows import positions up to 51. A cost of 4242 therefore
  // keeps positions 57 and 58 inside the text.
  module->cost = 4242;
  module->reader = std::make_unique<MibReader>();
  MibReader &reader = *module->reader;
  reader.setModuleName(QStringLiteral("T\u00c9ST-MIB"));
  // The import's file is kPath itself, which the encoding writes as a reference to the path text.
  // An import made by another file is refused.
  reader.addImport({QStringLiteral("SNMPv2-SMI"), QStringLiteral("enterprises"), kPath, 57});
  reader.addImport({QStringLiteral("SNMPv2-SMI"), QStringLiteral("Integer32"), kPath, secondImportAt});

  auto type = std::make_unique<AsnType>();
  type->m_name = QStringLiteral("Gr\u00fc\u00dfe");
  type->m_type = {BuiltinType::Integer, QString()};
  type->namedNumbers = {
      {QStringLiteral("klein"), 1}, {QStringLiteral("\u5927"), 2}, {QStringLiteral("\U0001F600"), 3}};
  type->m_unsigned = true;
  type->m_conventionSyntax = {BuiltinType::Counter, QString()};
  type->m_conventionUnsigned = true;
  type->m_convention64Bit = true;
  reader.addType(QStringLiteral("gr\u00fc\u00dfe"), std::move(type));
  auto row = std::make_unique<AsnType>();
  row->m_name = QStringLiteral("none");
  row->m_type = {BuiltinType::Sequence, QString()};
  row->members = {
      {QStringLiteral("a"), {BuiltinType::Integer, QString()}, TypeRef()},
      {QString(), {BuiltinType::None, QStringLiteral("Gr\u00fc\u00dfe")}, TypeRef()},
      {QStringLiteral(""), {BuiltinType::Sequence, QString()}, {BuiltinType::None, QStringLiteral("")}}};
  row->m_elementType = {BuiltinType::Ignored, QString()};
  row->m_64Bit = true;
  row->m_conventionSyntax = {BuiltinType::None, QStringLiteral("BITS")};
  reader.addType(QStringLiteral("Entry"), std::move(row));
  reader.addType(QStringLiteral("Entry"), std::make_unique<AsnType>());  // a repeated name, default fields

  auto value = std::make_unique<MibValue>();
  value->m_name = QStringLiteral("testObject");
  value->m_oid = {
      {QStringLiteral("enterprises"), 0}, {QString(), 4294967289u}, {QStringLiteral("x"), 2147483647}};
  value->m_clauses = {{QStringLiteral("DESCRIPTION"), QStringLiteral("\u00ab\u00a0\u2014\u00bb")},
                      {QStringLiteral("DEFVAL"), QString()}};
  value->m_type = {BuiltinType::None, QStringLiteral("OBJECT-TYPE")};
  value->m_syntax = {BuiltinType::None, QStringLiteral("Gr\u00fc\u00dfe")};
  value->m_syntaxElement = {BuiltinType::OctetString, QString()};
  // This is the smallest qint64, written as a subtraction because 9223372036854775808 does not fit
  // the type. It checks that all 64 bits and the sign survive.
  value->m_lookups = {{QStringLiteral("-- a comment (read as a label)"), -9223372036854775807LL - 1}};
  value->m_augments = QStringLiteral("testEntry");
  value->m_imported = true;
  value->m_unsigned = true;
  value->m_64Bit = true;
  reader.addValue(QStringLiteral("testObject"), std::move(value));
  auto bare = std::make_unique<MibValue>();
  bare->m_name = QStringLiteral("");
  reader.addValue(QStringLiteral("other name"), std::move(bare));
  // An empty text is loaded after the additions, so the reader keeps its results and kPath as its
  // file name, which the round-trip checks through fileName().
  reader.loadText(QString(), kPath);
  module->hasStatusTexts = true;
  module->statusTexts = {QStringLiteral("Type: Gr\u00fc\u00dfe"),
                         QStringLiteral("Value: testObject (OBJECT-TYPE)")};
  return module;
}

// The null-ness of every text of a module, in a fixed order: QString's == does not tell a null
// text from an empty one.
QList<bool> nullTexts(const ParsedModule &module) {
  // Texts are appended in a fixed order: imports, then each type with its members and named
  // numbers, then each value with its arcs, clauses and lookups. Two lists are therefore equal
  // only if every text's null-ness matches, position by position.
  QList<bool> out;
  const MibReader &reader = *module.reader;
  const auto addNumbers = [&out](const QList<NamedNumber> &numbers) {
    for (const NamedNumber &n : numbers) out.append(n.label.isNull());
  };
  for (const ModuleImport &i : reader.imports())
    out << i.module.isNull() << i.symbol.isNull() << i.file.isNull();
  for (int i = 0; i < reader.typeCount(); ++i) {
    const AsnType &t = *reader.type(i);
    out << t.m_name.isNull() << t.m_type.name.isNull() << t.m_elementType.name.isNull();
    for (const TypeMember &m : t.members)
      out << m.name.isNull() << m.type.name.isNull() << m.element.name.isNull();
    addNumbers(t.namedNumbers);
  }
  for (int i = 0; i < reader.valueCount(); ++i) {
    const MibValue &v = *reader.value(i);
    out << v.m_name.isNull() << v.m_type.name.isNull() << v.m_augments.isNull() << v.m_syntax.name.isNull()
        << v.m_syntaxElement.name.isNull();
    for (const OidArc &arc : v.m_oid) out << arc.name.isNull();
    for (const ValueClause &c : v.m_clauses) out << c.keyword.isNull() << c.text.isNull();
    addNumbers(v.m_lookups);
  }
  return out;
}

TEST(ParsedModuleEntry, RoundTripsEveryField) {
  const std::shared_ptr<ParsedModule> module = handMadeModule();
  // fromBytes must be given the same path and stamp the entry was made for, and its fourth
  // argument asks for the status texts as well.
  const QByteArray bytes = ParsedModuleStore::toBytes(*module);
  ASSERT_FALSE(bytes.isEmpty());
  const std::shared_ptr<ParsedModule> back = ParsedModuleStore::fromBytes(bytes, kPath, kStamp, true);
  ASSERT_TRUE(back);
  EXPECT_TRUE(sameParse(*back, *module));
  EXPECT_EQ(nullTexts(*back), nullTexts(*module));
  EXPECT_EQ(back->reader->fileName(), kPath);
  EXPECT_TRUE(back->hasStatusTexts);
  // The lookups a parse's reader answers, answered the same way.
  EXPECT_EQ(back->reader->findType(QStringLiteral("GR\u00dc\u00dfE")), 0);
  EXPECT_EQ(back->reader->indexOfValue(QStringLiteral("other name")), 1);

  // Without the need for them, the status texts are passed over.
  const std::shared_ptr<ParsedModule> quiet = ParsedModuleStore::fromBytes(bytes, kPath, kStamp);
  ASSERT_TRUE(quiet);
  EXPECT_FALSE(quiet->hasStatusTexts);
  EXPECT_EQ(quiet->statusTexts, QStringList());
  quiet->hasStatusTexts = true;
  quiet->statusTexts = module->statusTexts;
  EXPECT_TRUE(sameParse(*quiet, *module));

  // sameParse itself tells a changed field apart (or the checks above prove nothing).
  const std::function<void(ParsedModule &)> changes[] = {
      [](ParsedModule &m) { m.statusTexts.removeLast(); },
      [](ParsedModule &m) { m.cost += 1; },
      [](ParsedModule &m) { m.reader = std::move(handMadeModule(58)->reader); },
      [](ParsedModule &m) { m.reader->type(0)->namedNumbers[2].label = QStringLiteral("\U0001F601"); },
      [](ParsedModule &m) { m.reader->type(0)->namedNumbers[1].number = 3; },
      [](ParsedModule &m) { m.reader->type(0)->m_convention64Bit = false; },
      [](ParsedModule &m) { m.reader->type(1)->m_conventionSyntax.name = QStringLiteral("Bits"); },
      [](ParsedModule &m) { m.reader->type(1)->members[1].type.name = QStringLiteral("Gr\u00fc\u00dfE"); },
      [](ParsedModule &m) { m.reader->type(1)->members[2].element.builtin = BuiltinType::Null; },
      [](ParsedModule &m) { m.reader->type(1)->m_64Bit = false; },
      [](ParsedModule &m) { m.reader->value(0)->m_oid[1].number = 7; },
      [](ParsedModule &m) { m.reader->value(0)->m_oid[1].name = QStringLiteral("x"); },
      [](ParsedModule &m) { m.reader->value(0)->m_syntax.builtin = BuiltinType::Counter; },
      [](ParsedModule &m) { m.reader->value(0)->m_clauses[1].keyword = QStringLiteral("DEFVAl"); },
      [](ParsedModule &m) { m.reader->value(0)->m_lookups.clear(); },
      [](ParsedModule &m) { m.reader->value(0)->m_64Bit = false; },
      [](ParsedModule &m) { m.reader->addValue(QStringLiteral("extra"), std::make_unique<MibValue>()); },
  };
  // Each change is applied to a fresh decode, so no change carries into the next one. The printed
  // index names any change that sameParse failed to notice.
  for (size_t i = 0; i < std::size(changes); ++i) {
    const std::shared_ptr<ParsedModule> changed = ParsedModuleStore::fromBytes(bytes, kPath, kStamp, true);
    changes[i](*changed);
    EXPECT_FALSE(sameParse(*changed, *module)) << i;
  }
}

TEST(ParsedModuleEntry, RoundTripsAParsedModule) {
  // Here a real parse fills the reader, not hand-made entries.
  auto module = std::make_shared<ParsedModule>();
  module->path = kPath;
  module->stamp = kStamp;
  module->reader = std::make_unique<MibReader>();
  const QString text = QStringLiteral(
      "TEST-MIB DEFINITIONS ::= BEGIN\n"
      "IMPORTS enterprises, OBJECT-TYPE, Integer32 FROM SNMPv2-SMI\n"
      "        DisplayString FROM SNMPv2-TC;\n"
      "Level ::= INTEGER { low(1), high(2) }\n"
      "TestEntry ::= SEQUENCE { testIndex Integer32, testName DisplayString }\n"
      "test OBJECT IDENTIFIER ::= { enterprises 99 }\n"
      "testTable OBJECT-TYPE SYNTAX SEQUENCE OF TestEntry MAX-ACCESS not-accessible STATUS current\n"
      "  DESCRIPTION \"Zeilen \u00fcber \u2116 \u00bd\" ::= { test 1 }\n"
      "testEntry OBJECT-TYPE SYNTAX TestEntry MAX-ACCESS not-accessible STATUS current\n"
      "  DESCRIPTION \"\" INDEX { testIndex } ::= { testTable 1 }\n"
      "testIndex OBJECT-TYPE SYNTAX Integer32 (0..7) MAX-ACCESS read-only STATUS current\n"
      "  DESCRIPTION \"x\" DEFVAL { 'FFFF'H } ::= { testEntry 1 }\n"
      "END\n");
  // The cost is twice the text's length in code units, so the parsed import positions fall in the
  // range the decoder accepts for this cost.
  module->cost = text.size() * 2;
  module->reader->loadText(text, kPath);
  module->reader->parse();
  // The source text is dropped after the parse, as in handMadeModule, which leaves the parse
  // results and the file name.
  module->reader->loadText(QString(), kPath);
  // The parse must have produced several values, or the round-trip would prove little.
  ASSERT_GT(module->reader->valueCount(), 3);

  const std::shared_ptr<ParsedModule> back =
      ParsedModuleStore::fromBytes(ParsedModuleStore::toBytes(*module), kPath, kStamp);
  ASSERT_TRUE(back);
  EXPECT_TRUE(sameParse(*back, *module));
  EXPECT_EQ(nullTexts(*back), nullTexts(*module));
}

TEST(ParsedModuleEntry, RefusesEveryDamageAndEveryOtherKey) {
  const QByteArray bytes = ParsedModuleStore::toBytes(*handMadeModule());
  ASSERT_TRUE(ParsedModuleStore::fromBytes(bytes, kPath, kStamp, true));
  // Every strict prefix must be refused, from zero bytes up to one byte short.
  for (qsizetype length = 0; length < bytes.size(); ++length)
    EXPECT_FALSE(ParsedModuleStore::fromBytes(QByteArrayView(bytes).first(length), kPath, kStamp)) << length;
  // Flipping the lowest and the highest bit of each byte in turn must also be refused, so no byte
  // of the entry goes unchecked.
  for (qsizetype at = 0; at < bytes.size(); ++at) {
    for (const char flip : {char(0x01), char(0x80)}) {
      QByteArray damaged = bytes;
      damaged[at] = char(damaged[at] ^ flip);
      EXPECT_FALSE(ParsedModuleStore::fromBytes(damaged, kPath, kStamp)) << "byte " << at;
    }
  }
  // One extra byte is refused, and so is a 4096-byte block of 'x'.
  EXPECT_FALSE(ParsedModuleStore::fromBytes(QByteArray(bytes + '\0'), kPath, kStamp));
  EXPECT_FALSE(ParsedModuleStore::fromBytes(QByteArray(4096, 'x'), kPath, kStamp));
  // An intact entry of another file, or of this file as it was before.
  EXPECT_FALSE(ParsedModuleStore::fromBytes(bytes, QStringLiteral("/mibs/other.mib"), kStamp));
  // The size and the mtime must each match exactly, and a default-constructed stamp matches no
  // entry.
  EXPECT_FALSE(ParsedModuleStore::fromBytes(bytes, kPath, {true, kStamp.size + 1, kStamp.mtime}));
  EXPECT_FALSE(ParsedModuleStore::fromBytes(bytes, kPath, {true, kStamp.size, kStamp.mtime + 1}));
  EXPECT_FALSE(ParsedModuleStore::fromBytes(bytes, kPath, {}));
}

// Payloads that pass any checksum but describe no module: each must be refused, quickly and
// without reserving what its counts claim. Each differs from an accepted payload in one thing.
TEST(ParsedModuleEntry, RefusesMalformedPayloads) {
  const auto u32 = [](quint32 v) -> QByteArray {
    // A 32-bit number as four little-endian bytes.
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
  };
  const auto latin1 = [&u32](const char *s) -> QByteArray {
    // A Latin-1 text: its length in a word whose top two bits are clear, then its bytes.
    return u32(quint32(qstrlen(s))) + QByteArray(s);
  };
  // Top bits 01 mark a UTF-16 text, with the low bits giving its length in code units. The refused
  // cases show the other markers: 10 refers by index to a text already read, and 11 is a null
  // text, whose length must be zero.
  const QByteArray path = u32(1u << 30 | quint32(kPath.size())) +
                          QByteArray(reinterpret_cast<const char *>(kPath.utf16()), kPath.size() * 2);
  QByteArray cost(8, '\0');  // 100 bytes of source: a text of 50 code units
  qToLittleEndian<qint64>(100, cost.data());
  const QByteArray none = u32(0);
  // path, cost, module name, the imports, the types, the values, the status texts
  const auto payload = [&](const QByteArray &name, const QByteArray &imports, const QByteArray &types,
                           const QByteArray &values, const QByteArray &texts) -> QByteArray {
    return path + cost + name + imports + types + values + texts;
  };
  // A type reference's byte (the top bit: a name follows) and its name.
  const auto typeRef = [&](char byte, const char *name = nullptr) -> QByteArray {
    // When the top bit is clear, the byte holds a built-in type number. 11 is accepted as the last
    // one and 12 is refused.
    return QByteArray(1, byte) + (name ? latin1(name) : QByteArray());
  };
  const auto type = [&](char flags, char builtin = '\0') -> QByteArray {
    // Two texts, a type reference, two empty counts, two more type references and a flag byte.
    // Flags 3 and 12 are accepted, and 16 is refused.
    return latin1("t") + latin1("t") + typeRef(builtin) + none + none + typeRef('\0') + typeRef('\0') +
           QByteArray(1, flags);
  };
  // With ValueHasLookups in `flags`, `lookups` (their count and items) follow the type references.
  const auto value = [&](quint32 arcs, char flags, const QByteArray &lookups = QByteArray()) -> QByteArray {
    // Two texts, a flag byte, an arc count followed by exactly one arc (a text and the number 5),
    // an empty count, three type references, the optional lookups, and a final empty text. Any
    // `arcs` above 1 therefore claims arcs that are absent.
    return latin1("v") + latin1("v") + QByteArray(1, flags) + u32(arcs) + latin1("a") + u32(5) + none +
           typeRef('\x80', "OBJECT-TYPE") + typeRef('\x0b') + typeRef('\x80', "") + lookups + latin1("");
  };
  // A count of one, a label, and an eight-byte number.
  const QByteArray aLookup = u32(1) + latin1("up") + QByteArray(8, '\1');
  // An import as a parse records it: made by this file (the path, text 0), within its text.
  const auto importAt = [&](const QByteArray &file, quint32 position) -> QByteArray {
    // A count of one, then the module and symbol texts, the text naming the file, and the
    // position.
    return u32(1) + latin1("M") + latin1("s") + file + u32(position);
  };
  const QByteArray thisFile = u32(2u << 30);
  // Position 5 lies inside the 50-unit text the cost allows. The cases at 51, which is accepted,
  // and at 52 and 0, which are refused, bound the range.
  const QByteArray anImport = importAt(thisFile, 5);
  const QByteArray noTexts(1, '\0');
  const auto texts = [&](quint32 length) -> QByteArray {
    // Flag byte 1, then the byte length of what follows: a count (4 bytes) and 'Type: t' as
    // Latin-1 (4 + 7 bytes), 15 in all. texts(14) and texts(16) are refused when the texts are
    // read. texts(1000) is refused even when they are skipped, since it runs past the payload.
    return '\1' + u32(length) + u32(1) + latin1("Type: t");
  };

  const QByteArray name = latin1("M");
  // The smallest accepted payload: a name, no imports, no types, no values, and a status-text flag
  // of 0.
  const QByteArray valid = payload(name, none, none, none, noTexts);
  struct Case {
    const char *what;
    QByteArray payload;
    bool needStatusTexts = false;
  };
  // The 'a name repeating the path' case shows that the module name may be a reference to text 0.
  const Case accepted[] = {
      {"empty module", valid},
      {"a type and a value", payload(name, none, u32(1) + type('\3'), u32(1) + value(1, '\7'), noTexts)},
      {"a convention's flags", payload(name, none, u32(1) + type('\14'), none, noTexts)},
      {"an import", payload(name, anImport, none, none, noTexts)},
      {"an import just past the end of the text", payload(name, importAt(thisFile, 51), none, none, noTexts)},
      {"a value with lookups", payload(name, none, none, u32(1) + value(1, '\10', aLookup), noTexts)},
      {"the last built-in type", payload(name, none, u32(1) + type('\0', '\13'), none, noTexts)},
      {"status texts", payload(name, none, none, none, texts(15)), true},
      {"status texts skipped", payload(name, none, none, none, texts(15))},
      {"a name repeating the path", payload(u32(2u << 30), none, none, none, noTexts)},
  };
  for (const Case &c : accepted)
    ASSERT_TRUE(ParsedModuleStore::fromPayload(c.payload, kPath, kStamp, c.needStatusTexts)) << c.what;

  // For example, 'huge type count' claims 2^32-1 types in a payload of a few dozen bytes.
  const Case refused[] = {
      {"trailing byte", valid + '\0'},
      {"negative cost", path + QByteArray(8, '\xff') + valid.sliced(path.size() + 8)},
      {"another path", latin1("/mibs/other.mib") + valid.sliced(path.size())},
      {"huge type count", payload(name, none, u32(0xffffffff), none, noTexts)},
      {"one type fewer than counted", payload(name, none, u32(2) + type('\0'), none, noTexts)},
      {"huge import count", payload(name, u32(0x7fffffff), none, none, noTexts)},
      {"one import fewer than counted", payload(name, u32(2) + anImport.sliced(4), none, none, noTexts)},
      // consistent as a parse of the file would be
      {"an import made by another file",
       payload(name, importAt(latin1("/mibs/other.mib"), 5), none, none, noTexts)},
      {"an import beyond the text", payload(name, importAt(thisFile, 52), none, none, noTexts)},
      {"an import before the text", payload(name, importAt(thisFile, 0), none, none, noTexts)},
      {"no module name", payload(latin1(""), none, none, none, noTexts)},
      {"unknown built-in type", payload(name, none, u32(1) + type('\0', '\14'), none, noTexts)},
      {"huge arc count", payload(name, none, none, u32(1) + value(0x40000000, '\0'), noTexts)},
      {"text longer than the payload", payload(u32(0x3fffffff), none, none, none, noTexts)},
      {"UTF-16 text longer than the payload", payload(u32(1u << 30 | 0x3fffffff), none, none, none, noTexts)},
      {"reference to a text not yet read", payload(u32(2u << 30 | 1), none, none, none, noTexts)},
      {"null text with a length", payload(u32(3u << 30 | 1), none, none, none, noTexts)},
      {"unknown type flag", payload(name, none, u32(1) + type('\20'), none, noTexts)},
      {"unknown value flag", payload(name, none, none, u32(1) + value(1, '\20'), noTexts)},
      {"lookups flagged but not there", payload(name, none, none, u32(1) + value(1, '\10'), noTexts)},
      {"status texts flag 2", payload(name, none, none, none, '\2' + texts(15).sliced(1))},
      {"status texts shorter than their length", payload(name, none, none, none, texts(16)), true},
      {"status texts longer than their length", payload(name, none, none, none, texts(14)), true},
      {"skipped status texts longer than the payload", payload(name, none, none, none, texts(1000))},
      {"status texts needed but not there", valid, true},
      {"nothing", QByteArray()},
  };
  for (const Case &c : refused)
    EXPECT_FALSE(ParsedModuleStore::fromPayload(c.payload, kPath, kStamp, c.needStatusTexts)) << c.what;
}

// File access that counts the MIB files read, so a test sees which modules a process parsed.
class CountingFileSource final : public FileSource {
public:
  QStringList listFiles(const QString &folder) override { return m_disk.listFiles(folder); }
  FileStamp stamp(const QString &path) override { return m_disk.stamp(path); }
  QList<FileStamp> stamps(const QString &folder, const QStringList &names) override {
    return m_disk.stamps(folder, names);
  }
  // Only readText calls are recorded, by file name without its folder. Every other call, readBytes
  // included, goes straight to the disk.
  ReadResult<QString> readText(const QString &path) override {
    read.append(QFileInfo(path).fileName());
    return m_disk.readText(path);
  }
  ReadResult<FileBytes> readBytes(const QString &path, qint64 limit) override {
    return m_disk.readBytes(path, limit);
  }
  // File names in the order they were read, with repeats kept.
  QStringList read;

private:
  DiskFileSource m_disk;
};

// The description contains non-ASCII UTF-8 bytes, so the stored texts are not pure ASCII.
const char kTestTc[] =
    "TEST-TC DEFINITIONS ::= BEGIN\n"
    "IMPORTS TEXTUAL-CONVENTION FROM SNMPv2-TC;\n"
    "Level ::= TEXTUAL-CONVENTION STATUS current DESCRIPTION \"\xc3\xa9tage\" SYNTAX INTEGER { low(1), "
    "high(2) }\n"
    "END\n";

// TEST-MIB imports from TEST-TC and from standard modules, so one import parses several files, and
// the store may hold an entry for each.
const char kTestMib[] =
    "TEST-MIB DEFINITIONS ::= BEGIN\n"
    "IMPORTS MODULE-IDENTITY, OBJECT-TYPE, Integer32, enterprises FROM SNMPv2-SMI\n"
    "        DisplayString FROM SNMPv2-TC\n"
    "        Level FROM TEST-TC;\n"
    "test OBJECT IDENTIFIER ::= { enterprises 9999 }\n"
    "testTable OBJECT-TYPE SYNTAX SEQUENCE OF TestEntry MAX-ACCESS not-accessible STATUS current\n"
    "  DESCRIPTION \"Zeilen \xc3\xbc"
    "ber alles\" ::= { test 1 }\n"
    "testEntry OBJECT-TYPE SYNTAX TestEntry MAX-ACCESS not-accessible STATUS current\n"
    "  DESCRIPTION \"a row\" INDEX { testIndex } ::= { testTable 1 }\n"
    "TestEntry ::= SEQUENCE { testIndex Integer32, testName DisplayString, testLevel Level }\n"
    "testIndex OBJECT-TYPE SYNTAX Integer32 MAX-ACCESS read-only STATUS current\n"
    "  DESCRIPTION \"the index\" ::= { testEntry 1 }\n"
    "testName OBJECT-TYPE SYNTAX DisplayString MAX-ACCESS read-only STATUS current\n"
    "  DESCRIPTION \"\xe2\x80\x9cname\xe2\x80\x9d\" ::= { testEntry 2 }\n"
    "testLevel OBJECT-TYPE SYNTAX Level MAX-ACCESS read-write STATUS current\n"
    "  DESCRIPTION \"level\" ::= { testEntry 3 }\n"
    "END\n";

// A user folder of MIB files on disk and a store folder. Each "process" is a fresh import
// session over the real file system, as a new tolvane-cli run would have.
class ParsedModuleStoreTest : public ::testing::Test {
protected:
  // Tests call this again to restore both files. Since m_base stays fixed, a rewrite gives the
  // same modification time as before, so entries made from the earlier files still match.
  void SetUp() override {
    ASSERT_TRUE(temp.isValid());
    mibs = temp.path() + QStringLiteral("/mibs/");
    storeFolder = temp.path() + QStringLiteral("/store");
    ASSERT_TRUE(QDir().mkpath(mibs));
    write(QStringLiteral("TEST-TC.mib"), kTestTc);
    write(QStringLiteral("TEST-MIB.mib"), kTestMib);
  }

  // Writes a file with the modification time `age` seconds ago (old enough to be stored).
  void write(const QString &name, const QByteArray &text, int age = 3600) {
    QFile file(mibs + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.flush();  // before the time is set: a later write would set it again
    ASSERT_TRUE(file.setFileTime(m_base.addSecs(-age), QFileDevice::FileModificationTime));
  }

  struct Run {
    QByteArray library;  // the saved library, or the error's text
    QStringList messages;
    QStringList read;  // names of the MIB files parsed
  };
  // One process importing `file`, storing parses in `folder` (none when empty).
  Run run(const QString &folder, const QString &file = QStringLiteral("TEST-MIB.mib"), int verbose = 0) {
    CountingFileSource files;
    // Each call builds a new session and file source, so nothing parsed earlier is held in memory.
    // Only the store folder links one run to the next.
    ImportSession session(ProgramFolder(QStringLiteral(TOLVANE_SOURCE_DIR)), files);
    session.setModuleStore(ParsedModuleStore(folder));
    OidLibrary library;
    Run out;
    ImportObserver observer;
    observer.verbosity = verbose;
    observer.onStatus = [&out](const QString &s) { out.messages.append(s); };
    try {
      importMibFile(library, mibs + file,
                    ImportFolders{mibs, QStringLiteral(TOLVANE_SOURCE_DIR "/stdmib/"), {}}, session,
                    observer);
      out.library = library.saveToBytes();
    } catch (const ParseError &e) {
      // A parse failure becomes text naming the file, the position and the message, so failing
      // runs compare like successful ones.
      out.library = (e.fileName() + u':' + QString::number(e.position()) + u' ' + e.message()).toUtf8();
    }
    out.read = files.read;
    return out;
  }
  Run withStore(const QString &file = QStringLiteral("TEST-MIB.mib")) { return run(storeFolder, file); }

  QStringList entryFiles() const { return QDir(storeFolder).entryList(QDir::Files | QDir::Hidden); }

  QTemporaryDir temp;
  QString mibs, storeFolder;

private:
  // Set when the fixture is built. All file ages are counted back from this instant, not from the
  // current time.
  QDateTime m_base = QDateTime::currentDateTimeUtc();
};

TEST_F(ParsedModuleStoreTest, ALaterProcessParsesNoUnchangedModuleAndImportsTheSame) {
  const Run fresh = run(QString());
  ASSERT_GT(fresh.read.size(), 3);  // the standard module, the file, TEST-TC, SNMPv2-SMI, ...
  // The saved library starts with a UTF-8 byte-order mark, which tells it apart from the error
  // text run() stores on failure.
  ASSERT_TRUE(fresh.library.startsWith("\xef\xbb\xbf")) << fresh.library.toStdString();

  const Run first = withStore();
  EXPECT_EQ(first.read, fresh.read);
  // The first run with a store parses everything and writes one entry per file it read.
  EXPECT_EQ(entryFiles().size(), fresh.read.size());
  const Run second = withStore();
  // The second run reads no MIB file, yet both runs must match the run without a store.
  EXPECT_EQ(second.read, QStringList());
  for (const Run *r : {&first, &second}) {
    EXPECT_EQ(r->library, fresh.library);
    EXPECT_EQ(r->messages, fresh.messages);
  }
}

TEST_F(ParsedModuleStoreTest, ChangedOrRemovedFilesAreParsedAgain) {
  // The same size, another modification time: only the stamp tells the two apart.
  QByteArray sameSize = kTestTc;
  // '2' and '3' have the same length, so the file keeps its size, and only the mtime (3000 seconds
  // back instead of 3600) differs.
  sameSize.replace("low(1), high(2)", "low(1), high(3)");
  struct Case {
    const char *what;
    std::function<void()> change;
    QStringList read;  // parsed by the process after the change
  } cases[] = {
      {"changed in place, same size",
       [&] { write(QStringLiteral("TEST-TC.mib"), sameSize, 3000); },
       {QStringLiteral("TEST-TC.mib")}},
      {"touched only",
       [&] { write(QStringLiteral("TEST-TC.mib"), kTestTc, 3000); },
       {QStringLiteral("TEST-TC.mib")}},
      {"removed: the import fails as without a store",
       [&] { QFile::remove(mibs + QStringLiteral("TEST-TC.mib")); },
       {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts again from the original files, but the store folder keeps its entries from
    // the previous case.
    SetUp();
    withStore();
    c.change();
    const Run after = withStore();
    // The expected result is computed after the change, since for a removed file it is a failing
    // import.
    const Run expected = run(QString());
    EXPECT_EQ(after.library, expected.library);
    EXPECT_EQ(after.messages, expected.messages);
    EXPECT_EQ(after.read, c.read);
    EXPECT_EQ(withStore().read, QStringList());  // and the store now holds the change
  }
  // The changed type reached the library (the cases above compare with something that moved).
  SetUp();
  const QByteArray before = withStore().library;
  write(QStringLiteral("TEST-TC.mib"), sameSize, 3000);
  EXPECT_NE(withStore().library, before);
}

TEST_F(ParsedModuleStoreTest, DamagedEntriesAreIgnoredAndRewritten) {
  const Run fresh = run(QString());
  struct Case {
    const char *what;
    std::function<QByteArray(const QByteArray &)> damage;
  } cases[] = {
      {"empty", [](const QByteArray &) { return QByteArray(); }},
      {"truncated", [](const QByteArray &b) { return b.first(b.size() - 3); }},
      {"half", [](const QByteArray &b) { return b.first(b.size() / 2); }},
      {"garbage", [](const QByteArray &b) { return QByteArray(b.size(), '\x5a'); }},
      {"one bit flipped",
       [](const QByteArray &b) {
         QByteArray out = b;
         // A bit near the end of the entry is flipped.
         out[out.size() - 10] = char(out[out.size() - 10] ^ 4);
         return out;
       }},
      {"another format version",
       [](const QByteArray &b) {
         QByteArray out = b;
         // The case name ties the byte at offset 8 to the format version. In the next case it ties
         // the byte at offset 16 to the build.
         out[8] = char(out[8] + 1);
         return out;
       }},
      {"another build",
       [](const QByteArray &b) {
         QByteArray out = b;
         out[16] = char(out[16] ^ 0xff);
         return out;
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // Fills the store, then damages every entry in place.
    withStore();
    const QStringList entries = entryFiles();
    ASSERT_FALSE(entries.isEmpty());
    for (const QString &name : entries) {
      QFile file(storeFolder + u'/' + name);
      ASSERT_TRUE(file.open(QIODevice::ReadWrite));
      const QByteArray damaged = c.damage(file.readAll());
      // The file is cut to zero length before writing, so a shorter damaged entry leaves none of
      // the old bytes behind.
      ASSERT_TRUE(file.resize(0));
      file.write(damaged);
    }
    const Run after = withStore();
    EXPECT_EQ(after.library, fresh.library);
    EXPECT_EQ(after.messages, fresh.messages);
    // Every file is parsed again, and the rewritten entries then serve the next run.
    EXPECT_EQ(after.read, fresh.read);
    EXPECT_EQ(withStore().read, QStringList());
  }
}

TEST_F(ParsedModuleStoreTest, ImportWorksWhenTheStoreCannotBeWritten) {
  QFile blocker(temp.path() + QStringLiteral("/blocker"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // A plain file stands where the store folder's parent should be, so the store folder can never
  // be created.
  const QString unwritable = temp.path() + QStringLiteral("/blocker/store");
  const Run fresh = run(QString());
  const Run first = run(unwritable);
  EXPECT_EQ(first.library, fresh.library);
  // Nothing gets stored, so each run parses the same files as a run without a store.
  EXPECT_EQ(run(unwritable).read, fresh.read);
}

TEST_F(ParsedModuleStoreTest, ModulesWithParseErrorsAreParsedEveryTime) {
  // The missing closing brace makes TEST-TC fail to parse, and fresh.library then holds an error
  // text that names the file.
  write(QStringLiteral("TEST-TC.mib"), "TEST-TC DEFINITIONS ::= BEGIN\nLevel ::= INTEGER { low(1) \nEND\n");
  const Run fresh = run(QString());
  ASSERT_TRUE(fresh.library.contains("TEST-TC.mib")) << fresh.library.toStdString();
  for (int i = 0; i < 2; ++i) {
    const Run r = withStore();
    EXPECT_EQ(r.library, fresh.library);
    EXPECT_EQ(r.messages, fresh.messages);
    // A module that failed to parse is not stored, so every run parses it again.
    EXPECT_TRUE(r.read.contains(QStringLiteral("TEST-TC.mib")));
  }
}

TEST_F(ParsedModuleStoreTest, RecentlyChangedFilesAreNotStored) {
  // Written just now: a rewrite within the timestamps' resolution would keep the same stamp.
  write(QStringLiteral("TEST-TC.mib"), kTestTc, 0);
  withStore();
  // The first run does not store TEST-TC, whose age is 0. The second run therefore parses TEST-TC
  // again, while TEST-MIB and the standard modules come from the store.
  EXPECT_EQ(withStore().read, QStringList{QStringLiteral("TEST-TC.mib")});
}

TEST_F(ParsedModuleStoreTest, StatusTextsAreSentAsAParseSendsThem) {
  // Verbosity 2 makes the import send per-object status texts such as 'Value: testLevel
  // (OBJECT-TYPE)'.
  const Run fresh = run(QString(), QStringLiteral("TEST-MIB.mib"), 2);
  ASSERT_TRUE(fresh.messages.contains(QStringLiteral("Value: testLevel (OBJECT-TYPE)")));
  const QString file = QStringLiteral("TEST-MIB.mib");
  withStore();  // a quiet import stores no texts: the verbose one parses again, and stores them
  const Run verbose = run(storeFolder, file, 2);
  // Entries without texts do not serve a verbose run, so it parses every file again and stores
  // entries with texts.
  EXPECT_EQ(verbose.read, fresh.read);
  const Run again = run(storeFolder, file, 2);
  EXPECT_EQ(again.read, QStringList());
  for (const Run *r : {&verbose, &again}) {
    EXPECT_EQ(r->messages, fresh.messages);
    EXPECT_EQ(r->library, fresh.library);
  }
  EXPECT_EQ(withStore().read, QStringList());  // a quiet import uses entries with texts
}

TEST_F(ParsedModuleStoreTest, PruningKeepsTheFolderBelowItsLimit) {
  withStore();
  const QStringList entries = entryFiles();
  ASSERT_GT(entries.size(), 3);
  qint64 total = 0;
  for (const QString &name : entries) total += QFileInfo(storeFolder + u'/' + name).size();
  // Oldest first: the entry of the file imported is made the newest.
  const QString newest = ParsedModuleStore(storeFolder).entryPath(mibs + QStringLiteral("TEST-MIB.mib"));
  for (const QString &name : entries) {
    QFile file(storeFolder + u'/' + name);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const bool isNewest = file.fileName() == newest;
    // The imported file's entry is made 90 seconds newer than the others.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(isNewest ? -10 : -100),
                                 QFileDevice::FileModificationTime));
  }
  QFile leftover(storeFolder + QStringLiteral("/x.pmod.AbCdEf"));  // a writer's temporary file, abandoned
  ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
  ASSERT_TRUE(
      leftover.setFileTime(QDateTime::currentDateTimeUtc().addDays(-1), QFileDevice::FileModificationTime));
  leftover.close();

  ParsedModuleStore(storeFolder, total).prune();
  EXPECT_EQ(entryFiles().size(), entries.size());  // within the limit: nothing goes but the leftover
  EXPECT_FALSE(leftover.exists());

  const qint64 limit = QFileInfo(newest).size() * 4 / 3 + 4;  // pruning goes down to 3/4 of the limit
  // For a newest entry of 3000 bytes, the limit is 4004 and three quarters of it is 3003. The
  // newest entry still fits while the older ones go.
  ParsedModuleStore(storeFolder, limit).prune();
  qint64 left = 0;
  for (const QString &name : entryFiles()) left += QFileInfo(storeFolder + u'/' + name).size();
  EXPECT_LE(left, limit);
  EXPECT_TRUE(QFileInfo::exists(newest)) << newest.toStdString();
  EXPECT_EQ(withStore().library, run(QString()).library);  // whatever went is parsed again
}

// The import of real folders, each file in a process of its own: the store must change nothing
// in what an import writes or says, whether it is empty, filling or full.
class RealMibsWithStore : public ParsedModuleStoreTest {
protected:
  void SetUp() override {
    ParsedModuleStoreTest::SetUp();
    // The test is skipped, not failed, when the corpus folder does not exist.
    if (!QFileInfo::exists(shared)) GTEST_SKIP() << "no MIB corpus at " << shared.toStdString();
  }
  // Like run(), but over a corpus folder with its rfc/ subfolder as the standard modules and at
  // the default verbosity. A FileError is also recorded as text.
  Run runReal(const QString &folder, const QString &file, const QString &store) {
    CountingFileSource files;
    ImportSession session(ProgramFolder(QStringLiteral(TOLVANE_SOURCE_DIR)), files);
    session.setModuleStore(ParsedModuleStore(store));
    OidLibrary library;
    Run out;
    ImportObserver observer;
    observer.onStatus = [&out](const QString &s) { out.messages.append(s); };
    try {
      importMibFile(library, file, ImportFolders{folder, shared + QStringLiteral("rfc/"), {}}, session,
                    observer);
      out.library = library.saveToBytes();
    } catch (const ParseError &e) {
      out.library = (e.fileName() + u':' + QString::number(e.position()) + u' ' + e.message()).toUtf8();
    } catch (const FileError &e) {
      out.library = e.message().toUtf8();
    }
    out.read = files.read;
    return out;
  }
  const QString shared = QStringLiteral(TOLVANE_SHARED_DIR "/mibs/");
};

TEST_F(RealMibsWithStore, ImportsAreTheSameWithAndWithoutTheStore) {
  for (const char *vendor : {"juniper/", "cisco/", "hp/"}) {
    const QString folder = shared + QString::fromLatin1(vendor);
    QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    // A spread of each folder keeps the test short; a shared dependency is stored by the first.
    QStringList sample;
    // The step is a twelfth of the folder's size and at least 1. For example, 30 files give a step
    // of 2 and 15 samples.
    for (qsizetype i = 0; i < files.size(); i += std::max<qsizetype>(1, files.size() / 12))
      sample.append(folder + files[i]);
    int loaded = 0;
    for (const QString &file : sample) {
      SCOPED_TRACE(file.toStdString());
      const Run fresh = runReal(folder, file, QString());
      const Run filling = runReal(folder, file, storeFolder);
      const Run full = runReal(folder, file, storeFolder);
      for (const Run *r : {&filling, &full}) {
        EXPECT_EQ(r->library, fresh.library);
        EXPECT_EQ(r->messages, fresh.messages);
      }
      // With the store full, importing the file parses fewer modules than without a store.
      EXPECT_LT(full.read.size(), fresh.read.size());
      loaded += int(fresh.read.size() - full.read.size());
    }
    // Over the sample, more parses must be saved than files were imported, which is more than one
    // per file on average.
    EXPECT_GT(loaded, sample.size()) << vendor;
  }
}

}  // namespace

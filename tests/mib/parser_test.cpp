/*
 * Tests MibReader. Each test parses module text and checks what the reader stored. The dump
 * helpers print each type and each value on one line, showing the base kind from typeRefText,
 * members, named numbers, clauses, augments, object-identifier arcs and the unsigned and 64-bit
 * flags. Parameterised rows compare a whole dump for type and value definitions. Other tests cover
 * module headers, import lists, a reader used for two modules, case rules in lookups, following
 * type names to a built-in kind, status messages, clear, flattenText and unreadable files.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "rowname.h"
#include "testsupport.h"

namespace {

// "label(n),label(n)"
QString dumpNumbers(const QList<NamedNumber> &numbers) {
  // An empty list gives an empty string, so callers test for emptiness before adding brackets.
  QStringList items;
  for (const NamedNumber &n : numbers) items.append(n.label + u'(' + QString::number(n.number) + u')');
  return items.join(u',');
}

// The type, and "|" with the element type when there is one.
QString dumpTypeRef(const TypeRef &type, const TypeRef &element = TypeRef()) {
  // The element appears only for a "SEQUENCE OF" style type, for example "@sequence|IfEntry".
  return typeRefText(type) + (element.isEmpty() ? QString() : u'|' + typeRefText(element));
}

// Each optional part is added only when present, so a plain type dumps as short as "A: @null". A
// full one reads "Name: base of Elem {m=…} [label(n)] unsigned 64bit".
QString dumpType(const AsnType &t) {
  QString s = t.name() + u": " + typeRefText(t.type());
  if (!t.elementType().isEmpty()) s += u" of " + typeRefText(t.elementType());
  QStringList members;
  for (const TypeMember &m : t.members) members.append(m.name + u'=' + dumpTypeRef(m.type, m.element));
  if (!members.isEmpty()) s += u" {" + members.join(u", ") + u'}';
  if (!t.namedNumbers.isEmpty()) s += u" [" + dumpNumbers(t.namedNumbers) + u']';
  if (t.isUnsigned()) s += u" unsigned";
  if (t.is64Bit()) s += u" 64bit";
  return s;
}

// Syntax shows if either the syntax or its element is set. Clauses print in stored order, and the
// arcs follow " =". A parent given by name with no number shows as "name:0", for example "{
// interfaces 1 }" dumps as "interfaces:0 1".
QString dumpValue(const MibValue &v) {
  QString s = v.name() + u": " + typeRefText(v.type());
  if (!v.m_syntax.isEmpty() || !v.m_syntaxElement.isEmpty())
    s += u" | SYNTAX=" + dumpTypeRef(v.m_syntax, v.m_syntaxElement);
  if (!v.m_lookups.isEmpty()) s += u" | LOOKUPS=" + dumpNumbers(v.m_lookups);
  for (const ValueClause &c : v.clauses()) s += u" | " + c.keyword + u'=' + c.text;
  if (!v.augments().isEmpty()) s += u" | augments " + v.augments();
  s += u" =";
  // A named arc shows as "name:number", a bare number arc as its number.
  for (const OidArc &arc : v.value())
    s += u' ' + (arc.hasName() ? arc.name + u':' : QString()) + QString::number(arc.number);
  // Flags come last, after the arcs, as in "x:0 2 unsigned 64bit".
  if (v.isUnsigned()) s += u" unsigned";
  if (v.is64Bit()) s += u" 64bit";
  return s;
}

// "MODULE symbol" for every import, in order.
QStringList importedSymbols(const MibReader &reader) {
  QStringList out;
  // Order and duplicates are kept as stored, which the position and accumulation tests depend on.
  for (const ModuleImport &i : reader.imports()) out.append(i.module + u' ' + i.symbol);
  return out;
}

// Every stored type and value, one per line, types first.
QString dump(const MibReader &reader) {
  QStringList lines;
  // Indexes run from 0 to the count, so a name defined twice shows twice.
  for (int i = 0; i < reader.typeCount(); ++i) lines.append(u"type " + dumpType(*reader.type(i)));
  for (int i = 0; i < reader.valueCount(); ++i) lines.append(u"value " + dumpValue(*reader.value(i)));
  return lines.join(u'\n');
}

// A fresh reader per call, so no case sees tables left by another.
QString parsed(const QString &body) {
  MibReader reader;
  load(reader, module(body));
  reader.parse();
  return dump(reader);
}

// One dump case: the module body, without header, and the full expected dump.
struct ParseCase {
  const char *name;
  const char16_t *body;      // the definitions of a module
  const char16_t *expected;  // dump() of the reader afterwards
};

void PrintTo(const ParseCase &c, std::ostream *os) {
  *os << c.name;
}

class ParserTest : public testing::TestWithParam<ParseCase> {};

// The whole dump is compared, so any extra or missing definition fails the case.
TEST_P(ParserTest, StoresDefinitions) {
  const ParseCase &c = GetParam();
  EXPECT_EQ(parsed(QString::fromUtf16(c.body)), QString::fromUtf16(c.expected)) << c.name;
}

// Points the type rows pin down. A textual convention reduces its SYNTAX to @integer or @string
// only, so OBJECT IDENTIFIER or DisplayString give @integer. IA5String stores an empty base ("type
// H: "). An unknown name such as Foo is kept as written. Counter64 sets both unsigned and 64bit. A
// macro definition is skipped up to its END. A name defined twice is stored twice.
INSTANTIATE_TEST_SUITE_P(
    Types, ParserTest,
    testing::Values(
        ParseCase{"textual convention with a string syntax",
                  u"DisplayString ::= TEXTUAL-CONVENTION\n DISPLAY-HINT \"255a\"\n STATUS current\n"
                  u" DESCRIPTION \"SYNTAX here is a value\"\n SYNTAX OCTET STRING (SIZE (0..255))",
                  u"type DisplayString: @string"},
        ParseCase{"textual convention with named numbers",
                  u"TruthValue ::= TEXTUAL-CONVENTION STATUS current DESCRIPTION \"t\"\n"
                  u" SYNTAX INTEGER { true(1), false(2) }",
                  u"type TruthValue: @integer [true(1),false(2)]"},
        ParseCase{"textual convention reads only @integer or @string",
                  u"A ::= TEXTUAL-CONVENTION STATUS current SYNTAX Unsigned32 (0..10)\n"
                  u"B ::= TEXTUAL-CONVENTION STATUS current SYNTAX BITS { a(0), b(1) }\n"
                  u"C ::= TEXTUAL-CONVENTION STATUS current SYNTAX OBJECT IDENTIFIER\n"
                  u"D ::= TEXTUAL-CONVENTION STATUS current SYNTAX DisplayString",
                  u"type A: @integer\ntype B: @integer [a(0),b(1)]\ntype C: @integer\ntype D: @integer"},
        ParseCase{"sequence members",
                  u"IfEntry ::= SEQUENCE { ifIndex InterfaceIndex, ifDescr DisplayString,\n"
                  u" ifMtu Integer32, ifSpeed Gauge32, ifTable SEQUENCE OF IfEntry }",
                  u"type IfEntry: @sequence {ifIndex=InterfaceIndex, ifDescr=DisplayString, ifMtu=@integer, "
                  u"ifSpeed=@gauge, ifTable=@sequence|IfEntry}"},
        ParseCase{"member names lose their capital; a trailing comma is accepted",
                  u"E ::= SEQUENCE { A INTEGER, }", u"type E: @sequence {a=@integer}"},
        ParseCase{"enumerated member closes both braces",
                  u"E ::= SEQUENCE { a INTEGER { x(1), y(2) } }\nF ::= INTEGER",
                  u"type E: @sequence {a=@integer}\ntype F: @integer"},
        ParseCase{"choice members may be reserved words",
                  u"C ::= CHOICE { counter Counter, gauge Gauge, big Counter64 }",
                  u"type C: @choice {counter=@counter, gauge=@gauge, big=@counter}"},
        ParseCase{"built-in types and their flags",
                  u"A ::= BOOLEAN\nB ::= BIT STRING\nC ::= NULL\nD ::= TimeTicks\nE ::= counter64\n"
                  u"F ::= Gauge\nG ::= integer32 (0..5)\nH ::= IA5String\nI ::= Foo",
                  u"type A: @bool\ntype B: @bstring\ntype C: @null\ntype D: @integer unsigned\n"
                  u"type E: @counter unsigned 64bit\ntype F: @gauge unsigned\ntype G: @integer\ntype H: \n"
                  u"type I: Foo"},
        ParseCase{"base module types",
                  u"IpAddress ::= [APPLICATION 0] IMPLICIT OCTET STRING (SIZE (4))\n"
                  u"Counter32 ::= [APPLICATION 1] IMPLICIT INTEGER (0..4294967295)\n"
                  u"ObjectName ::= OBJECT IDENTIFIER\nIfTable ::= SEQUENCE OF IfEntry",
                  u"type IpAddress: @string\ntype Counter32: @integer\ntype ObjectName: @objectid\n"
                  u"type IfTable: @sequence of IfEntry"},
        ParseCase{"named numbers read their labels across items",
                  u"Status ::= INTEGER { up(1), down(2), odd(-1), hex('0A'H) }",
                  u"type Status: @integer [up(1),down(2),odd(-1),hex(10)]"},
        ParseCase{
            "macro definitions are passed over",
            u"OBJECT-TYPE MACRO ::= BEGIN TYPE NOTATION ::= \"SYNTAX\" type(ObjectSyntax) END\nA ::= NULL",
            u"type A: @null"},
        ParseCase{"a type defined twice keeps both", u"A ::= NULL\nA ::= BOOLEAN",
                  u"type A: @null\ntype A: @bool"}),
    [](const testing::TestParamInfo<ParseCase> &info) { return rowName(info.param.name); });

// Points the value rows pin down. A keyword followed by a number stores the keyword itself as its
// text (STATUS=STATUS). A quoted DEFVAL stores empty text, while a hex DEFVAL becomes a number
// unless it is too long. Compliance and capability definitions are read but not stored.
// Descriptions are flattened with flattenText. Arc numbers up to 4294967295 stay whole.
INSTANTIATE_TEST_SUITE_P(
    Values, ParserTest,
    testing::Values(
        ParseCase{"object type",
                  u"ifNumber OBJECT-TYPE\n SYNTAX Integer32\n MAX-ACCESS read-only\n STATUS current\n"
                  u" DESCRIPTION\n \"The number of network interfaces.\"\n ::= { interfaces 1 }",
                  u"value ifNumber: OBJECT-TYPE | SYNTAX=@integer | MAX-ACCESS=read-only | STATUS=current | "
                  u"DESCRIPTION=The number of network interfaces. = interfaces:0 1"},
        ParseCase{"syntax with named numbers, 64-bit counter, table",
                  u"a OBJECT-TYPE SYNTAX INTEGER { up(1), down(2), testing(3) } ::= { x 1 }\n"
                  u"b OBJECT-TYPE SYNTAX Counter64 ::= { x 2 }\n"
                  u"c OBJECT-TYPE SYNTAX SEQUENCE OF IfEntry ::= { x 3 }",
                  u"value a: OBJECT-TYPE | SYNTAX=@integer | LOOKUPS=up(1),down(2),testing(3) = x:0 1\n"
                  u"value b: OBJECT-TYPE | SYNTAX=@counter = x:0 2 unsigned 64bit\n"
                  u"value c: OBJECT-TYPE | SYNTAX=@sequence|IfEntry = x:0 3"},
        ParseCase{"object identifier with named arcs",
                  u"internet OBJECT IDENTIFIER ::= { iso org(3) dod(6) 1 }",
                  u"value internet: @objectid = iso:0 org:3 dod:6 1"},
        ParseCase{"trap with a bare number",
                  u"coldStart TRAP-TYPE ENTERPRISE snmp DESCRIPTION \"A cold start.\" ::= 0",
                  u"value coldStart: TRAP-TYPE | ENTERPRISE=snmp | DESCRIPTION=A cold start. = 0"},
        ParseCase{"brace clauses",
                  u"a NOTIFICATION-TYPE OBJECTS { ifIndex, ifAdminStatus } ::= { x 1 }\n"
                  u"b OBJECT-TYPE AUGMENTS { ifEntry } INDEX { IfIndex, IMPLIED foo } ::= { x 2 }\n"
                  u"c OBJECT-TYPE AUGMENTS { IfEntry } ::= { x 3 }",
                  u"value a: NOTIFICATION-TYPE | OBJECTS=ifIndex,ifAdminStatus = x:0 1\n"
                  u"value b: OBJECT-TYPE | INDEX=ifIndex,foo | augments ifEntry = x:0 2\n"
                  u"value c: OBJECT-TYPE = x:0 3"},
        ParseCase{
            "default values, doubled braces included",
            u"a OBJECT-TYPE DEFVAL { 'FF'H } ::= { x 1 }\nb OBJECT-TYPE DEFVAL { \"abc\" } ::= { x 2 }\n"
            u"c OBJECT-TYPE DEFVAL { { a, b } } ::= { x 3 }",
            u"value a: OBJECT-TYPE | DEFVAL=255 = x:0 1\nvalue b: OBJECT-TYPE | DEFVAL= = x:0 2\n"
            u"value c: OBJECT-TYPE | DEFVAL=a,b = x:0 3"},
        ParseCase{
            "default values too long for a number are kept as written",
            u"a OBJECT-TYPE DEFVAL { 'AA000000000000000000000000000000'H } ::= { x 1 }\n"
            u"b OBJECT-TYPE DEFVAL { '10000000000000000000000000000000000000000000000000000000000000001'b }"
            u" ::= { x 2 }\n"
            u"c OBJECT-TYPE DEFVAL { '0000000000000000000000000000000A'H } ::= { x 3 }\n"
            u"d OBJECT IDENTIFIER ::= { x 4 }",
            u"value a: OBJECT-TYPE | DEFVAL='AA000000000000000000000000000000'H = x:0 1\n"
            u"value b: OBJECT-TYPE | "
            u"DEFVAL='10000000000000000000000000000000000000000000000000000000000000001'b"
            u" = x:0 2\n"
            u"value c: OBJECT-TYPE | DEFVAL=10 = x:0 3\n"
            u"value d: @objectid = x:0 4"},
        ParseCase{"capabilities with a long default are read and dropped",
                  u"c AGENT-CAPABILITIES SUPPORTS M INCLUDES { g }\n"
                  u" VARIATION a DEFVAL { 'AA000000000000000000000000000000'H } ::= { x 1 }\n"
                  u"d OBJECT IDENTIFIER ::= { c 2 }",
                  u"value d: @objectid = c:0 2"},
        ParseCase{"descriptions on one line",
                  u"a OBJECT-TYPE DESCRIPTION \"  First line\n      second line\n\n   last  \" ::= { x 1 }",
                  u"value a: OBJECT-TYPE | DESCRIPTION=First line second line  last = x:0 1"},
        ParseCase{"a keyword followed by a number keeps the keyword's text",
                  u"a OBJECT-TYPE STATUS 5 ::= { x 1 }", u"value a: OBJECT-TYPE | STATUS=STATUS = x:0 1"},
        ParseCase{
            "compliance statements are read and dropped",
            u"c MODULE-COMPLIANCE STATUS current MODULE -- this module\n MANDATORY-GROUPS { g }\n"
            u" OBJECT x SYNTAX INTEGER { a(1) } ::= { fooCompliances 1 }\nd OBJECT IDENTIFIER ::= { c 2 }",
            u"value d: @objectid = c:0 2"},
        ParseCase{"capital parent name before a number", u"a OBJECT IDENTIFIER ::= { Enterprises 9 }",
                  u"value a: @objectid = Enterprises:0 9"},
        ParseCase{"arc numbers are unsigned 32-bit numbers, kept whole up to 2^32 - 1",
                  u"a OBJECT IDENTIFIER ::= { x 4294967295 b(4294967295) 2147483648 }",
                  u"value a: @objectid = x:0 4294967295 b:4294967295 2147483648"},
        ParseCase{"pushed-back word is read again as the next definition",
                  u"A ::= Foo\nBar OBJECT-TYPE SYNTAX A ::= { x 1 }\nbaz ::= Bar",
                  u"type A: Foo\ntype Baz: Bar\nvalue bar: OBJECT-TYPE | SYNTAX=A = x:0 1"},
        ParseCase{"the IDENTIFIER a textual convention leaves is passed over",
                  u"T ::= TEXTUAL-CONVENTION STATUS current SYNTAX OBJECT IDENTIFIER\n"
                  u"a OBJECT IDENTIFIER ::= { x 1 }",
                  u"type T: @integer\nvalue a: @objectid = x:0 1"}),
    [](const testing::TestParamInfo<ParseCase> &info) { return rowName(info.param.name); });

// The same reader parses twice, and moduleName reports the latest module. The lower-case "foo-mib"
// comes back with a capital. Text after END, including an '&' that the lexer rejects elsewhere,
// must not make parse throw.
TEST(Module, NameAndHeaderForms) {
  MibReader reader;
  load(reader, QStringLiteral("FOO-MIB DEFINITIONS IMPLICIT TAGS ::= BEGIN\nEND\n"));
  reader.parse();
  EXPECT_EQ(reader.moduleName(), u"FOO-MIB");
  load(reader, QStringLiteral("foo-mib DEFINITIONS ::= BEGIN END rubbish & after the end"));
  reader.parse();
  EXPECT_EQ(reader.moduleName(), u"Foo-mib");
}

TEST(Module, TheLookPastEndLeavesTheTextAsWritten) {
  // Read as a definition, "foo" before "::=" would become the type name "Foo"; the look for a
  // second module reads it, but the text shown with errors keeps it as written.
  MibReader reader;
  load(reader, QStringLiteral("M DEFINITIONS ::= BEGIN\nEND\nfoo ::= 1\n"));
  reader.parse();
  // Checked on source, the text shown with errors, not on what the lexer rewrote.
  EXPECT_TRUE(reader.source().contains(u"\nfoo ::= 1")) << reader.source();
}

// Each import records its module, its symbol, the file name given to load, and a position.
TEST(Module, ImportListsRecordSymbolModuleAndPosition) {
  MibReader reader;
  const QString text = QStringLiteral(
      "M DEFINITIONS ::= BEGIN\nIMPORTS a, b FROM M1 c FROM M2\n Counter32, Gauge32 FROM SNMPv2-SMI;\n"
      "EXPORTS a, b;\nEND\n");
  load(reader, text, QStringLiteral("/tmp/m.mib"));
  reader.parse();
  const QString &source = reader.source();  // positions count the CR LF line breaks
  // The position is the 1-based position of the character just after the module name: the 0-based
  // indexOf, plus the name's length (2), plus 1.
  const int behindM1 = int(source.indexOf(u"M1")) + 3;
  const int behindM2 = int(source.indexOf(u"M2")) + 3;
  const int behindSmi = int(source.indexOf(u"SNMPv2-SMI")) + 11;
  // The file name passed to load is copied into every import record.
  const QString file = u"/tmp/m.mib"_s;
  EXPECT_EQ(reader.imports(), QList<ModuleImport>({{u"M1"_s, u"a"_s, file, behindM1},
                                                   {u"M1"_s, u"b"_s, file, behindM1},
                                                   {u"M2"_s, u"c"_s, file, behindM2},
                                                   {u"SNMPv2-SMI"_s, u"Counter32"_s, file, behindSmi},
                                                   {u"SNMPv2-SMI"_s, u"Gauge32"_s, file, behindSmi}}));
}

// In the first parse, the semicolon after "a" does not end the list, and a and b both go to M. The
// expected list is x and z for N.
TEST(Module, SeparatorsAreNotLookedAt) {
  MibReader reader;
  load(reader, module(u"IMPORTS a; b FROM M x y z FROM N;"_s));
  reader.parse();
  EXPECT_EQ(importedSymbols(reader), QStringList({u"M a"_s, u"M b"_s, u"N x"_s, u"N z"_s}));
  // Parsing a second module does not clear the imports: "IMPORTS ;" adds none, and the four
  // earlier entries remain.
  load(reader, module(u"IMPORTS ;"_s));
  reader.parse();
  EXPECT_EQ(reader.imports().size(), 4);
}

// Types, values and imports from both parses build up in one reader. setImporting(true) before the
// second parse marks only that module's values as imported.
TEST(Module, TwoModulesAccumulateInOneReader) {
  MibReader reader;
  load(reader, QStringLiteral("A-MIB DEFINITIONS ::= BEGIN\nIMPORTS x FROM B-MIB;\nT ::= NULL\nv OBJECT "
                              "IDENTIFIER ::= { x 1 }\nEND\n"));
  reader.parse();
  reader.setImporting(true);
  load(reader, QStringLiteral("B-MIB DEFINITIONS ::= BEGIN\nIMPORTS y FROM C-MIB;\nU ::= NULL\nx OBJECT "
                              "IDENTIFIER ::= { y 1 }\nEND\n"));
  reader.parse();
  EXPECT_EQ(reader.moduleName(), u"B-MIB");
  EXPECT_EQ(reader.typeCount(), 2);
  EXPECT_EQ(importedSymbols(reader), QStringList({u"B-MIB x"_s, u"C-MIB y"_s}));
  ASSERT_EQ(reader.valueCount(), 2);
  EXPECT_FALSE(reader.value(0)->imported());
  EXPECT_TRUE(reader.value(1)->imported());
}

// findType and types().indexOf ignore case and return the first match. Value lookups and
// indexOfMember match case exactly.
TEST(Tables, LookupsReturnTheFirstMatch) {
  MibReader reader;
  load(reader, module(u"DisplayString ::= OCTET STRING\ndisplaystring ::= INTEGER\n"
                      u"IfEntry ::= SEQUENCE { ifIndex INTEGER }\n"
                      u"ifIndex OBJECT IDENTIFIER ::= { x 1 }\nifIndex OBJECT IDENTIFIER ::= { x 2 }\n"
                      u"IfIndex OBJECT-TYPE ::= { x 3 }"_s));
  reader.parse();
  EXPECT_EQ(reader.findType(u"displaystring"_s), 0);
  EXPECT_EQ(reader.findType(u"DISPLAYSTRING"_s), 0);
  EXPECT_EQ(reader.types().indexOf(u"displayString"_s), 0);
  EXPECT_EQ(reader.findType(u"Nope"_s), -1);
  EXPECT_EQ(reader.type(2)->indexOfMember(u"ifIndex"_s), 0);
  EXPECT_EQ(reader.type(2)->indexOfMember(u"IfIndex"_s), -1);

  // The capitalised object name was made small at its definition: all three are "ifIndex".
  ASSERT_EQ(reader.valueCount(), 3);
  EXPECT_EQ(reader.indexOfValue(u"ifIndex"_s), 0);
  EXPECT_EQ(reader.findValue(u"ifIndex"_s), reader.value(0));
  EXPECT_EQ(reader.indexOfValue(u"ifindex"_s), -1);
  EXPECT_EQ(reader.findValue(u"ifindex"_s), nullptr);
#ifndef QT_NO_DEBUG
  // An index outside a table is a programming error.
  EXPECT_DEATH(reader.value(3), "");
  EXPECT_DEATH(reader.type(-1), "");
#endif
}

// resolveSyntax follows type names until it reaches a built-in kind. For a: Alias, then
// DisplayString, then OCTET STRING.
TEST(Tables, FindSyntaxFollowsTypeNames) {
  MibReader reader;
  load(reader, module(u"DisplayString ::= TEXTUAL-CONVENTION STATUS current SYNTAX OCTET STRING\n"
                      u"Alias ::= DisplayString\nEmpty ::= IA5String\nA ::= B\nB ::= A\n"
                      u"IfEntry ::= SEQUENCE { i INTEGER }\n"
                      u"a OBJECT-TYPE SYNTAX Alias ::= { x 1 }\n"
                      u"b OBJECT-TYPE SYNTAX Counter32 ::= { x 2 }\n"
                      u"c OBJECT-TYPE SYNTAX Unknown ::= { x 3 }\n"
                      u"d OBJECT-TYPE STATUS current ::= { x 4 }\n"
                      u"e OBJECT-TYPE SYNTAX Empty ::= { x 5 }\n"
                      u"f OBJECT-TYPE SYNTAX SEQUENCE OF IfEntry ::= { x 6 }\n"
                      u"g OBJECT-TYPE SYNTAX IfEntry ::= { x 7 }\n"
                      u"h OBJECT-TYPE SYNTAX A ::= { x 8 }"_s));
  reader.parse();
  auto syntax = [&](const char16_t *name) {
    return reader.resolveSyntax(reader.findValue(QString::fromUtf16(name)));
  };
  EXPECT_EQ(syntax(u"a"), BuiltinType::OctetString);
  EXPECT_EQ(syntax(u"b"), BuiltinType::Counter);
  EXPECT_EQ(syntax(u"c"), BuiltinType::None);  // the chain leaves the table
  EXPECT_EQ(syntax(u"d"), BuiltinType::None);  // no SYNTAX
  EXPECT_EQ(syntax(u"e"), BuiltinType::None);  // a type the reader does not describe
  EXPECT_EQ(syntax(u"f"), BuiltinType::None);  // SEQUENCE OF in place: no row type
  EXPECT_EQ(syntax(u"g"), BuiltinType::Sequence);
  // A refers to B and B to A, and the lookup returns None instead of looping.
  EXPECT_EQ(syntax(u"h"), BuiltinType::None);  // a circle of names ends
}

// The default verbose level, 1, reports nothing. At level 2, each stored type gives "Type: name",
// each value gives "Value: name (base)", and the sender pointer is the reader itself.
TEST(Reader, StatusTextsOnlyWhenVerbose) {
  QStringList texts;
  const void *sender = nullptr;
  MibReader reader;
  EXPECT_EQ(reader.verbose(), 1);
  reader.setStatusHandler([&](const void *s, const QString &text) {
    sender = s;
    texts.append(text);
  });
  const QString text = module(u"T ::= NULL\nv OBJECT IDENTIFIER ::= { x 1 }"_s);
  load(reader, text);
  reader.parse();
  EXPECT_TRUE(texts.isEmpty());
  reader.setVerbose(2);
  load(reader, text);
  reader.parse();
  EXPECT_EQ(texts, QStringList({u"Type: T"_s, u"Value: v (@objectid)"_s}));
  EXPECT_EQ(sender, &reader);
}

// After clear, the lookups also fail, not just the counts, so the name indexes are emptied as
// well.
TEST(Reader, ClearEmptiesTablesAndLists) {
  MibReader reader;
  load(reader, module(u"IMPORTS a FROM B;\nT ::= NULL\nv OBJECT IDENTIFIER ::= { x 1 }"_s));
  reader.parse();
  reader.clear();
  EXPECT_EQ(reader.typeCount(), 0);
  EXPECT_EQ(reader.valueCount(), 0);
  EXPECT_TRUE(reader.imports().isEmpty());
  EXPECT_EQ(reader.indexOfValue(u"v"_s), -1);
  EXPECT_EQ(reader.findType(u"T"_s), -1);
}

// Trims the ends and turns each line break (CR LF, CR or LF) into one blank, dropping the leading
// blanks of the next line. So "a\r\n   b" gives "a b", and "c\n\nd" gives two blanks.
TEST(Reader, FlattenText) {
  EXPECT_EQ(MibReader::flattenText(u"  one  "_s), u"one");
  EXPECT_EQ(MibReader::flattenText(u"a\r\n   b\rc\n\nd"_s), u"a b c  d");
  EXPECT_EQ(MibReader::flattenText(u""_s), u"");
}

// loadFile must throw FileError for a path it cannot read, with the path in the message. Returning
// normally fails the test.
TEST(Reader, LoadFromFileReportsUnreadableFiles) {
  MibReader reader;
  try {
    reader.loadFile(u"/nonexistent/FOO-MIB.txt"_s);
    FAIL() << "no error";
  } catch (const FileError &e) {
    EXPECT_TRUE(e.message().contains(u"/nonexistent/FOO-MIB.txt"));
  }
}

}  // namespace

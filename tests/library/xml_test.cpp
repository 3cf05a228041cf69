/*
 * Tests XmlDocument's reading and writing. Trees built with XmlElement calls are compared byte for
 * byte against the written output. Byte inputs are parsed, and their root text, children,
 * attributes or error message are then checked. parseError turns a thrown LibraryError into its
 * message, so each case compares one string, and rootText adds the expectation that parsing
 * succeeds. The last tests feed very deep, very long or random input and only require an error or
 * a tree, never a crash.
 */
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "libraryerror.h"
#include "testutil.h"
#include "xmldocument.h"

namespace {

// Parses `bytes`; returns the error message, or an empty text on success.
QString parseError(XmlDocument &doc, const QByteArray &bytes) {
  // readBytes reports a failure by throwing LibraryError; any other exception type passes through
  // and fails the test.
  try {
    doc.readBytes(bytes);
  } catch (const LibraryError &e) {
    return e.message();
  }
  return QString();
}

// A parse error counts as a non-fatal failure reported with the input bytes, and the root text the
// reader left is still returned.
QString rootText(const QByteArray &bytes) {
  XmlDocument doc;
  const QString error = parseError(doc, bytes);
  EXPECT_EQ(error, QString()) << bytes.constData();
  return doc.root()->text();
}

}  // namespace

TEST(XmlWriter, LayoutEscapesAndEmptyElements) {
  XmlDocument doc;
  XmlElement *root = doc.root();
  root->setName(u"r"_qs);
  root->addChild()->setName(u"blank"_qs);
  XmlElement *spaces = root->addChild();
  spaces->setName(u"spaces"_qs);
  // Text made only of blanks is written as an empty element, so <spaces/> comes out just like
  // <blank/>.
  spaces->setText(u" \t "_qs);
  XmlElement *text = root->addChild();
  text->setName(u"t"_qs);
  // The written form keeps the leading and trailing blanks, escapes & < > and the double quote but
  // not the apostrophe, and writes the CR LF pair as &#x0d;, while a lone LF or CR stays as it is.
  text->setText(u" a&b<c>d\"e'f\r\ng\nh\ri "_qs);
  // Attributes are kept as "name=value" strings, and only the value part is escaped when written.
  text->attributes() << u"k=v&\"<"_qs << u"n=1"_qs;
  XmlElement *parent = root->addChild();
  parent->setName(u"p"_qs);
  // An element that has both text and children writes its text on its own line before the
  // children.
  parent->setText(u"x"_qs);
  parent->addChild()->setName(u"c"_qs);

  // Each line ends in CR LF, and each nesting level indents by two more spaces.
  const QByteArray expected = testutil::vqlib(
      "  <r>\r\n"
      "    <blank/>\r\n"
      "    <spaces/>\r\n"
      "    <t k=\"v&amp;&quot;&lt;\" n=\"1\">\r\n"
      "       a&amp;b&lt;c&gt;d&quot;e'f&#x0d;g\nh\ri \r\n"
      "    </t>\r\n"
      "    <p>\r\n"
      "      x\r\n"
      "      <c/>\r\n"
      "    </p>\r\n"
      "  </r>\r\n");
  EXPECT_EQ(doc.toBytes(), expected);
}

TEST(XmlWriter, DeepTreesAreWrittenAndFreedWithoutRecursion) {
  auto doc = std::make_unique<XmlDocument>();
  XmlElement *item = doc->root();
  item->setName(u"d"_qs);
  for (int i = 0; i < 3000; ++i) {
    item = item->addChild();
    item->setName(u"d"_qs);
  }
  // Reading the bytes back and writing them again must give the same bytes, for a chain of 3001
  // elements.
  const QByteArray bytes = doc->toBytes();
  XmlDocument back;
  EXPECT_EQ(parseError(back, bytes), QString());
  EXPECT_EQ(back.toBytes(), bytes);

  // The extra million levels are never written; they only give the destructor a chain far deeper
  // than recursion could walk.
  for (int i = 0; i < 1'000'000; ++i) item = item->addChild();
  doc.reset();  // must not overflow the stack
}

TEST(XmlReader, WhiteSpaceAndReferences) {
  struct Case {
    const char *input;
    QString text;
  } cases[] = {
      {"<r>a\nb</r>", u"ab"_qs},                       // lone LF: words joined
      {"<r>a\rb</r>", u"a b"_qs},                      // lone CR: a blank
      {"<r>\r\n    a\r\n    b\r\n  </r>", u"a b"_qs},  // lines join with one blank
      {"<r>   padded   </r>", u"padded"_qs},           // outer blanks are lost
      {"<r>&lt;&gt;&quot;&amp;'&apos;</r>", u"<>\"&'&apos;"_qs},
      {"<r>a&#x0d;b</r>", u"a\r\nb"_qs},
      {"<r>&amp;lt;&amp;#x0d;</r>", u"&lt;&#x0d;"_qs},  // one unescaping pass only
      {"<r>one<c/>two</r>", u"one\r\ntwo"_qs},          // later text is appended
      {"<r> <c/>two</r>", u"two"_qs},
      {"<r><!-- note -->text<c/></r>", QString()},  // text after a comment is skipped
      {"<r><!-- a --><!-- b -->x</r>", QString()},
      {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?><r>\xC3\xA9\xF0\x9F\x98\x80</r>",
       u"\u00e9\U0001F600"_qs},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xE9</r>", u"\u00e9"_qs},
      {"<?xml version=\"1.0\" encoding=\"koi8-ru\"?><r>\xC1</r>", u"\u0430"_qs},  // through iconv
      {"<?xml version=\"1.0\" encoding=\"windows-1252\"?><r>\x80  x\r\n  y</r>", u"\u20ac x y"_qs},
  };
  // Only &lt; &gt; &quot; &amp; and &#x0d; are decoded, so &apos; stays literal. In the
  // windows-1252 case, the double blank after the euro sign becomes one blank, and so does each
  // line break together with its indent.
  for (const Case &c : cases) EXPECT_EQ(rootText(c.input), c.text) << c.input;
}

TEST(XmlReader, TreeNamesAndAttributes) {
  XmlDocument doc;
  // Blanks around the = of an attribute are accepted, and the attribute value is unescaped.
  ASSERT_EQ(parseError(doc, "<root><Cell row=\"1\" col = \"a&lt;\"/><x y=\"1\">v</x><empty/></root>"),
            QString());
  XmlElement *root = doc.root();
  EXPECT_EQ(root->name(), u"root");
  ASSERT_EQ(root->childCount(), 3);
  EXPECT_EQ(root->childAt(0)->attributes(), QStringList({u"row=1"_qs, u"col=a<"_qs}));
  // child() folds A-Z when it compares names, so "cell" finds the element named "Cell".
  EXPECT_EQ(root->child(u"cell"_qs), root->childAt(0));  // A-Z folded
  // The second argument is the index to start from: "X" from 0 finds index 1, and "x" from 2 finds
  // nothing.
  EXPECT_EQ(root->indexOfChild(u"X"_qs, 0), 1);
  EXPECT_EQ(root->indexOfChild(u"x"_qs, 2), -1);
  XmlElement *added = root->child(u"missing"_qs);  // looked up, so added
  EXPECT_EQ(root->childAt(3), added);
  EXPECT_EQ(root->childAt(1)->text(), u"v");
  // An index past the end gives nullptr rather than creating a child.
  EXPECT_EQ(root->childAt(99), nullptr);
}

// The reader shares one copy of each recent short text; texts of every length around that
// limit, including ones that meet in its cache, must still read back as written.
TEST(XmlReader, ManyShortTextsReadBackAsWritten) {
  // The pieces are one-, two- and three-byte UTF-8 sequences plus a lone 0xFF byte. The expected
  // text goes through QString::fromUtf8, so the reader must decode that byte the same way.
  const QByteArray pieces[] = {"a", "B", "7", "\xC3\xA9", "\xE2\x82\xAC", "x-", "_", "\xFF"};
  QRandomGenerator random(3);
  QByteArray xml = "<root>";
  std::vector<QByteArray> texts;
  for (int i = 0; i < 5000; ++i) {
    QByteArray text;
    while (text.size() < qsizetype(i % 12)) text += pieces[random.bounded(int(std::size(pieces)))];
    texts.push_back(text);
    xml += "<t>" + text + "</t>\n";
  }
  XmlDocument doc;
  ASSERT_EQ(parseError(doc, xml + "</root>"), QString());
  ASSERT_EQ(doc.root()->childCount(), int(texts.size()));
  for (int i = 0; i < int(texts.size()); ++i)
    ASSERT_EQ(doc.root()->childAt(i)->text(), QString::fromUtf8(texts[size_t(i)])) << i;
}

TEST(XmlReader, ErrorMessages) {
  struct Case {
    QByteArray input;
    QString message;
  } cases[] = {
      {"<a><b></b>", u"Structural error in xml file, 1 open items."_qs},
      {"<a><b><c>", u"Structural error in xml file, 3 open items."_qs},
      {"<!DOCTYPE a><a></a>", u"Structural error in xml file, 1 open items."_qs},
      {"<a></A>", u"XML Parser mismatch: Wanted </a>, got </A>"_qs},
      {"<a><b></a>", u"XML Parser mismatch: Wanted </b>, got </a>"_qs},
      {"<a></a><b/>", u"Junk after document element </a>"_qs},
      {"<a></a >text", u"Junk after document element </a >"_qs},
      {"<a>", u"Structural error in xml file, 1 open items."_qs},
      {"<a", u"Structural error in xml file, 1 open items."_qs},
      {"<?xml version=\"1.0\" encoding=\"NO-SUCH-CHARSET\"?><a/>",
       u"Unknown character encoding \"NO-SUCH-CHARSET\" named in the XML declaration"_qs},
  };
  for (const Case &c : cases) {
    XmlDocument doc;
    EXPECT_EQ(parseError(doc, c.input), c.message) << c.input.constData();
  }
}

TEST(XmlReader, LongLinesAreRefusedWithTheirLineNumber) {
  const qsizetype limit = XmlDocument::kMaxLineBytes;
  XmlDocument doc;
  // 3 + (limit - 7) + 4 puts exactly `limit` bytes before the CR LF, and that line is accepted.
  QByteArray atLimit = "<a>" + QByteArray(limit - 7, 'x') + "</a>\r\n";
  EXPECT_EQ(parseError(doc, atLimit), QString());

  QByteArray tooLong = "<a>\r\n<b>\n" + QByteArray(limit + 1, 'x') + "</b></a>";
  EXPECT_EQ(parseError(doc, tooLong), u"Line too long on line 3"_qs);

  QByteArray crLines = "<a>\r\r\n\r" + QByteArray(limit + 1, 'x');
  EXPECT_EQ(parseError(doc, crLines), u"Line too long on line 4"_qs);
}

TEST(XmlReader, HostileInputsFailCleanly) {
  // A million nested elements, open and then closed.
  QByteArray deep;
  for (int i = 0; i < 1'000'000; ++i) deep += "<a>";
  {
    XmlDocument doc;
    EXPECT_EQ(parseError(doc, deep), u"Structural error in xml file, 1000000 open items."_qs);
  }
  for (int i = 0; i < 1'000'000; ++i) deep += "</a>";
  {
    XmlDocument doc;
    EXPECT_EQ(parseError(doc, deep), QString());
  }

  // A single 50 MB line.
  {
    XmlDocument doc;
    EXPECT_EQ(parseError(doc, "<a>" + QByteArray(50'000'000, 'y')), u"Line too long on line 1"_qs);
  }

  // A huge attribute count on one element.
  {
    QByteArray tag = "<a";
    // All 200,000 attributes must be kept on the one element.
    for (int i = 0; i < 200'000; ++i) tag += " k" + QByteArray::number(i) + "=\"v\"";
    XmlDocument doc;
    EXPECT_EQ(parseError(doc, tag + "/>"), QString());
    ASSERT_EQ(doc.root()->childCount(), 1);
    EXPECT_EQ(doc.root()->childAt(0)->attributes().size(), 200'000);
  }

  // Text that starts with a long blank run and is then appended to many times.
  {
    // Each &#x0d; decodes to CR LF: 200,000 × 2 + "y" = 400,001 characters, and these decoded
    // blanks are not trimmed. Each of the 200,000 later "x" pieces adds CR LF plus "x", which is 3
    // more characters each.
    QByteArray text = "<a>" + QByteArray("&#x0d;").repeated(200'000) + "y";
    text += QByteArray("<b/>x").repeated(200'000) + "</a>";
    XmlDocument doc;
    EXPECT_EQ(parseError(doc, text), QString());
    EXPECT_EQ(doc.root()->text().size(), 400'001 + 3 * 200'000);
  }

  // Random bytes and every prefix of a real document: an error or a tree, never a crash.
  QRandomGenerator rng(42);
  for (int round = 0; round < 200; ++round) {
    QByteArray junk(rng.bounded(1, 400), Qt::Uninitialized);
    for (char &b : junk) b = char(rng.bounded(256));
    // The odd rounds start with "<?xml " so that the random bytes reach declaration parsing; the
    // result is ignored.
    if (round % 2) junk.prepend("<?xml ");
    XmlDocument doc;
    parseError(doc, junk);
  }
  const QByteArray golden =
      testutil::readFile(QStringLiteral(TOLVANE_SOURCE_DIR "/tests/library/golden/example.vqlib"));
  // Every prefix is parsed, from empty up to one byte short of the whole file.
  for (qsizetype n = 0; n < golden.size(); ++n) {
    XmlDocument doc;
    parseError(doc, golden.left(n));
  }
}

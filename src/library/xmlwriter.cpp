/*
 * Turns an element tree into the library file's exact bytes. startDocument writes the header, and
 * writeTree walks the tree with its own stack, calling open and close for each element. open,
 * close, escaped and utf8 append to m_buf, which maybeFlush hands to the device once it passes
 * kFlushBytes. m_depth is shared between open and close and sets the indentation, so every open
 * that returns true needs one matching close. writeTree does not flush; the caller calls flush at
 * the end, or bytes below the threshold stay in m_buf.
 */
#include "xmlwriter.h"

#include <QFileInfo>
#include <QIODevice>

#include <vector>

#include "libraryerror.h"
#include "xmldocument.h"
#include "xmlelement.h"

namespace {
// Gathered output is written out once it passes this size.
constexpr qsizetype kFlushBytes = 102'400;
}  // namespace

bool XmlWriter::isBlank(QStringView text) {
  // Every UTF-16 unit up to U+0020 counts as blank, control characters included, and an empty text
  // is blank.
  for (QChar c : text)
    if (c.unicode() > 0x20) return false;
  return true;
}

void XmlWriter::flush() {
  if (m_buf.isEmpty()) return;
  // A write that stops short (at a file-size limit, say) reports no error; the next attempt
  // fails with the system's reason, which the message then gives.
  qint64 written = 0;
  // The loop runs because a device may take fewer bytes than asked. Only a return of 0 or less
  // stops it with an error.
  while (written < m_buf.size()) {
    const qint64 n = m_out.write(m_buf.constData() + written, m_buf.size() - written);
    if (n <= 0)
      throw LibraryError(QStringLiteral("Could not write the XML document: %1").arg(m_out.errorString()));
    written += n;
  }
  // The buffer is cleared only after every byte is out. A thrown error leaves the unsent bytes in
  // m_buf.
  m_buf.resize(0);
}

void XmlWriter::maybeFlush() {
  if (m_buf.size() > kFlushBytes) flush();
}

void XmlWriter::indent(qsizetype blanks) {
  m_buf.append(blanks, ' ');
}

void XmlWriter::utf8(QStringView text) {
  const qsizetype n = text.size();
  if (n == 0) return;
  // At most three bytes per UTF-16 unit; write straight into the buffer.
  const qsizetype start = m_buf.size();
  // The buffer is grown to the worst case and trimmed afterwards. A surrogate pair is two units
  // and gives four bytes, within its six; "é" (U+00E9) gives the two bytes C3 A9.
  m_buf.resize(start + 3 * n);
  char *out = m_buf.data() + start;
  const char16_t *in = text.utf16();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = in[i];
    if (c < 0x80) {
      *out++ = char(c);
    } else if (c < 0x800) {
      *out++ = char(0xC0 | (c >> 6));
      *out++ = char(0x80 | (c & 0x3F));
    } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(in[i + 1])) {
      const char32_t u = QChar::surrogateToUcs4(c, in[i + 1]);
      ++i;
      *out++ = char(0xF0 | (u >> 18));
      *out++ = char(0x80 | ((u >> 12) & 0x3F));
      *out++ = char(0x80 | ((u >> 6) & 0x3F));
      *out++ = char(0x80 | (u & 0x3F));
    } else if (QChar::isSurrogate(c)) {
      *out++ = '?';  // a lone surrogate, as Qt's own conversion writes it
    } else {
      *out++ = char(0xE0 | (c >> 12));
      *out++ = char(0x80 | ((c >> 6) & 0x3F));
      *out++ = char(0x80 | (c & 0x3F));
    }
  }
  // Trims to the bytes actually produced.
  m_buf.resize(out - m_buf.constData());
}

void XmlWriter::escaped(QStringView text) {
  // "&" first, then "<", ">", the double quote, and CR LF pairs; nothing else.
  const qsizetype n = text.size();
  qsizetype plain = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = text[i].unicode();
    // A quick skip: a unit above '>', or any unit that is not one of the five, needs no escape. A
    // CR goes on to the switch.
    if (c > u'>' || (c != u'&' && c != u'<' && c != u'>' && c != u'"' && c != u'\r')) continue;
    const char *rep = nullptr;
    qsizetype len = 1;
    switch (c) {
      case u'&':
        rep = "&amp;";
        break;
      case u'<':
        rep = "&lt;";
        break;
      case u'>':
        rep = "&gt;";
        break;
      case u'"':
        rep = "&quot;";
        break;
      default:
        // Only a CR followed by LF is escaped, and the pair is replaced as a whole (len 2 moves
        // past the LF too). A CR with no LF after it is written as a plain byte.
        if (i + 1 < n && text[i + 1] == u'\n') {
          rep = "&#x0d;";
          len = 2;
        }
    }
    if (!rep) continue;
    // The run of plain units since the last escape is converted in one call, then the reference is
    // appended.
    utf8(text.sliced(plain, i - plain));
    m_buf.append(rep);
    i += len - 1;
    plain = i + 1;
  }
  utf8(text.sliced(plain));
}

void XmlWriter::startDocument(const QString &styleSheet, const QString &fileName) {
  // The three leading bytes are the UTF-8 byte order mark.
  m_buf.append("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
  // The stylesheet line is left out when the target is itself an XSL file; the suffix is compared
  // in capitals, so "lib.Xsl" gets no line.
  if (!styleSheet.isEmpty() && QFileInfo(fileName).suffix().toUpper() != u"XSL") {
    m_buf.append("<?xml-stylesheet type=\"text/xsl\" href=\"");
    utf8(styleSheet);
    m_buf.append("\"?>\r\n");
  }
}

bool XmlWriter::open(QStringView name, const QStringList &params, QStringView text, bool hasChildren) {
  // The name is checked before anything is appended, so a refused name adds no bytes to m_buf.
  if (!XmlDocument::isElementName(name))
    throw LibraryError(QStringLiteral("\"") + name.toString() +
                       QStringLiteral("\" is not an element name the file could be read back with"));
  maybeFlush();
  // The root, at depth 0, is indented two blanks, its children four, and so on.
  const qsizetype blanks = 2 + 2 * m_depth;
  indent(blanks);
  m_buf.append('<');
  utf8(name);
  for (const QString &param : params) {
    const qsizetype eq = param.indexOf(u'=');
    m_buf.append(' ');
    // An attribute text without "=" becomes the whole text with an empty value: "flag" is written
    // as flag="".
    if (eq < 0) {
      utf8(param);
      m_buf.append("=\"\"");
      continue;
    }
    // The part up to and including "=" is written unescaped; only the value is escaped and quoted.
    // So "a=x<y" gives a="x&lt;y".
    utf8(QStringView(param).first(eq + 1));
    m_buf.append('"');
    escaped(QStringView(param).sliced(eq + 1));
    m_buf.append('"');
  }
  const bool blank = isBlank(text);
  // Text made only of blanks is never written. With no children, the element becomes "<name/>" and
  // the depth is left unchanged.
  if (blank && !hasChildren) {
    m_buf.append("/>\r\n");
    return false;
  }
  m_buf.append(">\r\n");
  if (!blank) {
    indent(blanks + 2);
    escaped(text);
    m_buf.append("\r\n");
  }
  ++m_depth;
  return true;
}

void XmlWriter::close(QStringView name) {
  // open's increment is undone first so the end tag lines up with its start tag.
  --m_depth;
  indent(2 + 2 * m_depth);
  m_buf.append("</");
  utf8(name);
  m_buf.append(">\r\n");
}

void XmlWriter::writeTree(const XmlElement *item) {
  struct Frame {
    const XmlElement *item;
    int next;
  };
  // Each frame holds an element whose start tag is written and the index of the next child to
  // visit. An element that open() wrote whole gets no frame, and so no close.
  std::vector<Frame> stack;
  if (open(item->name(), item->attributes(), item->text(), item->childCount() > 0))
    stack.push_back({item, 0});
  while (!stack.empty()) {
    Frame &top = stack.back();
    if (top.next < top.item->childCount()) {
      // top.next is advanced before the push_back below, because that push may move the vector and
      // leave `top` dangling.
      const XmlElement *child = top.item->childAt(top.next++);
      if (open(child->name(), child->attributes(), child->text(), child->childCount() > 0))
        stack.push_back({child, 0});
      continue;
    }
    close(top.item->name());
    stack.pop_back();
  }
}

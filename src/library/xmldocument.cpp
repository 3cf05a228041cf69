#include "xmldocument.h"

#include <QBuffer>
#include <QStringDecoder>

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "libraryerror.h"
#include "savefile.h"
#include "xmlwriter.h"

namespace {

// Bytes taken from the input per read; below the line limit, so only lines spanning several
// pieces can exceed it.
constexpr qsizetype kReadPiece = 4 * 1024 * 1024;

bool isBlankText(QStringView text) {
  return XmlWriter::isBlank(text);
}

struct TransparentHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Reader

// Cuts the input into tokens and builds the tree. The input is taken in pieces, so a large file
// is never held whole; tokens may span pieces.
class XmlReader {
public:
  XmlReader(XmlDocument &doc, QIODevice &in) : m_doc(doc), m_in(in) {}
  ~XmlReader() {
    if (m_iconv != iconv_t(-1)) iconv_close(m_iconv);
    for (XmlElement *item : m_spare) delete item;
  }

  void run();

private:
  enum class TokenKind { Declaration, Empty, End, Start };

  bool fill();
  void compact();
  qsizetype find(char c, qsizetype from);
  qsizetype findSeq(std::string_view seq, qsizetype from);
  bool ensure(qsizetype n);
  void countLines(const char *p, qsizetype n);

  QByteArrayView normalize(QByteArrayView token);
  QString decodeText(QByteArrayView bytes);
  QString internName(QByteArrayView bytes);
  QString shortText(QByteArrayView bytes);
  static QByteArray unescape(QByteArrayView bytes);

  void tagToken(QByteArrayView raw);
  void textToken(QByteArrayView raw);
  void declaration(QByteArrayView bytes);
  void setEncoding(const QString &name);
  void parseParams(QByteArrayView bytes, QStringList &params);
  [[noreturn]] void junk();
  void itemClosed(XmlElement *item);
  XmlElement *newChild(XmlElement *parent);
  void recycle(XmlElement *item);

  XmlDocument &m_doc;
  QIODevice &m_in;
  QByteArray m_buf;
  qsizetype m_pos = 0;
  bool m_eof = false;

  // Line bookkeeping for the line length limit.
  qint64 m_lineEnds = 0;
  qsizetype m_lineBytes = 0;
  bool m_pendingCR = false;

  XmlElement *m_current = nullptr;
  QString m_closedRootTag;  // text of the end tag that closed the root, once it is closed
  bool m_rootClosed = false;

  bool m_utf8 = true;
  std::optional<QStringDecoder> m_decoder;
  iconv_t m_iconv = iconv_t(-1);

  QByteArray m_scratch;
  std::unordered_map<std::string, QString, TransparentHash, std::equal_to<>> m_names;
  struct CachedName {
    QByteArray bytes;
    QString name;
    bool used = false;
  };
  static constexpr unsigned kNameCacheSlots = 64;
  CachedName m_nameCache[kNameCacheSlots];
  // Short texts recently read ("1", "up", "yes", ...), shared by the elements that hold them.
  struct CachedText {
    char bytes[8];
    qsizetype size = -1;
    QString text;
  };
  static constexpr unsigned kTextCacheSlots = 256;
  CachedText m_textCache[kTextCacheSlots];
  // Elements handed back by the closed-element hook, reused for the next ones: a file of many
  // entries then costs no allocation per element.
  std::vector<XmlElement *> m_spare;
  static constexpr size_t kMaxSpare = 4096;
};

bool XmlReader::fill() {
  if (m_eof) return false;
  const qsizetype old = m_buf.size();
  qint64 want = kReadPiece;
  if (!m_in.isSequential()) want = std::min<qint64>(want, std::max<qint64>(m_in.size() - m_in.pos(), 1));
  m_buf.resize(old + qsizetype(want));
  const qint64 got = m_in.read(m_buf.data() + old, want);
  if (got < 0) {
    m_buf.resize(old);
    throw LibraryError(QStringLiteral("Could not read the XML document: %1").arg(m_in.errorString()));
  }
  m_buf.resize(old + qsizetype(got));
  if (got == 0) {
    m_eof = true;
    return false;
  }
  countLines(m_buf.constData() + old, qsizetype(got));
  return true;
}

void XmlReader::countLines(const char *p, qsizetype n) {
  // A piece is shorter than the limit, so a line can only become too long while it runs over
  // several pieces. Line ends are LF, CR LF and a lone CR.
  const char *end = p + n;
  if (m_pendingCR && *p == '\n') ++p;  // the LF of a CR LF split between pieces
  m_pendingCR = false;
  auto next = [end](const char *from, char c) {
    const void *hit = from < end ? std::memchr(from, c, size_t(end - from)) : nullptr;
    return hit ? static_cast<const char *>(hit) : end;
  };
  const char *lf = next(p, '\n');
  const char *cr = next(p, '\r');
  for (;;) {
    const char *stop = std::min(lf, cr);
    m_lineBytes += stop - p;
    if (m_lineBytes > XmlDocument::kMaxLineBytes)
      throw LibraryError(
          QStringLiteral("%1 on line %2").arg(QStringLiteral("Line too long")).arg(m_lineEnds + 1));
    if (stop == end) return;
    ++m_lineEnds;
    m_lineBytes = 0;
    p = stop + 1;
    if (*stop == '\r') {
      if (p == end) {
        m_pendingCR = true;
        return;
      }
      if (*p == '\n') ++p;
    }
    if (lf < p) lf = next(p, '\n');
    if (cr < p) cr = next(p, '\r');
  }
}

void XmlReader::compact() {
  if (m_pos > kReadPiece / 2) {
    m_buf.remove(0, m_pos);
    m_pos = 0;
  }
}

qsizetype XmlReader::find(char c, qsizetype from) {
  for (;;) {
    if (from < m_buf.size()) {
      const void *hit = std::memchr(m_buf.constData() + from, c, size_t(m_buf.size() - from));
      if (hit) return static_cast<const char *>(hit) - m_buf.constData();
    }
    from = std::max(from, m_buf.size());
    if (!fill()) return -1;
  }
}

qsizetype XmlReader::findSeq(std::string_view seq, qsizetype from) {
  for (;;) {
    const qsizetype hit =
        QByteArrayView(m_buf).indexOf(QByteArrayView(seq.data(), qsizetype(seq.size())), from);
    if (hit >= 0) return hit;
    from = std::max(from, m_buf.size() - qsizetype(seq.size()) + 1);
    if (!fill()) return -1;
  }
}

bool XmlReader::ensure(qsizetype n) {
  while (m_buf.size() - m_pos < n)
    if (!fill()) return false;
  return true;
}

void XmlReader::run() {
  XmlElement *root = m_doc.root();
  root->clear();
  m_current = root;
  m_doc.m_openElements = 0;

  for (;;) {
    compact();
    // White space between tokens.
    for (;;) {
      while (m_pos < m_buf.size() && uchar(m_buf.at(m_pos)) <= 0x20) ++m_pos;
      if (m_pos < m_buf.size() || !fill()) break;
    }
    if (m_pos >= m_buf.size()) break;

    if (uchar(m_buf.at(m_pos)) == 0xEF && ensure(3) && uchar(m_buf.at(m_pos + 1)) == 0xBB &&
        uchar(m_buf.at(m_pos + 2)) == 0xBF) {
      m_pos += 3;
      continue;
    }

    if (m_buf.at(m_pos) == '<') {
      if (ensure(4) && std::memcmp(m_buf.constData() + m_pos, "<!--", 4) == 0) {
        // A comment, and whatever follows it up to the next tag, is skipped.
        const qsizetype close = findSeq("-->", m_pos + 4);
        const qsizetype next = close < 0 ? -1 : find('<', close + 3);
        if (next < 0) {
          m_pos = m_buf.size();
          break;
        }
        m_pos = next;
        continue;
      }
      const qsizetype close = find('>', m_pos + 1);
      const qsizetype end = close < 0 ? m_buf.size() : close + 1;
      const qsizetype start = m_pos;
      m_pos = end;
      tagToken(QByteArrayView(m_buf.constData() + start, end - start));
      continue;
    }

    const qsizetype next = find('<', m_pos);
    qsizetype end = next < 0 ? m_buf.size() : next;
    const qsizetype start = m_pos;
    m_pos = end;
    while (end > start && uchar(m_buf.at(end - 1)) <= 0x20) --end;
    textToken(QByteArrayView(m_buf.constData() + start, end - start));
  }

  if (m_doc.m_openElements > 0)
    throw LibraryError(
        QStringLiteral("Structural error in xml file, %1 open items.").arg(m_doc.m_openElements));
}

QByteArrayView XmlReader::normalize(QByteArrayView token) {
  const qsizetype n = token.size();
  if (!m_utf8) {
    // Other encodings: decode, drop CR LF and LF CR pairs, fold runs of blanks.
    QString s = decodeText(token);
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
      const QChar c = s.at(i);
      if (i + 1 < s.size() &&
          ((c == u'\r' && s.at(i + 1) == u'\n') || (c == u'\n' && s.at(i + 1) == u'\r'))) {
        ++i;
        continue;
      }
      if (c == u' ' && !out.isEmpty() && out.back() == u' ') continue;
      out.append(c);
    }
    m_scratch = out.toUtf8();
    return m_scratch;
  }
  if (n < 2) return token;
  const char *p = token.data();
  const qsizetype body = n - 1;  // the token's last byte is never changed
  if (!std::memchr(p, '\n', size_t(body)) && !std::memchr(p, '\r', size_t(body))) return token;
  m_scratch.resize(0);
  m_scratch.reserve(n);
  bool afterCR = false;
  for (qsizetype i = 0; i < body; ++i) {
    const char c = p[i];
    if (c == '\n') continue;
    if (c == '\r') {
      m_scratch.append(' ');
      afterCR = true;
      continue;
    }
    if (c == ' ' && afterCR) continue;
    afterCR = false;
    m_scratch.append(c);
  }
  m_scratch.append(p[body]);
  return m_scratch;
}

QString XmlReader::decodeText(QByteArrayView bytes) {
  if (m_utf8) return QString::fromUtf8(bytes);
  if (m_decoder) {
    m_decoder->resetState();
    return m_decoder->decode(bytes);
  }
  // glibc iconv for encodings the platform's converter does not know.
  iconv(m_iconv, nullptr, nullptr, nullptr, nullptr);
  QByteArray out;
  out.resize(bytes.size() * 4 + 16);
  char *in = const_cast<char *>(bytes.data());
  size_t inLeft = size_t(bytes.size());
  char *dst = out.data();
  size_t outLeft = size_t(out.size());
  while (inLeft > 0) {
    if (iconv(m_iconv, &in, &inLeft, &dst, &outLeft) != size_t(-1)) break;
    if (errno == E2BIG) {
      const qsizetype used = dst - out.data();
      out.resize(out.size() * 2);
      dst = out.data() + used;
      outLeft = size_t(out.size() - used);
      continue;
    }
    // An invalid or truncated sequence: take the byte as a replacement character.
    if (outLeft < 3) {
      const qsizetype used = dst - out.data();
      out.resize(out.size() * 2);
      dst = out.data() + used;
      outLeft = size_t(out.size() - used);
    }
    std::memcpy(dst, "\xEF\xBF\xBD", 3);
    dst += 3;
    outLeft -= 3;
    ++in;
    --inLeft;
  }
  out.resize(dst - out.data());
  return QString::fromUtf8(out);
}

QString XmlReader::internName(QByteArrayView bytes) {
  // Element names repeat throughout a library file; share one copy of each. A small
  // direct-mapped cache in front of the map answers the common case with one comparison.
  const qsizetype n = bytes.size();
  const unsigned slot =
      n == 0 ? 0u : (unsigned(n) * 31u + uchar(bytes.front()) * 7u + uchar(bytes.back())) % kNameCacheSlots;
  CachedName &cached = m_nameCache[slot];
  if (cached.used && cached.bytes.size() == n &&
      std::memcmp(cached.bytes.constData(), bytes.data(), size_t(n)) == 0)
    return cached.name;
  const std::string_view key(bytes.data(), size_t(n));
  auto it = m_names.find(key);
  QString name;
  if (it != m_names.end()) {
    name = it->second;
  } else {
    name = QString::fromUtf8(bytes);
    if (m_names.size() < 4096) m_names.emplace(std::string(key), name);
  }
  cached.bytes = bytes.toByteArray();
  cached.name = name;
  cached.used = true;
  return name;
}

QString XmlReader::shortText(QByteArrayView bytes) {
  // Library files repeat short texts in every entry and table; one copy of each recent one
  // serves them all, so a file dense with small values costs no string per value.
  const qsizetype n = bytes.size();
  if (n > qsizetype(sizeof(CachedText::bytes))) return QString::fromUtf8(bytes);
  unsigned hash = unsigned(n);
  for (qsizetype i = 0; i < n; ++i) hash = hash * 31u + uchar(bytes[i]);
  CachedText &cached = m_textCache[hash % kTextCacheSlots];
  if (cached.size == n && std::memcmp(cached.bytes, bytes.data(), size_t(n)) == 0) return cached.text;
  std::memcpy(cached.bytes, bytes.data(), size_t(n));
  cached.size = n;
  cached.text = QString::fromUtf8(bytes);
  return cached.text;
}

QByteArray XmlReader::unescape(QByteArrayView bytes) {
  // One pass that equals replacing, in turn, "&#x0d;", "&lt;", "&gt;", "&quot;" and "&amp;":
  // every reference starts with "&" and none of the earlier results holds one.
  QByteArray out;
  out.reserve(bytes.size());
  const char *p = bytes.data();
  const char *end = p + bytes.size();
  while (p < end) {
    const char *amp = static_cast<const char *>(std::memchr(p, '&', size_t(end - p)));
    if (!amp) amp = end;
    out.append(p, amp - p);
    if (amp == end) break;
    const QByteArrayView rest(amp, end - amp);
    struct Ref {
      const char *text;
      qsizetype size;
      const char *replacement;
      qsizetype replacementSize;
    };
    static constexpr Ref refs[] = {{"&#x0d;", 6, "\r\n", 2},
                                   {"&lt;", 4, "<", 1},
                                   {"&gt;", 4, ">", 1},
                                   {"&quot;", 6, "\"", 1},
                                   {"&amp;", 5, "&", 1}};
    p = amp + 1;
    bool matched = false;
    for (const Ref &ref : refs) {
      if (rest.startsWith(QByteArrayView(ref.text, ref.size))) {
        out.append(ref.replacement, ref.replacementSize);
        p = amp + ref.size;
        matched = true;
        break;
      }
    }
    if (!matched) out.append('&');
  }
  return out;
}

void XmlReader::junk() {
  throw LibraryError(QStringLiteral("Junk after document element ") + m_closedRootTag);
}

void XmlReader::textToken(QByteArrayView raw) {
  if (m_rootClosed) junk();
  QByteArrayView bytes = normalize(raw);
  QString text = bytes.contains('&') ? QString::fromUtf8(unescape(bytes)) : shortText(bytes);
  if (m_current->m_readTextNonBlank) {
    m_current->m_text += QStringLiteral("\r\n") + text;
  } else {
    m_current->m_readTextNonBlank = !isBlankText(text);
    m_current->m_text = std::move(text);
  }
}

void XmlReader::tagToken(QByteArrayView raw) {
  if (m_rootClosed) junk();
  QByteArrayView tok = normalize(raw);
  const qsizetype n = tok.size();
  const bool closed = n >= 2 && tok.endsWith('>');

  if (n >= 5 && QByteArrayView(tok.data(), 5).compare("<?xml", Qt::CaseInsensitive) == 0) {
    declaration(tok);
    return;
  }
  const bool empty = n >= 2 && tok.endsWith("/>");
  if (!empty && tok.startsWith("</")) {
    QByteArrayView name = tok.sliced(2, n - 2 - (closed ? 1 : 0));
    while (!name.isEmpty() && uchar(name.front()) <= 0x20) name = name.sliced(1);
    while (!name.isEmpty() && uchar(name.back()) <= 0x20) name.chop(1);
    --m_doc.m_openElements;
    const QString endName = internName(name);
    if (endName != m_current->m_name)
      throw LibraryError(QStringLiteral("XML Parser mismatch: Wanted </") + m_current->m_name +
                         QStringLiteral(">, got ") + QString::fromUtf8(tok));
    XmlElement *done = m_current;
    m_current = m_current->m_parent;
    itemClosed(done);
    if (!m_current) {
      m_rootClosed = true;
      m_closedRootTag = QString::fromUtf8(tok);
    }
    return;
  }

  // Start or empty-element tag: the name runs to the first blank, or without one to the first
  // "/", or else to the closing ">".
  const QByteArrayView inner = tok.sliced(1);
  const qsizetype blank = inner.indexOf(' ');
  qsizetype nameEnd;
  if (blank >= 0) {
    nameEnd = blank;
  } else {
    const qsizetype slash = inner.indexOf('/');
    nameEnd = slash >= 0 ? slash : inner.size() - (closed ? 1 : 0);
  }
  XmlElement *target;
  if (empty) {
    target = newChild(m_current);
  } else {
    ++m_doc.m_openElements;
    if (m_doc.m_maxOpenElements > 0 && m_doc.m_openElements > m_doc.m_maxOpenElements)
      throw LibraryError(QStringLiteral("Structural error in xml file, more than ") +
                         QString::number(m_doc.m_maxOpenElements) + QStringLiteral(" nested elements."));
    if (m_current->m_name.isEmpty()) {
      target = m_current;
    } else {
      target = newChild(m_current);
      m_current = target;
    }
  }
  target->m_name = internName(inner.first(nameEnd));
  if (blank >= 0) {
    QByteArrayView params = inner.sliced(blank + 1);
    if (closed) params.chop(1);
    if (params.endsWith('/')) params.chop(1);
    target->m_attributes.clear();
    parseParams(params, target->m_attributes);
  }
  if (empty) itemClosed(target);
}

void XmlReader::itemClosed(XmlElement *item) {
  if (!m_doc.m_elementClosed || !item->m_parent || !m_doc.m_elementClosed(item)) return;
  // The element was just completed, so it is its parent's last child.
  std::vector<XmlElement *> &siblings = item->m_parent->m_children;
  if (!siblings.empty() && siblings.back() == item) {
    siblings.pop_back();
    recycle(item);
  }
}

XmlElement *XmlReader::newChild(XmlElement *parent) {
  XmlElement *child;
  if (m_spare.empty()) {
    child = new XmlElement(&m_doc, parent);
  } else {
    child = m_spare.back();
    m_spare.pop_back();
    child->m_parent = parent;
  }
  parent->m_children.push_back(child);
  return child;
}

void XmlReader::recycle(XmlElement *item) {
  // Take the subtree apart without recursion; keep what fits into the spare list.
  std::vector<XmlElement *> pending{item};
  while (!pending.empty()) {
    XmlElement *next = pending.back();
    pending.pop_back();
    pending.insert(pending.end(), next->m_children.begin(), next->m_children.end());
    next->m_children.clear();
    if (m_spare.size() >= kMaxSpare) {
      delete next;
      continue;
    }
    next->m_text.clear();
    next->m_name.clear();
    next->m_attributes.clear();
    next->m_readTextNonBlank = false;
    next->m_parent = nullptr;
    m_spare.push_back(next);
  }
}

void XmlReader::parseParams(QByteArrayView bytes, QStringList &params) {
  // name="value" pairs separated by blanks; only double quotes delimit values.
  qsizetype pos = 0;
  const qsizetype n = bytes.size();
  while (pos < n) {
    while (pos < n && uchar(bytes[pos]) <= 0x20) ++pos;
    const qsizetype eq = bytes.indexOf('=', pos);
    if (eq < 0) break;
    const qsizetype open = bytes.indexOf('"', eq + 1);
    if (open < 0) break;
    qsizetype close = bytes.indexOf('"', open + 1);
    if (close < 0) close = n;
    QByteArrayView name = bytes.sliced(pos, eq - pos);
    while (!name.isEmpty() && uchar(name.back()) <= 0x20) name.chop(1);
    const QByteArrayView value = bytes.sliced(open + 1, close - open - 1);
    params.append(QString::fromUtf8(name) + u'=' +
                  (value.contains('&') ? QString::fromUtf8(unescape(value)) : QString::fromUtf8(value)));
    pos = close + 1;
  }
}

void XmlReader::declaration(QByteArrayView bytes) {
  const QString text = QString::fromUtf8(bytes);
  const QString upper = text.toUpper();
  if (upper.contains(u"XML-STYLESHEET")) {
    const qsizetype href = upper.indexOf(u"HREF=\"");
    if (href >= 0) {
      const qsizetype from = href + 6;
      const qsizetype to = text.indexOf(u'"', from);
      if (to >= 0) m_doc.m_styleSheet = text.sliced(from, to - from);
    }
  }
  const qsizetype enc = upper.indexOf(u"ENCODING=\"");
  if (enc >= 0) {
    const qsizetype from = enc + 10;
    const qsizetype to = upper.indexOf(u'"', from);
    if (to >= 0) setEncoding(upper.sliced(from, to - from));
  }
}

void XmlReader::setEncoding(const QString &name) {
  if (m_iconv != iconv_t(-1)) {
    iconv_close(m_iconv);
    m_iconv = iconv_t(-1);
  }
  m_decoder.reset();
  if (name == u"UTF-8") {
    m_utf8 = true;
    return;
  }
  const QByteArray latin = name.toLatin1();
  QStringDecoder decoder(latin.constData(), QStringDecoder::Flag::Stateless);
  if (decoder.isValid()) {
    m_decoder.emplace(std::move(decoder));
  } else {
    m_iconv = iconv_open("UTF-8", latin.constData());
    if (m_iconv == iconv_t(-1))
      throw LibraryError(
          QStringLiteral("Unknown character encoding \"%1\" named in the XML declaration").arg(name));
  }
  m_utf8 = false;
}

// ---------------------------------------------------------------------------------------------
// Document

namespace {

// Whether the character at `i` of `name` may stand in an element name (see isElementName).
bool nameCharAllowed(QStringView name, qsizetype i) {
  const char16_t c = name[i].unicode();
  // A blank ends the name, CR and LF are folded, "/" and ">" end the name or the tag.
  if (c == u' ' || c == u'\r' || c == u'\n' || c == u'/' || c == u'>') return false;
  // The end tag's name is trimmed of characters up to U+0020.
  if (c < 0x20 && (i == 0 || i == name.size() - 1)) return false;
  if (QChar::isHighSurrogate(c)) return i + 1 < name.size() && QChar::isLowSurrogate(name[i + 1].unicode());
  if (QChar::isLowSurrogate(c)) return i > 0 && QChar::isHighSurrogate(name[i - 1].unicode());
  return true;
}

bool startsLikeMarkup(QStringView name) {
  return name.startsWith(u"?xml", Qt::CaseInsensitive) || name.startsWith(u"!--");
}

}  // namespace

bool XmlDocument::isElementName(QStringView name) {
  if (name.isEmpty() || startsLikeMarkup(name)) return false;
  for (qsizetype i = 0; i < name.size(); ++i)
    if (!nameCharAllowed(name, i)) return false;
  return true;
}

QString XmlDocument::toElementName(const QString &name) {
  if (isElementName(name)) return name;
  if (name.isEmpty()) return QStringLiteral("_");
  QString out = name;
  for (qsizetype i = 0; i < name.size(); ++i)
    if (!nameCharAllowed(name, i)) out[i] = u'_';
  if (startsLikeMarkup(out)) out[0] = u'_';
  return out;
}

XmlDocument::XmlDocument() : m_root(std::make_unique<XmlElement>(this, nullptr)) {}

XmlDocument::~XmlDocument() = default;

void XmlDocument::write(QIODevice &stream, const QString &fileName) {
  XmlWriter writer(stream);
  writer.startDocument(m_styleSheet, fileName);
  writer.writeTree(m_root.get());
  writer.flush();
}

QByteArray XmlDocument::toBytes() {
  return bytesWrittenBy([this](QIODevice &device) { write(device); });
}

void XmlDocument::saveToFile(const QString &fileName) {
  saveFile(fileName, [&](QIODevice &file) { write(file, fileName); });
}

void XmlDocument::read(QIODevice &stream) {
  XmlReader reader(*this, stream);
  reader.run();
}

void XmlDocument::readBytes(const QByteArray &bytes) {
  QByteArray copy = bytes;  // shares the data; QBuffer needs a non-const array
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  read(buffer);
}

// The lexer of MibReader: cuts m_source into items at m_pos, one item per call.

#include <cstdint>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "mibreader.h"

namespace {

inline bool isspace(char16_t c) {
  return c == u' ' || (c >= 9 && c <= 13);
}
inline bool isdigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}
inline bool isupper(char16_t c) {
  return c >= u'A' && c <= u'Z';
}
inline bool islower(char16_t c) {
  return c >= u'a' && c <= u'z';
}
inline bool isLetter(char16_t c) {
  return isupper(c) || islower(c);
}
inline bool isWordChar(char16_t c) {
  return isLetter(c) || isdigit(c) || c == u'-' || c == u'_';
}
inline char16_t toupper(char16_t c) {
  return islower(c) ? char16_t(c - 32) : c;
}
inline char16_t tolower(char16_t c) {
  return isupper(c) ? char16_t(c + 32) : c;
}

std::u16string_view view(QStringView s) {
  return std::u16string_view(reinterpret_cast<const char16_t *>(s.utf16()), size_t(s.size()));
}

bool equalsUpper(QStringView s, std::u16string_view upper) {
  if (size_t(s.size()) != upper.size()) return false;
  for (size_t i = 0; i < upper.size(); ++i)
    if (toupper(s[qsizetype(i)].unicode()) != upper[i]) return false;
  return true;
}

// An optional sign and decimal digits, within the signed 32-bit range.
bool isInt32(QStringView s) {
  qsizetype i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) {
    negative = s[i] == u'-';
    ++i;
  }
  if (i == s.size()) return false;
  qint64 v = 0;
  for (; i < s.size(); ++i) {
    if (!isdigit(s[i].unicode())) return false;
    v = v * 10 + (s[i].unicode() - u'0');
    if (v > qint64(std::numeric_limits<qint32>::max()) + 1) return false;
  }
  return negative || v <= std::numeric_limits<qint32>::max();
}

struct ReservedTables {
  std::unordered_map<std::u16string_view, ReservedWord> exact;
  std::unordered_map<std::u16string_view, ReservedWord> caseless;  // keys in capitals
  ReservedTables() {
    static constexpr struct {
      std::u16string_view word;
      ReservedWord kind;
    } kExact[] = {
        {u"ABSENT", ReservedWord::Absent},
        {u"ABSTRACT-SYNTAX", ReservedWord::AbstractSyntax},
        {u"ALL", ReservedWord::All},
        {u"APPLICATION", ReservedWord::Application},
        {u"AUTOMATIC", ReservedWord::Automatic},
        {u"BEGIN", ReservedWord::Begin},
        {u"BIT", ReservedWord::Bit},
        {u"BMPString", ReservedWord::BmpString},
        {u"BOOLEAN", ReservedWord::Boolean},
        {u"BY", ReservedWord::By},
        {u"CHARACTER", ReservedWord::Character},
        {u"CHOICE", ReservedWord::Choice},
        {u"CLASS", ReservedWord::Class},
        {u"COMPONENT", ReservedWord::Component},
        {u"COMPONENTS", ReservedWord::Components},
        {u"CONSTRAINED", ReservedWord::Constrained},
        {u"CONTAINING", ReservedWord::Containing},
        {u"DEFAULT", ReservedWord::Default},
        {u"DEFINITIONS", ReservedWord::Definitions},
        {u"EMBEDDED", ReservedWord::Embedded},
        {u"ENCODED", ReservedWord::Encoded},
        {u"END", ReservedWord::End},
        {u"ENUMERATED", ReservedWord::Enumerated},
        {u"EXCEPT", ReservedWord::Except},
        {u"EXPLICIT", ReservedWord::Explicit},
        {u"EXPORTS", ReservedWord::Exports},
        {u"EXTENSIBILITY", ReservedWord::Extensibility},
        {u"EXTERNAL", ReservedWord::External},
        {u"FALSE", ReservedWord::False},
        {u"FROM", ReservedWord::From},
        {u"GeneralizedTime", ReservedWord::GeneralizedTime},
        {u"GeneralString", ReservedWord::GeneralString},
        {u"GraphicString", ReservedWord::GraphicString},
        {u"IA5String", ReservedWord::Ia5String},
        {u"IDENTIFIER", ReservedWord::Identifier},
        {u"IMPLICIT", ReservedWord::Implicit},
        {u"IMPLIED", ReservedWord::Implied},
        {u"IMPORTS", ReservedWord::Imports},
        {u"INCLUDES", ReservedWord::Includes},
        {u"INSTANCE", ReservedWord::Instance},
        {u"INTERSECTION", ReservedWord::Intersection},
        {u"ISO646String", ReservedWord::Iso646String},
        {u"MAX", ReservedWord::Max},
        {u"MIN", ReservedWord::Min},
        {u"MINUS-INFINITY", ReservedWord::MinusInfinity},
        {u"NULL", ReservedWord::Null},
        {u"NumericString", ReservedWord::NumericString},
        {u"OBJECT", ReservedWord::Object},
        {u"ObjectDescriptor", ReservedWord::ObjectDescriptor},
        {u"OCTET", ReservedWord::Octet},
        {u"OF", ReservedWord::Of},
        {u"OPTIONAL", ReservedWord::Optional},
        {u"PATTERN", ReservedWord::Pattern},
        {u"PDV", ReservedWord::Pdv},
        {u"PLUS-INFINITY", ReservedWord::PlusInfinity},
        {u"PRESENT", ReservedWord::Present},
        {u"PrintableString", ReservedWord::PrintableString},
        {u"PRIVATE", ReservedWord::Private},
        {u"REAL", ReservedWord::Real},
        {u"RELATIVE-OID", ReservedWord::RelativeOid},
        {u"SEQUENCE", ReservedWord::Sequence},
        {u"SET", ReservedWord::Set},
        {u"SIZE", ReservedWord::Size},
        {u"STRING", ReservedWord::String},
        {u"T61String", ReservedWord::T61String},
        {u"TAGS", ReservedWord::Tags},
        {u"TeletexString", ReservedWord::TeletexString},
        {u"TRUE", ReservedWord::True},
        {u"TYPE-IDENTIFIER", ReservedWord::TypeIdentifier},
        {u"UNION", ReservedWord::Union},
        {u"UNIQUE", ReservedWord::Unique},
        {u"UNIVERSAL", ReservedWord::Universal},
        {u"UniversalString", ReservedWord::UniversalString},
        {u"UTCTime", ReservedWord::UtcTime},
        {u"UTF8String", ReservedWord::Utf8String},
        {u"VideotexString", ReservedWord::VideotexString},
        {u"VisibleString", ReservedWord::VisibleString},
        {u"WITH", ReservedWord::With},
        {u"MACRO", ReservedWord::Macro},
    };
    static constexpr std::u16string_view kCaseless[] = {
        u"COUNTER", u"COUNTER32", u"COUNTER64", u"GAUGE",      u"GAUGE32",
        u"INTEGER", u"INTEGER32", u"TIMETICKS", u"UNSIGNED32",
    };
    static_assert(std::size(kExact) + std::size(kCaseless) == 88);
    for (const auto &row : kExact) exact.emplace(row.word, row.kind);
    for (auto word : kCaseless) caseless.emplace(word, ReservedWord::Integer);
  }
};

const ReservedTables &reservedTables() {
  static const ReservedTables tables;
  return tables;
}

}  // namespace

ReservedWord MibReader::reservedWord(QStringView word) {
  // Most words of a module are value names with a small first letter; only the INTEGER words
  // (Counter, Gauge, Integer32, TimeTicks, Unsigned32 in any case) can be reserved then.
  constexpr qsizetype kLongest = 16;  // "ObjectDescriptor"
  if (word.isEmpty() || word.size() > kLongest) return ReservedWord::None;
  const char16_t first = word.front().unicode();
  if (islower(first) && first != u'c' && first != u'g' && first != u'i' && first != u't' && first != u'u')
    return ReservedWord::None;
  const ReservedTables &tables = reservedTables();
  if (const auto it = tables.exact.find(view(word)); it != tables.exact.end()) return it->second;
  constexpr qsizetype kLongestCaseless = 10;
  if (word.size() > kLongestCaseless) return ReservedWord::None;
  char16_t upper[kLongestCaseless];
  for (qsizetype i = 0; i < word.size(); ++i) upper[i] = toupper(word[i].unicode());
  const auto it = tables.caseless.find(std::u16string_view(upper, size_t(word.size())));
  return it == tables.caseless.end() ? ReservedWord::None : it->second;
}

QStringView MibReader::wordAfterView(int pos, int nth, qsizetype limit) const {
  const qsizetype len = m_source.size();
  const QChar *s = m_source.constData();
  qsizetype p = std::max(pos, 1);
  QStringView result;
  for (int i = 0; i < nth; ++i) {
    while (p <= len && isspace(s[p - 1].unicode())) ++p;
    const qsizetype start = p;
    const qsizetype stop = i + 1 == nth ? std::min(len, start + limit) : len;
    while (p <= stop && !isspace(s[p - 1].unicode())) ++p;
    result = start <= len ? QStringView(s + start - 1, p - start) : QStringView();
  }
  return result;
}

QStringView MibReader::wordBeforeView(int pos, int nth) const {
  const QChar *s = m_source.constData();
  qsizetype p = std::min<qsizetype>(pos, m_source.size());
  QStringView result;
  for (int i = 0; i < nth; ++i) {
    while (p > 0 && isspace(s[p - 1].unicode())) --p;
    const qsizetype end = p;
    while (p > 0 && !isspace(s[p - 1].unicode())) --p;
    result = QStringView(s + p, end - p);
  }
  return result;
}

QString MibReader::wordAfter(int pos, int nth) const {
  return wordAfterView(pos, nth, m_source.size()).toString();
}

QString MibReader::wordBefore(int pos, int nth) const {
  return wordBeforeView(pos, nth).toString();
}

char16_t MibReader::lastCharBefore(int pos) const {
  const QChar *s = m_source.constData();
  qsizetype p = std::min<qsizetype>(pos, m_source.size());
  while (p > 0 && isspace(s[p - 1].unicode())) --p;
  return p > 0 ? s[p - 1].unicode() : 0;
}

bool MibReader::isInt32At(int pos) const {
  const qsizetype len = m_source.size();
  const QChar *s = m_source.constData();
  qsizetype start = std::max(pos, 1);
  while (start <= len && isspace(s[start - 1].unicode())) ++start;
  // Only a sign and digits can make the number, so the scan stops at the first other character;
  // a word that merely starts with a long run of digits costs this once, and the lexer then
  // reads that run as one number.
  qsizetype q = start;
  if (q <= len && (s[q - 1] == u'-' || s[q - 1] == u'+')) ++q;
  while (q <= len && isdigit(s[q - 1].unicode())) ++q;
  auto endOfWord = [&](qsizetype at) { return at > len || isspace(s[at - 1].unicode()); };
  if (!endOfWord(q) && !(s[q - 1] == u'}' && endOfWord(q + 1))) return false;
  return isInt32(QStringView(s + start - 1, q - start));
}

void MibReader::nextToken(Token &item) {
  const qsizetype len = m_source.size();
  if (m_pos < 1) m_pos = 1;
  for (;;) {
    const QChar *s = m_source.constData();
    auto at = [&](qsizetype p) -> char16_t { return p >= 1 && p <= len ? s[p - 1].unicode() : 0; };

    while (m_pos <= len && isspace(s[m_pos - 1].unicode())) ++m_pos;
    if (m_pos > len) {
      item.kind = TokenKind::End;
      return;
    }
    const char16_t c = s[m_pos - 1].unicode();
    const char16_t c1 = at(m_pos + 1);

    if (c == u':' && c1 == u':' && at(m_pos + 2) == u'=') {
      item.kind = TokenKind::Assignment;
      m_pos += 3;
    } else if (c == u'.' && c1 == u'.') {
      if (at(m_pos + 2) == u'.') {
        item.kind = TokenKind::Ellipsis;
        m_pos += 3;
      } else {
        item.kind = TokenKind::Range;
        m_pos += 2;
      }
    } else if (c == u'[' && c1 == u'[') {
      item.kind = TokenKind::LeftVersionBrackets;
      m_pos += 2;
    } else if (c == u']' && c1 == u']') {
      item.kind = TokenKind::RightVersionBrackets;
      m_pos += 2;
    } else if (c == u'.' || c == u':') {
      ++m_pos;  // no item of its own: the caller sees its previous item again
    } else if (c == u'[') {
      skipTag(item);
      continue;
    } else if (c == u'\'') {
      readQuoted(item);
    } else if (c == u'"') {
      const int start = ++m_pos;
      while (m_pos <= len && s[m_pos - 1] != u'"') ++m_pos;
      item.kind = TokenKind::CString;
      item.text = QString(s + start - 1, m_pos - start);
      ++m_pos;
    } else if (c == u'-' && c1 == u'-') {
      // A line comment always runs to the end of its line, whatever "--" it holds.
      const int start = m_pos;
      m_pos += 2;
      while (m_pos <= len && !(s[m_pos - 1].unicode() >= 10 && s[m_pos - 1].unicode() <= 13)) ++m_pos;
      item.text = QString(s + start - 1, m_pos - start);
      m_pos += m_pos <= len ? 1 : 2;
      continue;
    } else if (c == u'/' && c1 == u'*') {
      const int start = m_pos;
      m_pos += 2;
      while (m_pos <= len && !(s[m_pos - 1] == u'*' && at(m_pos + 1) == u'/')) ++m_pos;
      item.text = QString(s + start - 1, std::min<qsizetype>(m_pos, len + 1) - start);
      m_pos += 2;
      continue;
    } else if (c == u'-' || isdigit(c)) {
      readNumber(item);
    } else if (std::u16string_view(u"!(),;<=>@]^{}|").find(c) != std::u16string_view::npos) {
      // Doubled braces fold into one, except "} }" closing an enumeration ("b(2) } }").
      if (c == u'{' && wordAfterView(m_pos + 1, 1, kPreviewLimit) == u"{") {
        m_pos = int(m_source.indexOf(u'{', m_pos)) + 1;
      } else if (c == u'}' && wordAfterView(m_pos + 1, 1, kPreviewLimit) == u"}" &&
                 lastCharBefore(m_pos - 1) != u')') {
        m_pos = int(m_source.indexOf(u'}', m_pos)) + 1;
      }
      item.kind = TokenKind::Character;
      item.character = s[m_pos - 1];
      ++m_pos;
    } else if (isLetter(c) || c == u'_') {
      readWord(item);
    } else {
      QString shown{QChar(c)};
      if (QChar::isHighSurrogate(c) && QChar::isLowSurrogate(c1)) shown.append(QChar(c1));
      raiseError(ParseMessage::UnexpectedCharacter, shown);
    }
    m_atDefinitionStart = item.kind == TokenKind::Character && item.character == u'{' && item.reserved == ReservedWord::Sequence;
    return;
  }
}

void MibReader::skipTag(Token &item) {
  // "[APPLICATION 1] IMPLICIT" vanishes; a tag without IMPLICIT or EXPLICIT after it swallows
  // everything up to the next one of those words.
  const qsizetype len = m_source.size();
  const QChar *s = m_source.constData();
  const int start = m_pos;
  m_pos += 2;
  while (m_pos <= len && s[m_pos - 1] != u']') ++m_pos;
  m_pos += 2;
  const QStringView rest(s, len);
  while (m_pos <= len) {
    const char16_t c = s[m_pos - 1].unicode();
    if ((c == u'I' || c == u'E') && m_pos + 7 <= len) {
      const QStringView word = rest.mid(m_pos - 1, 8);
      if (word == u"IMPLICIT" || word == u"EXPLICIT") break;
    }
    ++m_pos;
  }
  m_pos += 8;
  item.text = QString(s + start - 1, std::min<qsizetype>(m_pos, len + 1) - start);
}

void MibReader::readQuoted(Token &item) {
  const qsizetype len = m_source.size();
  const QChar *s = m_source.constData();
  const int start = ++m_pos;
  while (m_pos <= len && s[m_pos - 1] != u'\'') ++m_pos;
  const QStringView contents(s + start - 1, std::min<qsizetype>(m_pos, len + 1) - start);
  ++m_pos;
  const char16_t l = m_pos <= len ? s[m_pos - 1].unicode() : 0;
  const bool hex = l == u'h' || l == u'H';
  if (!hex && l != u'b' && l != u'B') raiseError(ParseMessage::UnsupportedHexFormat);
  if (contents.isEmpty()) {
    item.kind = TokenKind::HString;
    item.text.clear();
  } else {
    const unsigned shift = hex ? 4 : 1;
    std::uint64_t v = 0;
    bool tooLong = false;
    for (QChar ch : contents) {
      const char16_t d = ch.unicode();
      int digit = -1;
      if (isdigit(d))
        digit = d - u'0';
      else if (hex && d >= u'a' && d <= u'f')
        digit = d - u'a' + 10;
      else if (hex && d >= u'A' && d <= u'F')
        digit = d - u'A' + 10;
      if (digit < 0 || digit >= (1 << shift)) raiseError(ParseMessage::UnsupportedHexValue, contents.toString());
      if ((v >> (64 - shift)) != 0) {
        if (!m_numbersUnused) raiseError(ParseMessage::UnsupportedHexValue, contents.toString());
        tooLong = true;
      }
      v = (v << shift) | std::uint64_t(digit);
    }
    if (tooLong) {
      item.kind = TokenKind::HString;
      item.text = u'\'' + contents.toString() + u'\'' + QChar(l);
    } else {
      item.kind = TokenKind::Number;
      item.number = qint64(v);
    }
  }
  ++m_pos;
}

void MibReader::readNumber(Token &item) {
  const qsizetype len = m_source.size();
  const QChar *s = m_source.constData();
  const int start = m_pos;
  while (m_pos <= len && (s[m_pos - 1] == u'-' || isdigit(s[m_pos - 1].unicode()))) ++m_pos;
  const QStringView t(s + start - 1, m_pos - start);
  item.kind = TokenKind::Number;
  if (t.size() >= 19) {
    item.number = std::numeric_limits<qint64>::max();
    return;
  }
  const bool negative = t.startsWith(u'-');
  const QStringView digits = t.mid(negative ? 1 : 0);
  qint64 v = 0;
  for (QChar d : digits) {
    if (!isdigit(d.unicode())) raiseError(ParseMessage::UnsupportedNumber, t.toString());
    v = v * 10 + (d.unicode() - u'0');
  }
  if (digits.isEmpty()) raiseError(ParseMessage::UnsupportedNumber, t.toString());
  item.number = negative ? -v : v;
}

void MibReader::readWord(Token &item) {
  const qsizetype len = m_source.size();
  const QChar *s = m_source.constData();
  const int start = m_pos;
  while (m_pos <= len && isWordChar(s[m_pos - 1].unicode())) ++m_pos;
  const QStringView w(s + start - 1, m_pos - start);
  item.text = w.toString();
  item.reserved = reservedWord(w);
  // N is only ever compared with short words, so the look-ahead stops after kPreviewLimit
  // characters; otherwise a long run of glued items would be scanned again for every word in it.
  QStringView next = wordAfterView(m_pos, 1, kPreviewLimit);
  const bool longNext = next.size() > kPreviewLimit;

  if (item.reserved != ReservedWord::None) {
    item.kind = TokenKind::ReservedWord;
    // A base module may define a type named like one of the INTEGER words:
    // "Counter32 ::= [APPLICATION 1] IMPLICIT INTEGER (0..4294967295)".
    if (item.reserved == ReservedWord::Integer && next == u"::=") {
      const QStringView after = wordAfterView(m_pos, 2, kPreviewLimit);
      if (after != u"BEGIN" && after != u"{") item.kind = TokenKind::Type;
    }
    return;
  }

  if (next.endsWith(u'}') && !longNext) next.chop(1);
  const char16_t first = w.front().unicode();
  if (islower(first)) {
    if ((m_atDefinitionStart && next == u"::=") || equalsUpper(next, u"DEFINITIONS")) {
      item.kind = TokenKind::Type;
      item.text[0] = QChar(toupper(first));
      m_source[start - 1] = item.text[0];
    } else {
      item.kind = TokenKind::Identifier;
    }
    return;
  }
  static constexpr std::u16string_view kValueMacros[] = {u"OBJECT", u"OBJECT-TYPE", u"MODULE-IDENTITY",
                                                         u"TRAP-TYPE", u"NOTIFICATION-TYPE"};
  bool valueFollows = false;
  if (m_atDefinitionStart) {
    valueFollows = m_inSequence;
    for (auto macro : kValueMacros) valueFollows = valueFollows || view(next) == macro;
  }
  if (m_inIndex || valueFollows) {
    item.kind = TokenKind::Identifier;
    item.text[0] = QChar(tolower(first));
    m_source[start - 1] = item.text[0];
  } else if (!m_atDefinitionStart && (longNext ? isInt32At(m_pos) : isInt32(next))) {
    item.kind = TokenKind::Identifier;  // the parent name in "{ Enterprises 9 }"
  } else {
    item.kind = TokenKind::Type;
  }
}

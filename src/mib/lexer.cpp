// The lexer: cuts a MIB text into items, one item per call.

#include <cstdint>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "lexer.h"

#include "parseerror.h"

namespace {

// Blank, tab, LF, VT, FF and CR (9..13) separate words. No character beyond ASCII does.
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
// Only ASCII letters count, so an accented letter is neither a letter nor a word character, and
// readItem refuses it.
inline bool isLetter(char16_t c) {
  return isupper(c) || islower(c);
}
inline bool isWordChar(char16_t c) {
  return isLetter(c) || isdigit(c) || c == u'-' || c == u'_';
}
// Only a-z is shifted, by 32; every other character passes unchanged.
inline char16_t toupper(char16_t c) {
  return islower(c) ? char16_t(c - 32) : c;
}
inline char16_t tolower(char16_t c) {
  return isupper(c) ? char16_t(c + 32) : c;
}

// The view shares the QString's storage. It is valid only while that text lives and is not
// changed.
std::u16string_view view(QStringView s) {
  return std::u16string_view(reinterpret_cast<const char16_t *>(s.utf16()), size_t(s.size()));
}

// `upper` must already be in capitals; only `s` is folded. So "definitions" matches
// u"DEFINITIONS".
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
  // A bare sign or an empty text is not a number.
  if (i == s.size()) return false;
  qint64 v = 0;
  for (; i < s.size(); ++i) {
    if (!isdigit(s[i].unicode())) return false;
    v = v * 10 + (s[i].unicode() - u'0');
    // The scan allows one past INT32_MAX so that "-2147483648" passes. Stopping there also keeps v
    // from overflowing on a long run of digits.
    if (v > qint64(std::numeric_limits<qint32>::max()) + 1) return false;
  }
  // For example, "-2147483648" and "+5" give true, and "2147483648" gives false.
  return negative || v <= std::numeric_limits<qint32>::max();
}

// There are two lookups. Exact words must match with their case as written. The INTEGER family
// matches in any case, and every one of those words maps to ReservedWord::Integer.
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
    // Compilation fails if the two lists together stop holding 88 words.
    static_assert(std::size(kExact) + std::size(kCaseless) == 88);
    // The keys are views of the static literals, so the maps own no strings.
    for (const auto &row : kExact) exact.emplace(row.word, row.kind);
    for (auto word : kCaseless) caseless.emplace(word, ReservedWord::Integer);
  }
};

const ReservedTables &reservedTables() {
  // Built once, on first use.
  static const ReservedTables tables;
  return tables;
}

}  // namespace

ReservedWord Lexer::reservedWord(QStringView word) {
  // Most words of a module are value names with a small first letter; only the INTEGER words
  // (Counter, Gauge, Integer32, TimeTicks, Unsigned32 in any case) can be reserved then.
  constexpr qsizetype kLongest = 16;  // "ObjectDescriptor"
  // No reserved word is longer than 16 characters, so a longer word needs no lookup.
  if (word.isEmpty() || word.size() > kLongest) return ReservedWord::None;
  const char16_t first = word.front().unicode();
  // Every exact word starts with a capital, and the caseless words start with c, g, i, t or u. A
  // word starting with any other small letter can never be reserved.
  if (islower(first) && first != u'c' && first != u'g' && first != u'i' && first != u't' && first != u'u')
    return ReservedWord::None;
  const ReservedTables &tables = reservedTables();
  if (const auto it = tables.exact.find(view(word)); it != tables.exact.end()) return it->second;
  // The longest caseless word, "UNSIGNED32", has 10 characters. A longer word skips the copy, so
  // the fixed buffer below never overflows.
  constexpr qsizetype kLongestCaseless = 10;
  if (word.size() > kLongestCaseless) return ReservedWord::None;
  char16_t upper[kLongestCaseless];
  // Folds to capitals in the fixed buffer. "Counter32" misses the exact table and is found here as
  // "COUNTER32".
  for (qsizetype i = 0; i < word.size(); ++i) upper[i] = toupper(word[i].unicode());
  const auto it = tables.caseless.find(std::u16string_view(upper, size_t(word.size())));
  return it == tables.caseless.end() ? ReservedWord::None : it->second;
}

void Lexer::load(QString text, QString fileName) {
  m_text = std::move(text);
  m_fileName = std::move(fileName);
  // Positions are 1-based throughout: m_pos 1 is the first character.
  m_pos = 1;
  // A reader reused after an error inside a DEFVAL starts clean. The other modes stay as the
  // last parse left them (between modules that is only DefinitionStart).
  setMode(LexerMode::NumbersUnused, false);
}

// Always throws ParseError, carrying the file name and the 1-based position.
void Lexer::raiseErrorAt(int position, ParseMessage error, const QString &argument) const {
  throw ParseError(parseMessageText(error, argument), m_fileName, position);
}

// Gives the nth word after pos (1 is the next one) and skips blanks before each word. Only the
// last word is cut, at limit+1 characters, so a result longer than `limit` tells the caller it was
// cut.
QStringView Lexer::wordAfterView(int pos, int nth, qsizetype limit) const {
  const qsizetype len = m_text.size();
  const QChar *s = m_text.constData();
  qsizetype p = std::max(pos, 1);
  QStringView result;
  for (int i = 0; i < nth; ++i) {
    while (p <= len && isspace(s[p - 1].unicode())) ++p;
    const qsizetype start = p;
    const qsizetype stop = i + 1 == nth ? std::min(len, start + limit) : len;
    while (p <= stop && !isspace(s[p - 1].unicode())) ++p;
    // A start past the text gives an empty view. For "x ::= BEGIN", wordAfterView(2, 2, limit)
    // reads "::=" first, then returns "BEGIN".
    result = start <= len ? QStringView(s + start - 1, p - start) : QStringView();
  }
  return result;
}

// Counts back from character pos itself, skipping blanks, so nth 1 gives the word ending at or
// before pos. At the start of the text the result is empty.
QStringView Lexer::wordBeforeView(int pos, int nth) const {
  const QChar *s = m_text.constData();
  qsizetype p = std::min<qsizetype>(pos, m_text.size());
  QStringView result;
  for (int i = 0; i < nth; ++i) {
    while (p > 0 && isspace(s[p - 1].unicode())) --p;
    const qsizetype end = p;
    while (p > 0 && !isspace(s[p - 1].unicode())) --p;
    result = QStringView(s + p, end - p);
  }
  return result;
}

// The copy outlives changes to m_text; the views above point into it.
QString Lexer::wordAfter(int pos, int nth) const {
  return wordAfterView(pos, nth, m_text.size()).toString();
}

QString Lexer::wordBefore(int pos, int nth) const {
  return wordBeforeView(pos, nth).toString();
}

// Gives the last non-blank character at or before pos, or 0 when there is none.
char16_t Lexer::lastCharBefore(int pos) const {
  const QChar *s = m_text.constData();
  qsizetype p = std::min<qsizetype>(pos, m_text.size());
  while (p > 0 && isspace(s[p - 1].unicode())) --p;
  return p > 0 ? s[p - 1].unicode() : 0;
}

bool Lexer::isInt32At(int pos) const {
  const qsizetype len = m_text.size();
  const QChar *s = m_text.constData();
  qsizetype start = std::max(pos, 1);
  while (start <= len && isspace(s[start - 1].unicode())) ++start;
  // Only a sign and digits can make the number, so the scan stops at the first other character;
  // a word that merely starts with a long run of digits costs this once, and the lexer then
  // reads that run as one number.
  qsizetype q = start;
  if (q <= len && (s[q - 1] == u'-' || s[q - 1] == u'+')) ++q;
  while (q <= len && isdigit(s[q - 1].unicode())) ++q;
  auto endOfWord = [&](qsizetype at) { return at > len || isspace(s[at - 1].unicode()); };
  // The number must end the word, or be followed only by a closing brace. So "9}" counts, while
  // "9x" and "9}}" do not.
  if (!endOfWord(q) && !(s[q - 1] == u'}' && endOfWord(q + 1))) return false;
  return isInt32(QStringView(s + start - 1, q - start));
}

int Lexer::skipBlanks(int pos) const {
  const qsizetype len = m_text.size();
  const QChar *s = m_text.constData();
  while (pos <= len && isspace(s[pos - 1].unicode())) ++pos;
  return pos;
}

void Lexer::next(Token &item) {
  for (;;) {
    const int start = skipBlanks(m_pos);
    // Past the last character the item is End. m_pos stays beyond the text, so every later call
    // also gives End.
    if (start > m_text.size()) {
      m_pos = start;
      item.kind = TokenKind::End;
      return;
    }
    bool skipped = false;
    m_pos = readItem(start, item, skipped);
    // Comments and tags set `skipped`, so the loop reads on to the next real item.
    if (skipped) continue;
    // readPunctuation leaves item.reserved as the previous word set it, so a "{" right after the
    // word SEQUENCE still carries Sequence. DefinitionStart is set for that item and cleared after
    // any other.
    setMode(LexerMode::DefinitionStart, item.kind == TokenKind::Character && item.character == u'{' &&
                                            item.reserved == ReservedWord::Sequence);
    return;
  }
}

// Picks the item kind from the first one to three characters. Operators of several characters are
// tried before their one-character prefixes.
int Lexer::readItem(int start, Token &item, bool &skipped) {
  const qsizetype len = m_text.size();
  const QChar *s = m_text.constData();
  // at() gives 0 beyond either end, so the look-ahead near the end of the text needs no bounds
  // checks.
  auto at = [&](qsizetype p) -> char16_t { return p >= 1 && p <= len ? s[p - 1].unicode() : 0; };
  const char16_t c = s[start - 1].unicode();
  const char16_t c1 = at(start + 1);

  if (c == u':' && c1 == u':' && at(start + 2) == u'=') {
    item.kind = TokenKind::Assignment;
    return start + 3;
  }
  // ".." is a range and "..." an ellipsis; a single "." falls to the skip below.
  if (c == u'.' && c1 == u'.') {
    const bool ellipsis = at(start + 2) == u'.';
    item.kind = ellipsis ? TokenKind::Ellipsis : TokenKind::Range;
    return start + (ellipsis ? 3 : 2);
  }
  // Only doubled brackets are version brackets; a single "[" starts a tag.
  if ((c == u'[' && c1 == u'[') || (c == u']' && c1 == u']')) {
    item.kind = c == u'[' ? TokenKind::LeftVersionBrackets : TokenKind::RightVersionBrackets;
    return start + 2;
  }
  if (c == u'.' || c == u':')
    return start + 1;  // no item of its own: the caller sees its previous item again
  // The three skipping helpers fill only item.text and leave item.kind alone, so `skipped` must be
  // set before they are called.
  skipped = c == u'[' || ((c == u'-' && c1 == u'-') || (c == u'/' && c1 == u'*'));
  if (c == u'[') return skipTag(start, item);
  if (c == u'-' && c1 == u'-') return skipLineComment(start, item);
  if (c == u'/' && c1 == u'*') return skipBlockComment(start, item);
  if (c == u'\'') return readQuoted(start, item);
  if (c == u'"') return readString(start, item);
  // A '-' that is not "--" starts a number. readNumber refuses a lone "-", since it has no digits.
  if (c == u'-' || isdigit(c)) return readNumber(start, item);
  if (std::u16string_view(u"!(),;<=>@]^{}|").find(c) != std::u16string_view::npos)
    return readPunctuation(start, item);
  if (isLetter(c) || c == u'_') return readWord(start, item);
  // The message shows the whole character, so a surrogate pair is kept together.
  QString shown{QChar(c)};
  if (QChar::isHighSurrogate(c) && QChar::isLowSurrogate(c1)) shown.append(QChar(c1));
  raiseErrorAt(start, ParseMessage::UnexpectedCharacter, shown);
}

int Lexer::readPunctuation(int start, Token &item) const {
  int p = start;
  const char16_t c = m_text.at(p - 1).unicode();
  // Doubled braces fold into one, except "} }" closing an enumeration ("b(2) } }").
  if (c == u'{' && wordAfterView(p + 1, 1, kPreviewLimit) == u"{") {
    // Jumps to the second "{", so "{ {" gives one "{" item and reading resumes after it.
    p = int(m_text.indexOf(u'{', p)) + 1;
  } else if (c == u'}' && wordAfterView(p + 1, 1, kPreviewLimit) == u"}" && lastCharBefore(p - 1) != u')') {
    p = int(m_text.indexOf(u'}', p)) + 1;
  }
  item.kind = TokenKind::Character;
  item.character = m_text.at(p - 1);
  return p + 1;
}

int Lexer::readString(int start, Token &item) const {
  const qsizetype len = m_text.size();
  const QChar *s = m_text.constData();
  const int begin = start + 1;
  int p = begin;
  while (p <= len && s[p - 1] != u'"') ++p;
  item.kind = TokenKind::CString;
  item.text = QString(s + begin - 1, p - begin);
  // This position is past the closing quote. For an unclosed string it lies beyond the text, which
  // next() treats as End.
  return p + 1;
}

int Lexer::skipLineComment(int start, Token &item) const {
  // A line comment always runs to the end of its line, whatever "--" it holds.
  const qsizetype len = m_text.size();
  const QChar *s = m_text.constData();
  int p = start + 2;
  while (p <= len && !(s[p - 1].unicode() >= 10 && s[p - 1].unicode() <= 13)) ++p;
  item.text = QString(s + start - 1, p - start);
  // The result lies past the comment's line end, or beyond the text when the comment ends it.
  return p + (p <= len ? 1 : 2);
}

int Lexer::skipBlockComment(int start, Token &item) const {
  const qsizetype len = m_text.size();
  const QChar *s = m_text.constData();
  int p = start + 2;
  while (p <= len && !(s[p - 1] == u'*' && p + 1 <= len && s[p] == u'/')) ++p;
  item.text = QString(s + start - 1, std::min<qsizetype>(p, len + 1) - start);
  return p + 2;
}

int Lexer::skipTag(int start, Token &item) const {
  // "[APPLICATION 1] IMPLICIT" vanishes; a tag without IMPLICIT or EXPLICIT after it swallows
  // everything up to the next one of those words.
  const qsizetype len = m_text.size();
  const QChar *s = m_text.constData();
  int p = start + 2;
  while (p <= len && s[p - 1] != u']') ++p;
  // Moves past "]" and the character after it.
  p += 2;
  const QStringView rest(s, len);
  while (p <= len) {
    const char16_t c = s[p - 1].unicode();
    // `p + 7 <= len` makes sure eight characters remain to compare.
    if ((c == u'I' || c == u'E') && p + 7 <= len) {
      const QStringView word = rest.mid(p - 1, 8);
      // The match is by position, not by whole word, so the scan stops at the first IMPLICIT or
      // EXPLICIT it meets.
      if (word == u"IMPLICIT" || word == u"EXPLICIT") break;
    }
    ++p;
  }
  // Steps over IMPLICIT or EXPLICIT itself. When neither comes, the tag swallows the rest of the
  // text.
  p += 8;
  item.text = QString(s + start - 1, std::min<qsizetype>(p, len + 1) - start);
  return p;
}

int Lexer::readQuoted(int start, Token &item) const {
  const qsizetype len = m_text.size();
  const QChar *s = m_text.constData();
  const int begin = start + 1;
  int p = begin;
  while (p <= len && s[p - 1] != u'\'') ++p;
  const QStringView contents(s + begin - 1, std::min<qsizetype>(p, len + 1) - begin);
  ++p;  // errors point at the letter after the closing quote
  // At the end of the text `l` is 0, which falls into the format error.
  const char16_t l = p <= len ? s[p - 1].unicode() : 0;
  const bool hex = l == u'h' || l == u'H';
  // Only the suffixes h/H and b/B are accepted, as in '1F'H and '101'B.
  if (!hex && l != u'b' && l != u'B') raiseErrorAt(p, ParseMessage::UnsupportedHexFormat);
  // An empty ''H or ''B becomes an HString with empty text, not the number 0.
  if (contents.isEmpty()) {
    item.kind = TokenKind::HString;
    item.text.clear();
    return p + 1;
  }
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
    // A digit outside the base fails, for example '2'B or 'G'H.
    if (digit < 0 || digit >= (1 << shift))
      raiseErrorAt(p, ParseMessage::UnsupportedHexValue, contents.toString());
    // The top `shift` bits must be free before each shift, so more than 64 significant bits fail.
    // With NumbersUnused set, the value is kept as quoted text instead.
    if ((v >> (64 - shift)) != 0) {
      if (!inMode(LexerMode::NumbersUnused))
        raiseErrorAt(p, ParseMessage::UnsupportedHexValue, contents.toString());
      tooLong = true;
    }
    v = (v << shift) | std::uint64_t(digit);
  }
  if (tooLong) {
    item.kind = TokenKind::HString;
    item.text = u'\'' + contents.toString() + u'\'' + QChar(l);
  } else {
    item.kind = TokenKind::Number;
    // A value with the top bit set becomes negative in qint64: 'FFFFFFFFFFFFFFFF'H gives -1.
    item.number = qint64(v);
  }
  return p + 1;
}

int Lexer::readNumber(int start, Token &item) const {
  const qsizetype len = m_text.size();
  const QChar *s = m_text.constData();
  int p = start;
  while (p <= len && (s[p - 1] == u'-' || isdigit(s[p - 1].unicode()))) ++p;
  const QStringView t(s + start - 1, p - start);
  item.kind = TokenKind::Number;
  // A run of 19 or more characters, sign and dashes counted, reads as the qint64 maximum with no
  // digit check. This includes a 20-character negative number. Below 19 characters at most 18
  // digits remain, and those cannot overflow qint64.
  if (t.size() >= 19) {
    item.number = std::numeric_limits<qint64>::max();
    return p;
  }
  const bool negative = t.startsWith(u'-');
  const QStringView digits = t.mid(negative ? 1 : 0);
  qint64 v = 0;
  for (QChar d : digits) {
    // The error points just after the run.
    if (!isdigit(d.unicode())) raiseErrorAt(p, ParseMessage::UnsupportedNumber, t.toString());
    v = v * 10 + (d.unicode() - u'0');
  }
  if (digits.isEmpty()) raiseErrorAt(p, ParseMessage::UnsupportedNumber, t.toString());
  item.number = negative ? -v : v;
  return p;
}

int Lexer::readWord(int start, Token &item) {
  const qsizetype len = m_text.size();
  const QChar *s = m_text.constData();
  int p = start;
  while (p <= len && isWordChar(s[p - 1].unicode())) ++p;
  const QStringView w(s + start - 1, p - start);
  item.text = w.toString();
  item.reserved = reservedWord(w);
  // N is only ever compared with short words, so the look-ahead stops after kPreviewLimit
  // characters; otherwise a long run of glued items would be scanned again for every word in it.
  QStringView next = wordAfterView(p, 1, kPreviewLimit);
  const bool longNext = next.size() > kPreviewLimit;

  if (item.reserved != ReservedWord::None) {
    item.kind = TokenKind::ReservedWord;
    // A base module may define a type named like one of the INTEGER words:
    // "Counter32 ::= [APPLICATION 1] IMPLICIT INTEGER (0..4294967295)".
    if (item.reserved == ReservedWord::Integer && next == u"::=") {
      const QStringView after = wordAfterView(p, 2, kPreviewLimit);
      // "X ::= BEGIN" starts a module and "X ::= {" a value. With any other right side, the
      // INTEGER word names a type being defined.
      if (after != u"BEGIN" && after != u"{") item.kind = TokenKind::Type;
    }
    return p;
  }

  // A word glued to a closing brace, such as "::=}", is compared without the brace. A cut word
  // keeps its last character.
  if (next.endsWith(u'}') && !longNext) next.chop(1);
  const bool definitionStart = inMode(LexerMode::DefinitionStart);
  const char16_t first = w.front().unicode();
  if (islower(first)) {
    // A small-letter word is a type when a definition starts here and "::=" follows, or when
    // DEFINITIONS follows in any case. Its first letter is raised in the token and in m_text
    // alike, so later look-backs see "MyModule" for "myModule".
    if ((definitionStart && next == u"::=") || equalsUpper(next, u"DEFINITIONS")) {
      item.kind = TokenKind::Type;
      item.text[0] = QChar(toupper(first));
      m_text[start - 1] = item.text[0];
    } else {
      item.kind = TokenKind::Identifier;
    }
    return p;
  }
  static constexpr std::u16string_view kValueMacros[] = {u"OBJECT", u"OBJECT-TYPE", u"MODULE-IDENTITY",
                                                         u"TRAP-TYPE", u"NOTIFICATION-TYPE"};
  bool valueFollows = false;
  // At a definition start, a capitalized word becomes a value name inside a SEQUENCE or before one
  // of the value macros. "IfEntry OBJECT-TYPE" gives "ifEntry".
  if (definitionStart) {
    valueFollows = inMode(LexerMode::InSequence);
    for (auto macro : kValueMacros) valueFollows = valueFollows || view(next) == macro;
  }
  if (inMode(LexerMode::InIndex) || valueFollows) {
    item.kind = TokenKind::Identifier;
    item.text[0] = QChar(tolower(first));
    m_text[start - 1] = item.text[0];
  } else if (!definitionStart && (longNext ? isInt32At(p) : isInt32(next))) {
    item.kind = TokenKind::Identifier;  // the parent name in "{ Enterprises 9 }"
  } else {
    // Every other capitalized word names a type.
    item.kind = TokenKind::Type;
  }
  return p;
}

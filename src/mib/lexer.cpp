// The lexer of tmibfile: cuts fsource into items at fpos, one item per call.

#include <cstdint>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "mibfile.h"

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
inline bool isletter(char16_t c) {
  return isupper(c) || islower(c);
}
inline bool iswordchar(char16_t c) {
  return isletter(c) || isdigit(c) || c == u'-' || c == u'_';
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

bool equalsupper(QStringView s, std::u16string_view upper) {
  if (size_t(s.size()) != upper.size()) return false;
  for (size_t i = 0; i < upper.size(); ++i)
    if (toupper(s[qsizetype(i)].unicode()) != upper[i]) return false;
  return true;
}

// An optional sign and decimal digits, within the signed 32-bit range.
bool isint32(QStringView s) {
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
  std::unordered_map<std::u16string_view, TReservedKind> exact;
  std::unordered_map<std::u16string_view, TReservedKind> caseless;  // keys in capitals
  ReservedTables() {
    static constexpr struct {
      std::u16string_view word;
      TReservedKind kind;
    } kExact[] = {
        {u"ABSENT", rkABSENT},
        {u"ABSTRACT-SYNTAX", rkABSTRACTSYNTAX},
        {u"ALL", rkALL},
        {u"APPLICATION", rkAPPLICATION},
        {u"AUTOMATIC", rkAUTOMATIC},
        {u"BEGIN", rkBEGIN},
        {u"BIT", rkBIT},
        {u"BMPString", rkBMPString},
        {u"BOOLEAN", rkBOOLEAN},
        {u"BY", rkBY},
        {u"CHARACTER", rkCHARACTER},
        {u"CHOICE", rkCHOICE},
        {u"CLASS", rkCLASS},
        {u"COMPONENT", rkCOMPONENT},
        {u"COMPONENTS", rkCOMPONENTS},
        {u"CONSTRAINED", rkCONSTRAINED},
        {u"CONTAINING", rkCONTAINING},
        {u"DEFAULT", rkDEFAULT},
        {u"DEFINITIONS", rkDEFINITIONS},
        {u"EMBEDDED", rkEMBEDDED},
        {u"ENCODED", rkENCODED},
        {u"END", rkEND},
        {u"ENUMERATED", rkENUMERATED},
        {u"EXCEPT", rkEXCEPT},
        {u"EXPLICIT", rkEXPLICIT},
        {u"EXPORTS", rkEXPORTS},
        {u"EXTENSIBILITY", rkEXTENSIBILITY},
        {u"EXTERNAL", rkEXTERNAL},
        {u"FALSE", rkFALSE},
        {u"FROM", rkFROM},
        {u"GeneralizedTime", rkGeneralizedTime},
        {u"GeneralString", rkGeneralString},
        {u"GraphicString", rkGraphicString},
        {u"IA5String", rkIA5String},
        {u"IDENTIFIER", rkIDENTIFIER},
        {u"IMPLICIT", rkIMPLICIT},
        {u"IMPLIED", rkIMPLIED},
        {u"IMPORTS", rkIMPORTS},
        {u"INCLUDES", rkINCLUDES},
        {u"INSTANCE", rkINSTANCE},
        {u"INTERSECTION", rkINTERSECTION},
        {u"ISO646String", rkISO646String},
        {u"MAX", rkMAX},
        {u"MIN", rkMIN},
        {u"MINUS-INFINITY", rkMINUSINFINITY},
        {u"NULL", rkNULL},
        {u"NumericString", rkNumericString},
        {u"OBJECT", rkOBJECT},
        {u"ObjectDescriptor", rkObjectDescriptor},
        {u"OCTET", rkOCTET},
        {u"OF", rkOF},
        {u"OPTIONAL", rkOPTIONAL},
        {u"PATTERN", rkPATTERN},
        {u"PDV", rkPDV},
        {u"PLUS-INFINITY", rkPLUSINFINITY},
        {u"PRESENT", rkPRESENT},
        {u"PrintableString", rkPrintableString},
        {u"PRIVATE", rkPRIVATE},
        {u"REAL", rkREAL},
        {u"RELATIVE-OID", rkRELATIVEOID},
        {u"SEQUENCE", rkSEQUENCE},
        {u"SET", rkSET},
        {u"SIZE", rkSIZE},
        {u"STRING", rkSTRING},
        {u"T61String", rkT61String},
        {u"TAGS", rkTAGS},
        {u"TeletexString", rkTeletexString},
        {u"TRUE", rkTRUE},
        {u"TYPE-IDENTIFIER", rkTYPEIDENTIFIER},
        {u"UNION", rkUNION},
        {u"UNIQUE", rkUNIQUE},
        {u"UNIVERSAL", rkUNIVERSAL},
        {u"UniversalString", rkUniversalString},
        {u"UTCTime", rkUTCTime},
        {u"UTF8String", rkUTF8String},
        {u"VideotexString", rkVideotexString},
        {u"VisibleString", rkVisibleString},
        {u"WITH", rkWITH},
        {u"MACRO", rkMacro},
    };
    static constexpr std::u16string_view kCaseless[] = {
        u"COUNTER", u"COUNTER32", u"COUNTER64", u"GAUGE",      u"GAUGE32",
        u"INTEGER", u"INTEGER32", u"TIMETICKS", u"UNSIGNED32",
    };
    static_assert(std::size(kExact) + std::size(kCaseless) == 88);
    for (const auto &row : kExact) exact.emplace(row.word, row.kind);
    for (auto word : kCaseless) caseless.emplace(word, rkINTEGER);
  }
};

const ReservedTables &reservedtables() {
  static const ReservedTables tables;
  return tables;
}

}  // namespace

TReservedKind tmibfile::reservedkind(QStringView word) {
  // Most words of a module are value names with a small first letter; only the INTEGER words
  // (Counter, Gauge, Integer32, TimeTicks, Unsigned32 in any case) can be reserved then.
  constexpr qsizetype kLongest = 16;  // "ObjectDescriptor"
  if (word.isEmpty() || word.size() > kLongest) return rkNone;
  const char16_t first = word.front().unicode();
  if (islower(first) && first != u'c' && first != u'g' && first != u'i' && first != u't' && first != u'u')
    return rkNone;
  const ReservedTables &tables = reservedtables();
  if (const auto it = tables.exact.find(view(word)); it != tables.exact.end()) return it->second;
  constexpr qsizetype kLongestCaseless = 10;
  if (word.size() > kLongestCaseless) return rkNone;
  char16_t upper[kLongestCaseless];
  for (qsizetype i = 0; i < word.size(); ++i) upper[i] = toupper(word[i].unicode());
  const auto it = tables.caseless.find(std::u16string_view(upper, size_t(word.size())));
  return it == tables.caseless.end() ? rkNone : it->second;
}

QStringView tmibfile::previewview(int pos, int nth, qsizetype limit) const {
  const qsizetype len = fsource.size();
  const QChar *s = fsource.constData();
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

QStringView tmibfile::reviewview(int pos, int nth) const {
  const QChar *s = fsource.constData();
  qsizetype p = std::min<qsizetype>(pos, fsource.size());
  QStringView result;
  for (int i = 0; i < nth; ++i) {
    while (p > 0 && isspace(s[p - 1].unicode())) --p;
    const qsizetype end = p;
    while (p > 0 && !isspace(s[p - 1].unicode())) --p;
    result = QStringView(s + p, end - p);
  }
  return result;
}

QString tmibfile::previewtoken(int pos, int nth) const {
  return previewview(pos, nth, fsource.size()).toString();
}

QString tmibfile::reviewtoken(int pos, int nth) const {
  return reviewview(pos, nth).toString();
}

char16_t tmibfile::lastcharbefore(int pos) const {
  const QChar *s = fsource.constData();
  qsizetype p = std::min<qsizetype>(pos, fsource.size());
  while (p > 0 && isspace(s[p - 1].unicode())) --p;
  return p > 0 ? s[p - 1].unicode() : 0;
}

bool tmibfile::isint32at(int pos) const {
  const qsizetype len = fsource.size();
  const QChar *s = fsource.constData();
  qsizetype start = std::max(pos, 1);
  while (start <= len && isspace(s[start - 1].unicode())) ++start;
  // Only a sign and digits can make the number, so the scan stops at the first other character;
  // a word that merely starts with a long run of digits costs this once, and the lexer then
  // reads that run as one number.
  qsizetype q = start;
  if (q <= len && (s[q - 1] == u'-' || s[q - 1] == u'+')) ++q;
  while (q <= len && isdigit(s[q - 1].unicode())) ++q;
  auto endofword = [&](qsizetype at) { return at > len || isspace(s[at - 1].unicode()); };
  if (!endofword(q) && !(s[q - 1] == u'}' && endofword(q + 1))) return false;
  return isint32(QStringView(s + start - 1, q - start));
}

void tmibfile::nextitem(tmibitem &item) {
  const qsizetype len = fsource.size();
  if (fpos < 1) fpos = 1;
  for (;;) {
    const QChar *s = fsource.constData();
    auto at = [&](qsizetype p) -> char16_t { return p >= 1 && p <= len ? s[p - 1].unicode() : 0; };

    while (fpos <= len && isspace(s[fpos - 1].unicode())) ++fpos;
    if (fpos > len) {
      item.kind = liEnd;
      return;
    }
    const char16_t c = s[fpos - 1].unicode();
    const char16_t c1 = at(fpos + 1);

    if (c == u':' && c1 == u':' && at(fpos + 2) == u'=') {
      item.kind = liAssignment;
      fpos += 3;
    } else if (c == u'.' && c1 == u'.') {
      if (at(fpos + 2) == u'.') {
        item.kind = liEllipsis;
        fpos += 3;
      } else {
        item.kind = liRange;
        fpos += 2;
      }
    } else if (c == u'[' && c1 == u'[') {
      item.kind = liLeftVersionBrackets;
      fpos += 2;
    } else if (c == u']' && c1 == u']') {
      item.kind = liRightVersionBrackets;
      fpos += 2;
    } else if (c == u'.' || c == u':') {
      ++fpos;  // no item of its own: the caller sees its previous item again
    } else if (c == u'[') {
      skiptag(item);
      continue;
    } else if (c == u'\'') {
      readquoted(item);
    } else if (c == u'"') {
      const int start = ++fpos;
      while (fpos <= len && s[fpos - 1] != u'"') ++fpos;
      item.kind = liCString;
      item.text = QString(s + start - 1, fpos - start);
      ++fpos;
    } else if (c == u'-' && c1 == u'-') {
      // A line comment always runs to the end of its line, whatever "--" it holds.
      const int start = fpos;
      fpos += 2;
      while (fpos <= len && !(s[fpos - 1].unicode() >= 10 && s[fpos - 1].unicode() <= 13)) ++fpos;
      item.text = QString(s + start - 1, fpos - start);
      fpos += fpos <= len ? 1 : 2;
      continue;
    } else if (c == u'/' && c1 == u'*') {
      const int start = fpos;
      fpos += 2;
      while (fpos <= len && !(s[fpos - 1] == u'*' && at(fpos + 1) == u'/')) ++fpos;
      item.text = QString(s + start - 1, std::min<qsizetype>(fpos, len + 1) - start);
      fpos += 2;
      continue;
    } else if (c == u'-' || isdigit(c)) {
      readnumber(item);
    } else if (std::u16string_view(u"!(),;<=>@]^{}|").find(c) != std::u16string_view::npos) {
      // Doubled braces fold into one, except "} }" closing an enumeration ("b(2) } }").
      if (c == u'{' && previewview(fpos + 1, 1, kPreviewLimit) == u"{") {
        fpos = int(fsource.indexOf(u'{', fpos)) + 1;
      } else if (c == u'}' && previewview(fpos + 1, 1, kPreviewLimit) == u"}" &&
                 lastcharbefore(fpos - 1) != u')') {
        fpos = int(fsource.indexOf(u'}', fpos)) + 1;
      }
      item.kind = liCharakter;
      item.charakter = s[fpos - 1];
      ++fpos;
    } else if (isletter(c) || c == u'_') {
      readword(item);
    } else {
      QString shown{QChar(c)};
      if (QChar::isHighSurrogate(c) && QChar::isLowSurrogate(c1)) shown.append(QChar(c1));
      niceposerror(tparseerror::UnexpectedCharacter, shown);
    }
    newdefblock = item.kind == liCharakter && item.charakter == u'{' && item.reserved == rkSEQUENCE;
    return;
  }
}

void tmibfile::skiptag(tmibitem &item) {
  // "[APPLICATION 1] IMPLICIT" vanishes; a tag without IMPLICIT or EXPLICIT after it swallows
  // everything up to the next one of those words.
  const qsizetype len = fsource.size();
  const QChar *s = fsource.constData();
  const int start = fpos;
  fpos += 2;
  while (fpos <= len && s[fpos - 1] != u']') ++fpos;
  fpos += 2;
  const QStringView rest(s, len);
  while (fpos <= len) {
    const char16_t c = s[fpos - 1].unicode();
    if ((c == u'I' || c == u'E') && fpos + 7 <= len) {
      const QStringView word = rest.mid(fpos - 1, 8);
      if (word == u"IMPLICIT" || word == u"EXPLICIT") break;
    }
    ++fpos;
  }
  fpos += 8;
  item.text = QString(s + start - 1, std::min<qsizetype>(fpos, len + 1) - start);
}

void tmibfile::readquoted(tmibitem &item) {
  const qsizetype len = fsource.size();
  const QChar *s = fsource.constData();
  const int start = ++fpos;
  while (fpos <= len && s[fpos - 1] != u'\'') ++fpos;
  const QStringView contents(s + start - 1, std::min<qsizetype>(fpos, len + 1) - start);
  ++fpos;
  const char16_t l = fpos <= len ? s[fpos - 1].unicode() : 0;
  const bool hex = l == u'h' || l == u'H';
  if (!hex && l != u'b' && l != u'B') niceposerror(tparseerror::UnsupportedHexFormat);
  if (contents.isEmpty()) {
    item.kind = liHString;
    item.text.clear();
  } else {
    const unsigned shift = hex ? 4 : 1;
    std::uint64_t v = 0;
    for (QChar ch : contents) {
      const char16_t d = ch.unicode();
      int digit = -1;
      if (isdigit(d))
        digit = d - u'0';
      else if (hex && d >= u'a' && d <= u'f')
        digit = d - u'a' + 10;
      else if (hex && d >= u'A' && d <= u'F')
        digit = d - u'A' + 10;
      if (digit < 0 || digit >= (1 << shift) || (v >> (64 - shift)) != 0)
        niceposerror(tparseerror::UnsupportedHexValue, contents.toString());
      v = (v << shift) | std::uint64_t(digit);
    }
    item.kind = liNumber;
    item.number = qint64(v);
  }
  ++fpos;
}

void tmibfile::readnumber(tmibitem &item) {
  const qsizetype len = fsource.size();
  const QChar *s = fsource.constData();
  const int start = fpos;
  while (fpos <= len && (s[fpos - 1] == u'-' || isdigit(s[fpos - 1].unicode()))) ++fpos;
  const QStringView t(s + start - 1, fpos - start);
  item.kind = liNumber;
  if (t.size() >= 19) {
    item.number = std::numeric_limits<qint64>::max();
    return;
  }
  const bool negative = t.startsWith(u'-');
  const QStringView digits = t.mid(negative ? 1 : 0);
  qint64 v = 0;
  for (QChar d : digits) {
    if (!isdigit(d.unicode())) niceposerror(tparseerror::UnsupportedNumber, t.toString());
    v = v * 10 + (d.unicode() - u'0');
  }
  if (digits.isEmpty()) niceposerror(tparseerror::UnsupportedNumber, t.toString());
  item.number = negative ? -v : v;
}

void tmibfile::readword(tmibitem &item) {
  const qsizetype len = fsource.size();
  const QChar *s = fsource.constData();
  const int start = fpos;
  while (fpos <= len && iswordchar(s[fpos - 1].unicode())) ++fpos;
  const QStringView w(s + start - 1, fpos - start);
  item.text = w.toString();
  item.reserved = reservedkind(w);
  // N is only ever compared with short words, so the look-ahead stops after kPreviewLimit
  // characters; otherwise a long run of glued items would be scanned again for every word in it.
  QStringView next = previewview(fpos, 1, kPreviewLimit);
  const bool longnext = next.size() > kPreviewLimit;

  if (item.reserved != rkNone) {
    item.kind = liReservedWord;
    // A base module may define a type named like one of the INTEGER words:
    // "Counter32 ::= [APPLICATION 1] IMPLICIT INTEGER (0..4294967295)".
    if (item.reserved == rkINTEGER && next == u"::=") {
      const QStringView after = previewview(fpos, 2, kPreviewLimit);
      if (after != u"BEGIN" && after != u"{") item.kind = liType;
    }
    return;
  }

  if (next.endsWith(u'}') && !longnext) next.chop(1);
  const char16_t first = w.front().unicode();
  if (islower(first)) {
    if ((newdefblock && next == u"::=") || equalsupper(next, u"DEFINITIONS")) {
      item.kind = liType;
      item.text[0] = QChar(toupper(first));
      fsource[start - 1] = item.text[0];
    } else {
      item.kind = liIdentifier;
    }
    return;
  }
  static constexpr std::u16string_view kValueMacros[] = {u"OBJECT", u"OBJECT-TYPE", u"MODULE-IDENTITY",
                                                         u"TRAP-TYPE", u"NOTIFICATION-TYPE"};
  bool valuefollows = false;
  if (newdefblock) {
    valuefollows = insequence;
    for (auto macro : kValueMacros) valuefollows = valuefollows || view(next) == macro;
  }
  if (isindex || valuefollows) {
    item.kind = liIdentifier;
    item.text[0] = QChar(tolower(first));
    fsource[start - 1] = item.text[0];
  } else if (!newdefblock && (longnext ? isint32at(fpos) : isint32(next))) {
    item.kind = liIdentifier;  // the parent name in "{ Enterprises 9 }"
  } else {
    item.kind = liType;
  }
}

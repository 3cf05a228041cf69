#include "entrytext.h"

#include <QRegularExpression>
#include <QtNumeric>

#include <algorithm>
#include <iterator>
#include <utility>

#include "asciitext.h"

namespace {

bool isSmall(QChar c) {
  return c.unicode() >= u'a' && c.unicode() <= u'z';
}
bool isCapital(QChar c) {
  return c.unicode() >= u'A' && c.unicode() <= u'Z';
}

bool isDelimiter(char16_t c) {
  return c <= 34 || (c >= 40 && c <= 47) || (c >= 58 && c <= 63) || (c >= 91 && c <= 94) ||
         (c >= 123 && c <= 125);
}

struct UnitRow {
  const char16_t *fragment;
  UnitKind type;  // Bytes means "Bytes, or Custom when the suffix is set"
  const char16_t *units;
  bool addSuffix;
  const char16_t *scale;
  bool multiply;
};

constexpr UnitRow kUnitRows[] = {
    {u"MBytes", UnitKind::Bytes, u"bytes", true, u"1048576", true},
    {u"Megabytes", UnitKind::Bytes, u"bytes", true, u"1048576", true},
    {u"KBytes", UnitKind::Bytes, u"bytes", true, u"1024", true},
    {u"Kilobytes", UnitKind::Bytes, u"bytes", true, u"1024", true},
    {u"Bytes", UnitKind::Bytes, u"bytes", true, u"1", false},
    {u"Length", UnitKind::Custom, u"length", true, u"1", false},
    {u"SecPer", UnitKind::Custom, u"seconds", false, u"1", false},
    {u"Percent", UnitKind::Percent, u"%", true, u"1", false},
    {u"KBPerSec", UnitKind::Custom, u"kbytes/sec", false, u"1", false},
};

}  // namespace

ReplacementList ReplacementList::fromText(const QString &text) {
  ReplacementList list;
  const QStringList lines = text.split(QStringLiteral("\r\n"));
  for (const QString &line : lines) {
    const qsizetype eq = line.indexOf(u'=');
    // A line without "=" does nothing; nor does one with an empty key, which would match
    // every double blank.
    if (eq <= 0) continue;
    list.m_pairs.append({line.left(eq), line.mid(eq + 1)});
  }
  return list;
}

QString ReplacementList::valueOf(const QString &key) const {
  for (const auto &pair : m_pairs)
    if (asciitext::equalsNoCase(pair.first, key)) return pair.second;
  return QString();
}

QStringList collectAcronyms(const QString &description) {
  QStringList words;
  auto add = [&](qsizetype begin, qsizetype end) {
    int capitals = 0;
    for (qsizetype i = begin; i < end && capitals < 2; ++i) capitals += isCapital(description[i]);
    if (capitals < 2) return;
    const QString word = description.mid(begin, end - begin);
    auto at = std::lower_bound(words.begin(), words.end(), word, [](const QString &a, const QString &b) {
      return asciitext::compareNoCase(a, b) < 0;
    });
    if (at == words.end() || !asciitext::equalsNoCase(*at, word)) words.insert(at, word);
  };
  qsizetype start = -1;
  for (qsizetype i = 0; i < description.size(); ++i) {
    if (isDelimiter(description[i].unicode())) {
      if (start >= 0) add(start, i);
      start = -1;
    } else if (start < 0) {
      start = i;
    }
  }
  if (start >= 0) add(start, description.size());
  return words;
}

QString readableName(const QString &input, bool splitAcronyms, const QStringList &acronyms,
                     const ReplacementList &replacements) {
  QString text = input;
  text.reserve(2 * input.size() + 2);  // the blanks put in below, without a new block for each
  if (splitAcronyms) {
    // Most words of a description are not in the name: a word whose first character the name
    // lacks is passed over without a search (the blanks put in below add no other character).
    quint64 present[2] = {0, 0};
    bool nonAscii = false;
    for (const QChar c : std::as_const(text)) {
      if (c.unicode() < 128)
        present[c.unicode() >> 6] |= quint64(1) << (c.unicode() & 63);
      else
        nonAscii = true;
    }
    const auto mayHold = [&](const QString &word) {  // `word` is not empty
      const char16_t first = word.front().unicode();
      return first >= 128 ? nonAscii : (present[first >> 6] >> (first & 63)) & 1;
    };
    qsizetype from = 0;  // search position, 0-based; never reset between words
    qsizetype index = 0;
    while (index < acronyms.size()) {
      const QString &word = acronyms[index];
      if (!word.isEmpty() && !mayHold(word)) {
        ++index;
        continue;
      }
      qsizetype length = word.size();
      qsizetype at = text.indexOf(word, from, Qt::CaseSensitive);
      if (at < 0 && word.endsWith(u's')) {
        length = word.size() - 1;
        at = text.indexOf(QStringView(word).left(length), from, Qt::CaseSensitive);
      }
      if (at < 0) {
        ++index;
        continue;
      }
      text.insert(at + length, u' ');
      text.insert(at, u' ');
      from = at + word.size() + 1;
    }
  }
  // Word breaks, from the end so that insertions leave the positions still to visit alone.
  for (qsizetype k = text.size() - 3; k >= 0; --k)
    if (isSmall(text.at(k)) && isCapital(text.at(k + 1)) && isSmall(text.at(k + 2))) text.insert(k + 1, u' ');
  if (text.size() > 4 && text.at(1) == u' ' && isSmall(text.at(0))) text.remove(1, 1);
  for (const auto &pair : replacements.pairs()) {
    const QString padded = u' ' + text;
    const qsizetype at = padded.indexOf(u' ' + pair.first + u' ', 0, Qt::CaseInsensitive);
    if (at >= 0) text.replace(at, pair.first.size(), replacements.valueOf(pair.first));
  }
  return asciitext::toLower(std::move(text));
}

namespace {

bool isDigit(QChar c) {
  return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// Nothing but the place tells that a word starts here: the name's start, or after a character
// that is neither a letter nor a digit (a hyphen of an SMIv1 name).
bool startsWordByPlace(QStringView name, qsizetype i) {
  return i == 0 || !(isSmall(name[i - 1]) || isCapital(name[i - 1]) || isDigit(name[i - 1]));
}

bool startsWordAt(QStringView name, qsizetype i) {
  if (startsWordByPlace(name, i)) return true;
  if (!isCapital(name[i])) return false;
  const QChar before = name[i - 1];
  if (isSmall(before) || isDigit(before)) return true;
  // The last capital of a run of capitals that a small letter follows: HTTPServer, BUMBytes.
  return i + 1 < name.size() && isSmall(name[i + 1]);
}

}  // namespace

UnitInfo unitsForName(const QString &objectName) {
  UnitInfo info;
  // The first row whose fragment starts a word of the name, at the first such place: one pass
  // over the name finds every row's first place.
  constexpr size_t kRows = std::size(kUnitRows);
  qsizetype firstAt[kRows];
  std::fill(std::begin(firstAt), std::end(firstAt), qsizetype(-1));
  const QStringView name(objectName);
  for (qsizetype i = 0; i < name.size(); ++i) {
    if (!startsWordAt(name, i)) continue;
    // Where only the place tells that a word starts, the word is written in small letters as
    // often as not: "mbytesFree".
    const Qt::CaseSensitivity cs = startsWordByPlace(name, i) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (size_t r = 0; r < kRows; ++r)
      if (firstAt[r] < 0 && name.sliced(i).startsWith(QStringView(kUnitRows[r].fragment), cs)) firstAt[r] = i;
  }
  const UnitRow *row = nullptr;
  qsizetype at = -1;
  for (size_t r = 0; r < kRows && !row; ++r)
    if (firstAt[r] >= 0) {
      row = &kUnitRows[r];
      at = firstAt[r];
    }
  info.indicator = objectName;
  if (row) info.indicator.remove(at, QStringView(row->fragment).size());
  const QString suffix = info.indicator.contains(QStringLiteral("PerSec"), Qt::CaseSensitive)
                             ? QStringLiteral("/second")
                             : QString();
  if (!row) {
    info.unitType = UnitKind::Custom;
    info.units = u'#' + suffix;
    return info;
  }
  info.unitType = row->type == UnitKind::Bytes && !suffix.isEmpty() ? UnitKind::Custom : row->type;
  info.units = QString::fromUtf16(row->units) + (row->addSuffix ? suffix : QString());
  info.scale = QString::fromUtf16(row->scale);
  info.scaleMultiply = row->multiply;
  return info;
}

namespace {

// A factor of a UNITS clause as a fraction.
struct UnitFactor {
  quint64 numerator = 1;
  quint64 denominator = 1;
  bool tooLarge = false;  // a part overflowed: no scale says it

  void multiply(quint64 by) { tooLarge |= qMulOverflow(numerator, by, &numerator); }
  void divide(quint64 by) { tooLarge |= qMulOverflow(denominator, by, &denominator); }
};

// Digits as a number; false for more than 9 of them, which no factor of a unit needs.
bool readDigits(QStringView digits, quint64 &number) {
  if (digits.size() > 9) return false;
  number = 0;
  for (const QChar c : digits) number = number * 10 + (c.unicode() - u'0');
  return true;
}

// A leading number ("0.1", ".1", "100", "1/100") followed by a blank, "%" or the end. False
// when there is none or it cannot be a factor; `text` then stays as it was.
bool readNumber(QStringView &text, UnitFactor &factor) {
  static const QRegularExpression number(
      QStringLiteral(R"(^([0-9]*)(?:\.([0-9]+))?(?:\s*/\s*([0-9]+))?(?=\s|%|$))"));
  const QRegularExpressionMatch m = number.match(text);
  if (!m.hasMatch() || (m.capturedView(1).isEmpty() && m.capturedView(2).isEmpty())) return false;
  quint64 whole = 0, fraction = 0, divisor = 1;
  const QStringView fractionDigits = m.capturedView(2);
  if (!readDigits(m.capturedView(1), whole) || !readDigits(fractionDigits, fraction)) return false;
  if (!m.capturedView(3).isEmpty() && (!readDigits(m.capturedView(3), divisor) || divisor == 0)) return false;
  quint64 scale = 1;
  for (qsizetype i = 0; i < fractionDigits.size(); ++i) scale *= 10;
  factor.multiply(whole * scale + fraction);  // at most 9 digits each: no overflow here
  factor.divide(scale);
  factor.divide(divisor);
  text = text.sliced(m.capturedLength()).trimmed();
  return true;
}

// A fraction word: "tenths of a", "hundredths of an", "hundredths-", "tenth ".
void readFractionWord(QStringView &text, UnitFactor &factor) {
  static const QRegularExpression word(
      QStringLiteral(R"(^(tenth|hundredth|thousandth|millionth)s?(?:\s+of\s+(?:an?\s+)?|\s+|-))"),
      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = word.match(text);
  if (!m.hasMatch()) return;
  const QString kind = m.captured(1).toLower();
  factor.divide(kind == u"tenth" ? 10 : kind == u"hundredth" ? 100 : kind == u"thousandth" ? 1000 : 1000000);
  text = text.sliced(m.capturedLength()).trimmed();
}

// A prefix of the unit word: "milliseconds", "micro-seconds", "centivolts". ("deci" is not one:
// it would take "decibels" apart.)
void readPrefix(QStringView &text, UnitFactor &factor) {
  static const QRegularExpression prefix(QStringLiteral(R"(^(milli|micro|nano|centi)-?(?=[a-z]{3}))"),
                                         QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = prefix.match(text);
  if (!m.hasMatch()) return;
  const QString kind = m.captured(1).toLower();
  factor.divide(kind == u"milli" ? 1000 : kind == u"micro" ? 1000000 : kind == u"nano" ? 1000000000 : 100);
  text = text.sliced(m.capturedLength());
}

bool isPercentWord(QStringView text) {
  for (const char16_t *word : {u"%", u"percent", u"percentage", u"percents"})
    if (asciitext::equalsNoCase(text, QStringView(word))) return true;
  return false;
}

// The multiple of a byte that a bytes or octets word stands for; 0 for any other word.
quint64 byteMultiple(QStringView text) {
  if (text == u"KB" || text == u"kB") return 1024;
  if (text == u"MB") return 1048576;
  if (text == u"GB") return 1073741824;
  static const QRegularExpression bytes(
      QStringLiteral(R"(^(k|kilo|m|mega|g|giga)?[-\s]?(?:bytes?|octets?)$)"),
      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = bytes.match(text);
  if (!m.hasMatch()) return 0;
  const QChar prefix = m.capturedView(1).isEmpty() ? QChar() : m.capturedView(1).front().toLower();
  return prefix == u'k' ? 1024 : prefix == u'm' ? 1048576 : prefix == u'g' ? 1073741824 : 1;
}

quint64 greatestCommonDivisor(quint64 a, quint64 b) {
  while (b != 0) a = std::exchange(b, a % b);
  return a;
}

}  // namespace

UnitInfo unitsForClause(const QString &clause) {
  const QStringView whole = QStringView(clause).trimmed();
  UnitInfo info;
  info.unitType = UnitKind::Custom;
  info.units = whole.toString();

  QStringView text = whole;
  UnitFactor factor;
  readNumber(text, factor);
  readFractionWord(text, factor);
  readPrefix(text, factor);
  text = text.trimmed();

  if (isPercentWord(text)) {
    info.unitType = UnitKind::Percent;
    info.units = QStringLiteral("%");
  } else if (const quint64 multiple = byteMultiple(text)) {
    info.unitType = UnitKind::Bytes;
    info.units = QStringLiteral("bytes");
    factor.multiply(multiple);
  } else if (text.size() != whole.size()) {
    // The text after a factor; a factor alone (".001") is a number without a unit.
    info.units = text.isEmpty() ? QStringLiteral("#") : text.toString();
  }

  // The denominator is never 0, so neither is their greatest common divisor.
  const quint64 common = greatestCommonDivisor(factor.numerator, factor.denominator);
  const quint64 numerator = factor.numerator / common, denominator = factor.denominator / common;
  if (factor.tooLarge) {
    info.unitType = UnitKind::Custom;
    info.units = whole.toString();
  } else if (denominator == 1 && numerator != 0) {
    info.scale = QString::number(numerator);
    info.scaleMultiply = numerator != 1;
  } else if (numerator == 1) {
    info.scale = QString::number(denominator);
    info.scaleMultiply = false;
  } else {
    // "0.25 dB" reads, "2.5 dB" (or "0 dB") cannot be said with one scale: the text stays whole.
    info.unitType = UnitKind::Custom;
    info.units = whole.toString();
  }
  return info;
}

QString truncateDescription(const QString &description) {
  if (description.size() <= 4096) return description;
  return description.left(3800) +
         QStringLiteral(
             " ###### This description is too long, entry was truncated. Please refer to the MIB "
             "file for more information!");
}

QStringList splitCommaText(const QString &text) {
  QStringList items;
  const qsizetype n = text.size();
  auto blank = [&](qsizetype i) { return i < n && text[i].unicode() >= 1 && text[i].unicode() <= 32; };
  auto end = [&](qsizetype i) { return i >= n || text[i].unicode() == 0; };
  qsizetype i = 0;
  while (blank(i)) ++i;
  while (!end(i)) {
    QString item;
    if (text[i] == u'"') {
      ++i;
      while (!end(i)) {
        if (text[i] == u'"') {
          if (i + 1 < n && text[i + 1] == u'"') {
            item += u'"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += text[i++];
      }
    } else {
      const qsizetype begin = i;
      while (!end(i) && text[i].unicode() > 32 && text[i] != u',') ++i;
      item = text.mid(begin, i - begin);
    }
    items.append(item);
    while (blank(i)) ++i;
    if (!end(i) && text[i] == u',') {
      if (end(i + 1)) items.append(QString());
      do ++i;
      while (blank(i));
    }
  }
  return items;
}

QString joinCommaText(const QStringList &items) {
  QString out;
  for (qsizetype k = 0; k < items.size(); ++k) {
    const QString &item = items[k];
    if (k) out += u',';
    const bool quote = std::any_of(item.begin(), item.end(),
                                   [](QChar c) { return c.unicode() <= 32 || c == u',' || c == u'"'; });
    if (quote)
      out += u'"' + QString(item).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
    else
      out += item;
  }
  return out;
}

QString withoutIndexMark(const QString &name) {
  static constexpr QStringView kOpen = u": #[";
  for (qsizetype at = name.indexOf(kOpen); at >= 0; at = name.indexOf(kOpen, at + 1)) {
    bool afterDigit = false;
    for (qsizetype i = at + kOpen.size(); i < name.size(); ++i) {
      const char16_t c = name[i].unicode();
      if (c >= u'0' && c <= u'9') {
        afterDigit = true;
      } else if (c == u'.' && afterDigit) {
        afterDigit = false;
      } else {
        if (c == u']' && afterDigit) return QString(name).remove(at, i + 1 - at);
        break;
      }
    }
  }
  return name;
}

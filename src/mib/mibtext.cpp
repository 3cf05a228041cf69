#include "mibtext.h"

#include <QFile>
#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>

namespace mibtext {

namespace {

// Windows-1252 characters for the bytes 0x80..0x9F; the five undefined bytes keep their C1 code.
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString fromCp1252(QByteArrayView bytes) {
  QString out(bytes.size(), Qt::Uninitialized);
  QChar *dst = out.data();
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    *dst++ = QChar(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b));
  }
  return out;
}

QString decodeWith(QStringConverter::Encoding encoding, QByteArrayView bytes, bool *ok) {
  QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
  QString text = decoder.decode(bytes);
  if (ok) *ok = !decoder.hasError();
  return text;
}

// Splits at CR LF, CR or LF and joins with CR LF after every line.
QString normalizeLineBreaks(const QString &raw) {
  QString out;
  out.reserve(raw.size() + raw.size() / 32 + 2);
  const QChar *p = raw.constData();
  const QChar *end = p + raw.size();
  const QChar *lineBegin = p;
  while (p < end) {
    const char16_t c = p->unicode();
    if (c == u'\r' || c == u'\n') {
      out.append(lineBegin, p - lineBegin);
      out.append(u"\r\n");
      if (c == u'\r' && p + 1 < end && p[1].unicode() == u'\n') ++p;
      lineBegin = ++p;
    } else {
      ++p;
    }
  }
  if (lineBegin < end) {
    out.append(lineBegin, end - lineBegin);
    out.append(u"\r\n");
  }
  return out;
}

// Bytes of a 64-bit word that equal the byte in every lane of `pattern`: their top bits set,
// all other bits clear (exact for every byte value, no carries between lanes).
inline quint64 bytesEqual(quint64 word, quint64 pattern) {
  constexpr quint64 kLow7 = 0x7F7F7F7F7F7F7F7Full;
  const quint64 x = word ^ pattern;
  return ~(((x & kLow7) + kLow7) | x | kLow7);
}

constexpr quint64 kEveryByte = 0x0101010101010101ull;
constexpr quint64 kCrs = kEveryByte * '\r';
constexpr quint64 kLfs = kEveryByte * '\n';

// Eight bytes, the first in the lowest bits.
inline quint64 wordAt(const char *p) {
  return qFromLittleEndian<quint64>(p);
}

// How many bytes of a bytesEqual result match (one bit each, summed by a multiply: the baseline
// instruction set has no popcount).
inline qsizetype byteCount(quint64 matches) {
  return qsizetype(((matches >> 7) * kEveryByte) >> 56);
}

// normalizeLineBreaks(QString::fromLatin1(bytes)) when every byte is ASCII (most MIB files), in
// two passes over the bytes and one allocation, eight bytes at a time away from line breaks: a
// MIB file is decoded every time it is parsed. False, with `out` untouched, for other bytes.
bool asciiWithLineBreaks(QByteArrayView bytes, QString &out) {
  const char *const begin = bytes.data();
  const char *const end = begin + bytes.size();
  // Size: a lone CR or LF becomes CR LF (one more character), a CR LF stays as it is.
  quint64 any = 0;
  qsizetype breaks = 0, pairs = 0;
  bool lastWasCr = false;
  const char *p = begin;
  for (; end - p >= 8; p += 8) {
    const quint64 word = wordAt(p);
    any |= word;
    const quint64 crs = bytesEqual(word, kCrs);
    const quint64 lfs = bytesEqual(word, kLfs);
    if ((crs | lfs) == 0) {
      lastWasCr = false;
      continue;
    }
    breaks += byteCount(crs | lfs);
    pairs += byteCount((crs << 8) & lfs) + qsizetype(lastWasCr && (lfs & 0x80));
    lastWasCr = crs >> 63;
  }
  for (; p < end; ++p) {
    const char c = *p;
    any |= quint64(static_cast<unsigned char>(c));
    breaks += c == '\r' || c == '\n';
    pairs += lastWasCr && c == '\n';
    lastWasCr = c == '\r';
  }
  if (any & 0x8080808080808080ull) return false;
  qsizetype size = bytes.size() + breaks - 2 * pairs;
  const bool openLastLine = bytes.size() > 0 && end[-1] != '\r' && end[-1] != '\n';
  if (openLastLine) size += 2;

  out = QString(size, Qt::Uninitialized);
  char16_t *dst = reinterpret_cast<char16_t *>(out.data());
  p = begin;
  while (p < end) {
    if (end - p >= 8) {
      const quint64 word = wordAt(p);
      if ((bytesEqual(word, kCrs) | bytesEqual(word, kLfs)) == 0) {
        for (int k = 0; k < 8; ++k) dst[k] = char16_t(static_cast<unsigned char>(p[k]));
        dst += 8;
        p += 8;
        continue;
      }
    }
    const char c = *p++;
    if (c == '\r' || c == '\n') {
      *dst++ = u'\r';
      *dst++ = u'\n';
      if (c == '\r' && p < end && *p == '\n') ++p;
    } else {
      *dst++ = char16_t(static_cast<unsigned char>(c));
    }
  }
  if (openLastLine) {
    *dst++ = u'\r';
    *dst++ = u'\n';
  }
  return true;
}

}  // namespace

QString decode(const QByteArray &bytes) {
  QByteArrayView view(bytes);
  QString raw;
  if (view.startsWith("\xEF\xBB\xBF")) {
    raw = decodeWith(QStringConverter::Utf8, view.sliced(3), nullptr);
  } else if (view.startsWith("\xFF\xFE")) {
    raw = decodeWith(QStringConverter::Utf16LE, view.sliced(2), nullptr);
  } else if (view.startsWith("\xFE\xFF")) {
    raw = decodeWith(QStringConverter::Utf16BE, view.sliced(2), nullptr);
  } else {
    // Most MIB files are plain ASCII, which reads the same in every one of these encodings.
    QString ascii;
    if (asciiWithLineBreaks(view, ascii)) return ascii;
    bool valid = true;
    raw = decodeWith(QStringConverter::Utf8, view, &valid);
    if (!valid) raw = fromCp1252(view);
  }
  return normalizeLineBreaks(raw);
}

ReadResult<QString> readFile(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return ReadResult<QString>::failure(
        QStringLiteral("Cannot open \"%1\": %2").arg(path, file.errorString()));
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError)
    return ReadResult<QString>::failure(
        QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString()));
  return decode(bytes);
}

Location locate(const QString &text, qsizetype position) {
  Location loc;
  const qsizetype index = std::clamp<qsizetype>(position - 1, 0, text.size());
  qsizetype lineStart = 0;
  int line = 1;
  for (qsizetype i = 0; i < index; ++i) {
    const char16_t c = text.at(i).unicode();
    if (c == u'\n' || (c == u'\r' && !(i + 1 < text.size() && text.at(i + 1).unicode() == u'\n'))) {
      ++line;
      lineStart = i + 1;
    }
  }
  qsizetype lineEnd = lineStart;
  while (lineEnd < text.size() && text.at(lineEnd) != u'\r' && text.at(lineEnd) != u'\n') ++lineEnd;
  loc.line = line;
  loc.column = int(index - lineStart + 1);
  loc.lineStart = int(lineStart);
  loc.lineLength = int(lineEnd - lineStart);
  return loc;
}

}  // namespace mibtext

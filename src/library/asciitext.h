#pragma once

#include <QString>
#include <QStringView>

// Letter case rules of the library and its files: only the ASCII letters A to Z fold, every
// other character compares as it stands.
namespace asciitext {

inline char16_t lower(char16_t c) {
  return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

inline char16_t upper(char16_t c) {
  return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
}

inline QString toUpper(QString s) {
  for (QChar &c : s)
    if (c.unicode() >= u'a' && c.unicode() <= u'z') c = QChar(upper(c.unicode()));
  return s;
}

inline QString toLower(QString s) {
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char16_t c = s.at(i).unicode();
    if (c >= u'A' && c <= u'Z') {
      // Only detach once something changes.
      QChar *d = s.data();
      for (; i < s.size(); ++i) d[i] = QChar(lower(d[i].unicode()));
      break;
    }
  }
  return s;
}

// Compares with ASCII letters folded: < 0, 0 or > 0.
inline int compareNoCase(QStringView a, QStringView b) {
  const qsizetype n = a.size() < b.size() ? a.size() : b.size();
  const char16_t *x = a.utf16(), *y = b.utf16();
  for (qsizetype i = 0; i < n; ++i) {
    if (x[i] == y[i]) continue;  // texts compared here often share long beginnings
    const char16_t p = lower(x[i]), q = lower(y[i]);
    if (p != q) return p < q ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

inline bool equalsNoCase(QStringView a, QStringView b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (lower(a[i].unicode()) != lower(b[i].unicode())) return false;
  return true;
}

inline bool equalsNoCase(QStringView a, QLatin1StringView b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (lower(a[i].unicode()) != lower(char16_t(uchar(b[i].toLatin1())))) return false;
  return true;
}

}  // namespace asciitext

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

#pragma once

#include <QStringView>

#include "asciitext.h"

// The order of file names in a folder as the module search walks it: ASCII letters folded to
// small ones, then by UTF-16 code units, so a folder gives the same order on every platform.
namespace filenameorder {

// Compares the names with ASCII letters folded: < 0, 0 or > 0.
inline int compareFolded(QStringView a, QStringView b) {
  const qsizetype n = a.size() < b.size() ? a.size() : b.size();
  const char16_t *x = a.utf16(), *y = b.utf16();
  for (qsizetype i = 0; i < n; ++i) {
    if (x[i] == y[i]) continue;  // names in one folder share long beginnings
    const char16_t p = asciitext::lower(x[i]), q = asciitext::lower(y[i]);
    if (p != q) return p < q ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The whole order: folded first, then by code units. Distinct names never compare equal.
inline int compare(QStringView a, QStringView b) {
  if (const int folded = compareFolded(a, b)) return folded;
  return a.compare(b, Qt::CaseSensitive);
}

}  // namespace filenameorder

#pragma once

#include <QStringView>

#include "asciitext.h"

// The order of file names in a folder as the module search walks it: ASCII letters folded to
// small ones, then by UTF-16 code units, so a folder gives the same order on every platform.
namespace filenameorder {

// The whole order: folded first, then by code units. Distinct names never compare equal.
inline int compare(QStringView a, QStringView b) {
  if (const int folded = asciitext::compareNoCase(a, b)) return folded;
  return a.compare(b, Qt::CaseSensitive);
}

inline bool less(QStringView a, QStringView b) {
  return compare(a, b) < 0;
}

}  // namespace filenameorder

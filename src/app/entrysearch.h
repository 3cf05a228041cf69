#pragma once

#include <QModelIndex>
#include <QString>

class QAbstractItemModel;
class OidEntry;

// What the search dialog asks for: the texts, the entry fields to look in, and whether letter
// case matters. Without case sensitivity only the letters A to Z fold; every other character,
// accented letters included, must match exactly.
struct SearchOptions {
  QString findText;
  QString replaceText;
  bool inName = true;
  bool inDescription = false;
  bool inIndicator = false;
  bool inUnits = false;
  bool inOid = false;
  bool caseSensitive = false;
};

namespace entrysearch {

// Whether `text` occurs in `field`; an empty text occurs nowhere.
bool contains(const QString &field, const QString &text, bool caseSensitive);
// Replaces every occurrence of `text` in `field`, found left to right without overlapping;
// replaced text is not searched again. An empty text replaces nothing.
QString replaced(const QString &field, const QString &text, const QString &replacement, bool caseSensitive);

// Whether the text occurs in one of the chosen fields of the entry.
bool matches(const OidEntry &entry, const SearchOptions &options);
// Replaces in the chosen fields of the entry.
void replaceIn(OidEntry &entry, const SearchOptions &options);

// The next or previous node in tree order (depth first, parents before children, whether
// expanded or not); an invalid index past either end. From an invalid index: invalid.
QModelIndex step(const QAbstractItemModel &model, const QModelIndex &from, bool forward);

}  // namespace entrysearch

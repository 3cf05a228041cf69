/*
 * Finds and replaces text in the fields that the search options pick, and walks a tree model node
 * by node for the search dialog. contains and replaced fold letter case by lowering both texts
 * through asciitext. matches and replaceIn share one field visitor, so both always look at the
 * same fields.
 */
#include "entrysearch.h"

#include <QAbstractItemModel>

#include "asciitext.h"
#include "oidentry.h"

namespace entrysearch {

namespace {

// Entry is deduced as const for matches and as non-const for replaceIn, so one field list serves
// both reading and writing.
template <typename Entry, typename Visit>
void forEachField(Entry &entry, const SearchOptions &options, Visit visit) {
  if (options.inName) visit(entry.name);
  if (options.inDescription) visit(entry.description);
  if (options.inIndicator) visit(entry.indicator);
  if (options.inUnits) visit(entry.units);
  if (options.inOid) visit(entry.oid);
}

}  // namespace

bool contains(const QString &field, const QString &text, bool caseSensitive) {
  if (text.isEmpty()) return false;
  if (caseSensitive) return field.contains(text, Qt::CaseSensitive);
  return asciitext::toLower(field).contains(asciitext::toLower(text), Qt::CaseSensitive);
}

QString replaced(const QString &field, const QString &text, const QString &replacement, bool caseSensitive) {
  if (text.isEmpty()) return field;
  // Positions are found in the lowered copy, but text is cut from the original field, so the
  // replaced field keeps its own letter case.
  const QString haystack = caseSensitive ? field : asciitext::toLower(field);
  const QString needle = caseSensitive ? text : asciitext::toLower(text);
  QString result;
  qsizetype from = 0;
  for (qsizetype at = haystack.indexOf(needle, 0); at >= 0; at = haystack.indexOf(needle, from)) {
    result += QStringView(field).mid(from, at - from);
    result += replacement;
    from = at + needle.size();
  }
  // With no occurrence, the field is returned as it was rather than rebuilt.
  if (from == 0) return field;
  result += QStringView(field).mid(from);
  return result;
}

bool matches(const OidEntry &entry, const SearchOptions &options) {
  bool found = false;
  forEachField(entry, options, [&](const QString &field) {
    // Once a field matched, || skips the search in the remaining fields.
    found = found || contains(field, options.findText, options.caseSensitive);
  });
  return found;
}

void replaceIn(OidEntry &entry, const SearchOptions &options) {
  forEachField(entry, options, [&](QString &field) {
    field = replaced(field, options.findText, options.replaceText, options.caseSensitive);
  });
}

QModelIndex step(const QAbstractItemModel &model, const QModelIndex &from, bool forward) {
  if (!from.isValid()) return {};
  if (forward) {
    if (model.rowCount(from) > 0) return model.index(0, 0, from);
    // Going forward from a node without children, the nearest node on the way up that has a next
    // sibling gives the step. Reaching the root without one means the end.
    for (QModelIndex node = from; node.isValid(); node = node.parent()) {
      const QModelIndex parent = node.parent();
      if (node.row() + 1 < model.rowCount(parent)) return model.index(node.row() + 1, 0, parent);
    }
    return {};
  }
  // A first child steps back to its parent. A top-level first row gets the invalid root, which is
  // the end.
  if (from.row() == 0) return from.parent();
  // The previous sibling's last descendant.
  QModelIndex node = model.index(from.row() - 1, 0, from.parent());
  for (int rows = model.rowCount(node); rows > 0; rows = model.rowCount(node))
    node = model.index(rows - 1, 0, node);
  return node;
}

}  // namespace entrysearch

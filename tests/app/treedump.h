#pragma once

#include <QModelIndex>
#include <QStringList>

#include "librarytreemodel.h"

// The tree below `parent` as "agent(group(entry entry) ...) ...", for comparing whole trees.
inline QString dumpTree(const LibraryTreeModel &model, const QModelIndex &parent = {}) {
  QStringList parts;
  for (int row = 0; row < model.rowCount(parent); ++row) {
    const QModelIndex index = model.index(row, 0, parent);
    QString text = model.caption(index);
    if (model.rowCount(index) > 0) text += u'(' + dumpTree(model, index) + u')';
    parts << text;
  }
  return parts.join(u' ');
}

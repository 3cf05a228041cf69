#include "treeplace.h"

#include <QHash>

#include <algorithm>

#include "librarytreemodel.h"
#include "librarytreeview.h"

namespace {

const QChar kRepeatSeparator = u'\x1f';
const QChar kLevelSeparator = u'\x1e';

// Calls visit(child, key) for the children of `parent` in order; a child's key is its caption
// and the number of earlier children with that caption. Stops when visit returns true.
template <typename Visit>
void forEachChild(const LibraryTreeModel &model, const QModelIndex &parent, Visit visit) {
  QHash<QString, int> repeats;
  for (int row = 0, rows = model.rowCount(parent); row < rows; ++row) {
    const QModelIndex child = model.index(row, 0, parent);
    const QString caption = model.caption(child);
    int &seen = repeats[caption];
    const QString key = caption + kRepeatSeparator + QString::number(seen++);
    if (visit(child, key)) return;
  }
}

QModelIndex childWithKey(const LibraryTreeModel &model, const QModelIndex &parent, const QString &key) {
  QModelIndex found;
  forEachChild(model, parent, [&](const QModelIndex &child, const QString &childKey) {
    if (childKey != key) return false;
    found = child;
    return true;
  });
  return found;
}

QString keyAmongSiblings(const LibraryTreeModel &model, const QModelIndex &node) {
  const QString caption = model.caption(node);
  int seen = 0;
  for (int row = 0; row < node.row(); ++row) {
    if (model.caption(model.index(row, 0, node.parent())) == caption) ++seen;
  }
  return caption + kRepeatSeparator + QString::number(seen);
}

// The steps from the top down to `node`.
template <typename Path>
Path pathOf(const LibraryTreeModel &model, QModelIndex node) {
  Path path;
  for (; node.isValid(); node = node.parent())
    path.insert(path.begin(), {keyAmongSiblings(model, node), node.row()});
  return path;
}

// The node at the end of `path`; when a step is missing, its nearest neighbour (with `nearest`)
// or nothing.
template <typename Path>
QModelIndex find(const LibraryTreeModel &model, const Path &path, bool nearest) {
  QModelIndex parent;
  for (const auto &step : path) {
    const QModelIndex child = childWithKey(model, parent, step.key);
    if (child.isValid()) {
      parent = child;
      continue;
    }
    if (!nearest) return {};
    const int rows = model.rowCount(parent);
    return rows == 0 ? parent : model.index(std::min(step.row, rows - 1), 0, parent);
  }
  return parent;
}

}  // namespace

TreePlace TreePlace::capture(const LibraryTreeView &tree) {
  TreePlace place;
  const LibraryTreeModel &model = *tree.libraryModel();
  place.m_empty = model.rowCount() == 0;
  forEachChild(model, {}, [&](const QModelIndex &agent, const QString &agentKey) {
    if (tree.isExpanded(agent)) place.m_expanded.insert(agentKey);
    forEachChild(model, agent, [&](const QModelIndex &group, const QString &groupKey) {
      if (tree.isExpanded(group)) place.m_expanded.insert(agentKey + kLevelSeparator + groupKey);
      return false;
    });
    return false;
  });
  const QModelIndex selected = tree.selectedNode();
  place.m_selected = pathOf<Path>(model, selected);
  place.m_selectedEntry = model.entry(selected);
  place.m_top = pathOf<Path>(model, tree.indexAt(QPoint(1, 1)));
  return place;
}

void TreePlace::takeSelectionFrom(const TreePlace &other) {
  if (other.m_selected.empty()) return;
  m_selected = other.m_selected;
  m_selectedEntry = other.m_selectedEntry;
}

void TreePlace::restore(LibraryTreeView &tree, const OidEntry *preferred) const {
  const LibraryTreeModel &model = *tree.libraryModel();
  // Right after a rebuild the view lays its rows out once, whatever is expanded here.
  forEachChild(model, {}, [&](const QModelIndex &agent, const QString &agentKey) {
    if (m_expanded.contains(agentKey)) tree.expand(agent);
    forEachChild(model, agent, [&](const QModelIndex &group, const QString &groupKey) {
      if (m_expanded.contains(agentKey + kLevelSeparator + groupKey)) tree.expand(group);
      return false;
    });
    return false;
  });
  const QModelIndex top = find(model, m_top, false);
  if (top.isValid()) tree.scrollTo(top, QAbstractItemView::PositionAtTop);
  restoreSelection(tree, preferred, true);
}

void TreePlace::restoreSelection(LibraryTreeView &tree, const OidEntry *preferred, bool nearest) const {
  const LibraryTreeModel &model = *tree.libraryModel();
  QModelIndex node = model.indexOfEntry(preferred);
  if (!node.isValid() && m_selectedEntry) {
    // The address alone may be a new entry's that took a freed one's memory.
    const QModelIndex same = model.indexOfEntry(m_selectedEntry);
    const QString &key = m_selected.back().key;
    const QString caption = key.left(key.lastIndexOf(kRepeatSeparator));
    if (same.isValid() && model.caption(same) == caption) node = same;
  }
  if (!node.isValid() && !m_selected.empty()) node = find(model, m_selected, nearest);
  tree.selectQuietly(node);
  if (node.isValid()) tree.scrollTo(node);
}

#pragma once

#include <QSet>
#include <QString>

#include <vector>

class LibraryTreeView;
class OidEntry;

// Where the user is in the library tree: which agent and group nodes are expanded, which node is
// selected and which node is at the top of the view. Taken before the tree is rebuilt and put
// back afterwards, so a command that changes the library leaves the user where they were.
//
// Nodes are known by their captions, counting repeats: the second run of agent "a" is another
// node than the first, as the tree shows it. The selected entry node is known by its entry as
// well, so a renamed entry stays selected. When the selected node is gone, its nearest
// neighbour takes its place: the node now at its row under its parent, or the last one there,
// or the same one level higher up.
class TreePlace final {
public:
  // The place in the tree as it is now. Entries are compared by address only, so the tree may
  // refer to entries already freed.
  static TreePlace capture(const LibraryTreeView &tree);

  // Whether the tree had no nodes.
  bool isEmpty() const { return m_empty; }
  // Takes the other place's selection, when it had one; the expansion stays this place's.
  void takeSelectionFrom(const TreePlace &other);

  // Expands the nodes again, selects the node (or its neighbour) quietly, scrolls the old top
  // node back to the top and the selected node into view. `preferred` is an entry to select
  // instead, when the tree shows it (an entry just stored). The tree's selection handlers must
  // be detached.
  void restore(LibraryTreeView &tree, const OidEntry *preferred = nullptr) const;
  // Selects as restore does and scrolls the selection into view; the expansion is left alone.
  // Without `nearest`, a node that is gone leaves nothing selected (a filter hides it).
  void restoreSelection(LibraryTreeView &tree, const OidEntry *preferred, bool nearest) const;

private:
  // One node on the way down from the top: its key among its siblings and its row then.
  struct Step {
    QString key;
    int row = 0;
  };
  using Path = std::vector<Step>;

  Path m_selected;  // empty: nothing selected
  const OidEntry *m_selectedEntry = nullptr;
  Path m_top;
  QSet<QString> m_expanded;  // keys of whole paths, joined
  bool m_empty = true;
};

#pragma once

#include <QString>

#include <memory>
#include <vector>

#include "entryfilter.h"

class LibraryTreeView;
class OidEntry;
class OidLibrary;
class TreePlace;

// Builds the tree's nodes from the library and puts the user back where they were (TreePlace).
// With a filter text only the matching entries are shown, with their agent and group nodes, all
// expanded; clearing the filter brings back the tree as it was expanded before, with the node
// selected meanwhile. Selection changes made while building are neither asked about nor
// reported: the view's selection handlers are detached meanwhile.
class TreeBuilder final {
public:
  // How a rebuilt tree looks: as before the rebuild (expanded nodes, selected node or its
  // nearest neighbour, scroll position), or as a document just opened (first node expanded and
  // selected). A tree that was empty always starts at the first node.
  enum class Placement { KeepPlace, FirstNode };

  // `tree` and `library` must outlive the builder.
  TreeBuilder(LibraryTreeView &tree, OidLibrary &library);
  ~TreeBuilder();
  Q_DISABLE_COPY_MOVE(TreeBuilder)

  const EntryFilter &filter() const { return m_filter; }

  // Rebuilds after the library changed. `preferred` is selected when the tree shows it;
  // `pinned` (the entry of the editor panel) is shown whether the filter matches it or not.
  void rebuild(Placement placement, const OidEntry *preferred, const OidEntry *pinned);
  // Filters by `text` (an empty one shows every entry again) and rebuilds; the library has not
  // changed. While typing, the tree shows the matches alone; `current` (the entry of the editor
  // panel) is selected again when the filter is cleared.
  void setFilterText(const QString &text, const OidEntry *current);
  // Filters by a condition on entries besides the text (an empty one lets every entry through)
  // and rebuilds, as setFilterText does.
  void setFilterCondition(EntryFilter::Condition condition, const OidEntry *current);
  // How many entries a filter by `text` would show (searched now and kept for setFilterText).
  int countMatches(const QString &text) { return m_filter.countMatches(m_library, text); }
  // Drops the filter without rebuilding (a new document follows).
  void clearFilter();
  // Gets the filter ready for the first key (the filter box has the focus).
  void prepareFilter();

private:
  // Shows what the filter lets through, after its text or condition changed.
  void showFiltered(bool wasActive, const OidEntry *current);
  void fill(const TreePlace &place, Placement placement, const OidEntry *preferred, const OidEntry *pinned);

  LibraryTreeView &m_tree;
  OidLibrary &m_library;
  EntryFilter m_filter;
  std::unique_ptr<TreePlace> m_placeBeforeFilter;
  // The library's positions the tree shows now; not valid once the library changed.
  std::vector<bool> m_shown;
  bool m_shownValid = false;
};

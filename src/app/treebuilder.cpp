/*
 * Turns library and filter changes into tree rebuilds. rebuild, setFilterText and
 * setFilterCondition all end in fill. fill turns off view updates and the selection handlers,
 * shows either the filter's matches or the whole library, puts back expansion and selection, and
 * then turns both on again. m_shown records which library positions the tree shows, so fill can
 * skip rebuilding the nodes when that set has not changed. When a filter becomes active,
 * showFiltered saves the unfiltered place, and it uses that place again once the filter is
 * inactive.
 */
#include "treebuilder.h"

#include <algorithm>
#include <utility>

#include "librarytreeview.h"
#include "oidlibrary.h"
#include "treeplace.h"
#include "vetoselectionmodel.h"

TreeBuilder::TreeBuilder(LibraryTreeView &tree, OidLibrary &library) : m_tree(tree), m_library(library) {}

TreeBuilder::~TreeBuilder() = default;

void TreeBuilder::rebuild(Placement placement, const OidEntry *preferred, const OidEntry *pinned) {
  m_filter.invalidate();
  // The library may have moved its positions, so an equal shown vector must not count as the same
  // nodes; this forces fill to rebuild them.
  m_shownValid = false;
  fill(TreePlace::capture(m_tree), placement, preferred, pinned);
}

void TreeBuilder::setFilterText(const QString &text, const OidEntry *current) {
  // An unchanged text returns early, so it neither rebuilds nor saves a new place.
  if (text == m_filter.text()) return;
  const bool wasActive = m_filter.isActive();
  m_filter.setText(text);
  showFiltered(wasActive, current);
}

void TreeBuilder::setFilterCondition(EntryFilter::Condition condition, const OidEntry *current) {
  const bool wasActive = m_filter.isActive();
  m_filter.setCondition(std::move(condition));
  showFiltered(wasActive, current);
}

void TreeBuilder::showFiltered(bool wasActive, const OidEntry *current) {
  // Only the change from inactive to active saves a place, so while the user keeps typing, the
  // place from before the first key is kept.
  if (!wasActive) m_placeBeforeFilter = std::make_unique<TreePlace>(TreePlace::capture(m_tree));
  if (m_filter.isActive()) {
    fill(TreePlace::capture(m_tree), Placement::KeepPlace, nullptr, nullptr);
    return;
  }
  // The whole tree again, expanded as before the filter, with the node selected meanwhile.
  TreePlace place = m_placeBeforeFilter ? *m_placeBeforeFilter : TreePlace::capture(m_tree);
  // Example: the expansion comes from before the filter, but a node the user selected in the
  // filtered tree stays selected; when nothing was selected there, the saved selection stands.
  place.takeSelectionFrom(TreePlace::capture(m_tree));
  m_placeBeforeFilter.reset();
  fill(place, Placement::KeepPlace, current, current);
}

void TreeBuilder::clearFilter() {
  m_filter.setText(QString());
  m_placeBeforeFilter.reset();
}

void TreeBuilder::prepareFilter() {
  m_filter.prepare(m_library);
}

void TreeBuilder::fill(const TreePlace &place, Placement placement, const OidEntry *preferred,
                       const OidEntry *pinned) {
  VetoSelectionModel *selection = m_tree.vetoSelection();
  // The earlier state is put back at the end, so a fill run while the handlers were already
  // detached leaves them detached.
  const bool attached = selection->handlersAttached();
  m_tree.setUpdatesEnabled(false);
  selection->setHandlersAttached(false);
  const size_t count = size_t(m_library.count());
  if (m_filter.isActive()) {
    m_filter.update(m_library);
    // The pinned entry stays visible even when the filter rejects it.
    std::vector<bool> shown(count);
    for (size_t i = 0; i < count; ++i)
      shown[i] = m_filter.matches(int(i)) || std::as_const(m_library).entry(int(i)) == pinned;
    // Typing on often keeps the same entries: then the nodes stay as they are.
    if (!m_shownValid || shown != m_shown) {
      m_tree.showEntries(m_library, [&](int position) { return bool(shown[size_t(position)]); });
      // A selected node the filter hides leaves nothing selected, rather than a node the user
      // did not choose.
      place.restoreSelection(m_tree, preferred, false);
      m_shown = std::move(shown);
      m_shownValid = true;
    }
    m_tree.expandAll();
    m_tree.setPlaceholderText(QStringLiteral("No entry matches the filter."));
  } else {
    // When the tree already holds every library node, as after an earlier unfiltered fill,
    // collapsing is enough; after rebuild m_shownValid is false, so the nodes are rebuilt.
    const bool allShown = m_shownValid && m_shown.size() == count &&
                          std::find(m_shown.begin(), m_shown.end(), false) == m_shown.end();
    if (allShown) {
      m_tree.collapseAll();  // the nodes are those of the whole library already
    } else {
      m_tree.showEntries(m_library);
      m_shown.assign(count, true);
      m_shownValid = true;
    }
    // A tree that was empty before has no place to put back, so it starts at the first node too.
    if (placement == Placement::FirstNode || place.isEmpty()) {
      m_tree.showFirstNode();
    } else {
      place.restore(m_tree, preferred);
    }
    m_tree.setPlaceholderText(
        QStringLiteral("No entries yet.\n\nImport MIB files from the File menu or drop them here,\n"
                       "or open a library."));
  }
  m_tree.setUpdatesEnabled(true);
  selection->setHandlersAttached(attached);
}

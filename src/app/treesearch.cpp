/*
 * Runs Find and Replace over the tree's entries through one SearchDialog made at construction.
 * find shows the dialog and, when it is accepted, clears the stored position so step starts at the
 * first node. step walks the nodes with entrysearch::step in the chosen direction until one
 * matches. It then expands that node's ancestors and moves the selection through the veto model.
 * The node reached is kept as a persistent index for the next step. replaceAll visits every node
 * forward from the first one and edits each entry in place.
 */
#include "treesearch.h"

#include <QLineEdit>

#include "entrysearch.h"
#include "librarytreemodel.h"
#include "librarytreeview.h"
#include "oidentry.h"
#include "searchdialog.h"
#include "userdialogs.h"
#include "vetoselectionmodel.h"

TreeSearch::TreeSearch(LibraryTreeView &tree, UserDialogs &dialogs, QWidget *owner)
    : m_tree(tree), m_dialogs(dialogs), m_owner(owner), m_dialog(new SearchDialog(owner)) {}

TreeSearch::~TreeSearch() = default;

void TreeSearch::find() {
  m_dialog->prepareFind();
  m_dialogs.runModal(*m_dialog);
  if (m_dialog->result() != QDialog::Accepted) return;
  m_position = QPersistentModelIndex();
  step(true);
}

void TreeSearch::step(bool forward) {
  const LibraryTreeModel &model = *m_tree.libraryModel();
  // Every rebuild resets the model, which leaves the persistent position invalid: the search
  // starts again at the first node and never touches a node that is gone.
  QModelIndex node = m_position.isValid() ? entrysearch::step(model, m_position, forward) : model.index(0, 0);
  while (node.isValid() && !matches(node)) node = entrysearch::step(model, node, forward);
  if (!node.isValid()) {
    m_position = QPersistentModelIndex();
    m_dialogs.message(m_owner, QMessageBox::Information,
                      u'"' + m_dialog->findEdit()->text() + QStringLiteral("\" not found!"), QMessageBox::Ok);
    return;
  }
  m_position = node;
  for (QModelIndex parent = node.parent(); parent.isValid(); parent = parent.parent()) m_tree.expand(parent);
  // The changing handler may refuse the move; the position is stored anyway, but the tree does not
  // scroll.
  if (m_tree.vetoSelection()->moveTo(node)) m_tree.scrollTo(node);
}

bool TreeSearch::matches(const QModelIndex &node) const {
  const OidEntry *entry = m_tree.libraryModel()->entry(node);
  // Agent and group nodes have no entry, so they never match.
  return entry && entrysearch::matches(*entry, m_dialog->options());
}

bool TreeSearch::askReplace() {
  m_dialog->prepareReplace();
  m_dialogs.runModal(*m_dialog);
  return m_dialog->result() == QDialog::Accepted;
}

void TreeSearch::replaceAll() {
  const SearchOptions options = m_dialog->options();
  const LibraryTreeModel &model = *m_tree.libraryModel();
  for (QModelIndex node = model.index(0, 0); node.isValid(); node = entrysearch::step(model, node, true)) {
    if (OidEntry *entry = model.entry(node)) entrysearch::replaceIn(*entry, options);
  }
}

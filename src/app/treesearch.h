#pragma once

#include <QPersistentModelIndex>

class LibraryTreeView;
class QWidget;
class SearchDialog;
class UserDialogs;

// Find and Replace over the entries of the tree. One search dialog serves the whole run; the
// search walks the tree in its order from the node where the last search stopped.
class TreeSearch final {
public:
  TreeSearch(LibraryTreeView &tree, UserDialogs &dialogs, QWidget *owner);
  ~TreeSearch();
  Q_DISABLE_COPY_MOVE(TreeSearch)

  SearchDialog *dialog() const { return m_dialog; }
  // The node at which the last search stopped; invalid for none (also after every rebuild).
  QModelIndex position() const { return m_position; }

  // Asks what to find and selects the first match.
  void find();
  // Selects the next or previous match; says so when there is none and starts over.
  void step(bool forward);
  // Asks what to replace; true when the user confirmed.
  bool askReplace();
  // Replaces in the chosen fields of every entry of the tree.
  void replaceAll();

private:
  bool matches(const QModelIndex &node) const;

  LibraryTreeView &m_tree;
  UserDialogs &m_dialogs;
  QWidget *m_owner;
  SearchDialog *m_dialog;
  QPersistentModelIndex m_position;
};

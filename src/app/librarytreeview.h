#pragma once

#include <QTreeView>

class LibraryTreeModel;
class OidLibrary;
class VetoSelectionModel;

// The tree of library entries: single selection with a veto (see VetoSelectionModel), captions
// drawn as simple HTML, check boxes while partial selection is on. Dragging with the mouse
// button held does not move the selection, so one click asks about unapplied edits once.
class LibraryTreeView final : public QTreeView {
  Q_OBJECT

public:
  explicit LibraryTreeView(QWidget *parent = nullptr);
  Q_DISABLE_COPY_MOVE(LibraryTreeView)

  LibraryTreeModel *libraryModel() const { return m_model; }
  VetoSelectionModel *vetoSelection() const { return m_selection; }

  // The selected node, or an invalid index.
  QModelIndex selectedNode() const;
  // Selects a node without asking or reporting (the handlers are detached by the caller).
  void selectQuietly(const QModelIndex &index);
  // Rebuilds the nodes from the library's entries in library order, collapsed, with the first
  // node expanded, selected quietly and at the top.
  void showLibrary(OidLibrary &library);

protected:
  void mouseMoveEvent(QMouseEvent *event) override;

private:
  LibraryTreeModel *m_model;
  VetoSelectionModel *m_selection;
};

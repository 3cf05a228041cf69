#pragma once

#include <QTreeView>

#include <functional>

class HtmlCaptionDelegate;
class LibraryTreeModel;
class QMenu;
class OidLibrary;
class VetoSelectionModel;

// The tree of library entries: single selection with a veto (see VetoSelectionModel), captions
// drawn as simple HTML, check boxes while partial selection is on, columns for the OID, kind and
// type that the header's menu hides or shows; a cell whose text is cut shows it as a tool tip. Dragging with
// the mouse button held does not move the selection, so one click asks about unapplied edits once. Without
// nodes the view shows a hint in their place.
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
  // Rebuilds the nodes from the library's entries whose positions `shown` accepts (all when it
  // is empty), in library order; nothing is expanded or selected.
  void showEntries(OidLibrary &library, const std::function<bool(int position)> &shown = {});
  // Collapses every node, expands the first one by one level, selects it quietly and scrolls it
  // to the top: how a tree of a document just opened looks.
  void showFirstNode();

  // The header's menu: a check item per column besides the name, which shows or hides it.
  void fillColumnMenu(QMenu &menu);
  // A text marked wherever a caption holds it (the filter's), letter case ignored; empty for none.
  void setHighlightText(const QString &text);
  // The hint shown while there are no nodes (several lines may be split by line breaks).
  void setPlaceholderText(const QString &text);
  const QString &placeholderText() const { return m_placeholder; }

protected:
  void mouseMoveEvent(QMouseEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  LibraryTreeModel *m_model;
  VetoSelectionModel *m_selection;
  QString m_placeholder;
  HtmlCaptionDelegate *m_delegate;
};

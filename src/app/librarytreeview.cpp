/*
 * Sets up the tree view around its own LibraryTreeModel, VetoSelectionModel and
 * HtmlCaptionDelegate, all parented to the view. Rebuilds go through showEntries, which feeds
 * entries to the model between beginRebuild and endRebuild; showLibrary adds the opening look
 * through showFirstNode. Selections made by code go through the veto selection model's moveTo.
 * Painting adds a hint when the model has no top-level rows.
 */
#include "librarytreeview.h"

#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "htmlcaptiondelegate.h"
#include "librarytreemodel.h"
#include "oidentry.h"
#include "oidlibrary.h"
#include "vetoselectionmodel.h"

LibraryTreeView::LibraryTreeView(QWidget *parent)
    : QTreeView(parent),
      m_model(new LibraryTreeModel(this)),
      m_selection(new VetoSelectionModel(m_model, this)),
      m_delegate(new HtmlCaptionDelegate(this)) {
  // The model is set before the selection model, because QTreeView only takes a selection model
  // built on its own model.
  setModel(m_model);
  setSelectionModel(m_selection);
  setItemDelegate(m_delegate);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setUniformRowHeights(true);  // keeps layout linear in the visible rows, not the whole tree
  setExpandsOnDoubleClick(true);
  // Columns the user sizes, and hides or shows again from the header's menu (the name stays).
  QHeaderView *columns = header();
  columns->setStretchLastSection(true);
  columns->setSectionsMovable(false);
  columns->resizeSection(LibraryTreeModel::NameColumn, 260);
  columns->resizeSection(LibraryTreeModel::OidColumn, 200);
  columns->resizeSection(LibraryTreeModel::KindColumn, 60);
  columns->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(columns, &QHeaderView::customContextMenuRequested, this, [this](const QPoint &at) {
    QMenu menu(this);
    fillColumnMenu(menu);
    menu.exec(header()->viewport()->mapToGlobal(at));
  });
}

void LibraryTreeView::fillColumnMenu(QMenu &menu) {
  // Starts after NameColumn, so the caption column never gets an item and cannot be hidden from
  // this menu.
  for (int column = LibraryTreeModel::OidColumn; column < LibraryTreeModel::ColumnCount; ++column) {
    QAction *shown = menu.addAction(m_model->headerData(column, Qt::Horizontal).toString());
    shown->setCheckable(true);
    shown->setChecked(!isColumnHidden(column));
    // The item's state is read from the view when the menu is filled, so each menu shows the
    // columns as they are now.
    connect(shown, &QAction::toggled, this, [this, column](bool on) { setColumnHidden(column, !on); });
  }
}

QModelIndex LibraryTreeView::selectedNode() const {
  return m_selection->selectedNode();
}

void LibraryTreeView::selectQuietly(const QModelIndex &index) {
  m_selection->moveTo(index);
}

void LibraryTreeView::showLibrary(OidLibrary &library) {
  showEntries(library);
  showFirstNode();
}

void LibraryTreeView::showEntries(OidLibrary &library, const std::function<bool(int)> &shown) {
  const int count = library.count();
  // The library's full count is passed as the expected size even when `shown` drops some entries.
  m_model->beginRebuild(count);
  for (int i = 0; i < count; ++i) {
    // An empty `shown` function lets every position through.
    if (shown && !shown(i)) continue;
    OidEntry *entry = library.entry(i);
    m_model->addEntry(entry->name, entry);
  }
  m_model->endRebuild();
}

void LibraryTreeView::showFirstNode() {
  // Collapsing first means only the first top-level node is open afterwards, whatever was expanded
  // before the rebuild.
  collapseAll();
  if (m_model->rowCount() > 0) {
    const QModelIndex first = m_model->index(0, 0);
    expand(first);
    selectQuietly(first);
    scrollTo(first, QAbstractItemView::PositionAtTop);
  }
}

void LibraryTreeView::setHighlightText(const QString &text) {
  // Skipping an unchanged text avoids repainting the whole viewport on every filter call.
  if (text == m_delegate->highlightText()) return;
  m_delegate->setHighlightText(text);
  viewport()->update();
}

void LibraryTreeView::setPlaceholderText(const QString &text) {
  if (text == m_placeholder) return;
  m_placeholder = text;
  viewport()->update();
}

void LibraryTreeView::paintEvent(QPaintEvent *event) {
  QTreeView::paintEvent(event);
  // The hint is painted over the normal tree paint, and only when there are no top-level rows and
  // the hint is not empty.
  if (m_model->rowCount() > 0 || m_placeholder.isEmpty()) return;
  QPainter painter(viewport());
  painter.setPen(palette().color(QPalette::PlaceholderText));
  // A 12-pixel margin on every side keeps the wrapped hint off the viewport's edges.
  const QRect area = viewport()->rect().adjusted(12, 12, -12, -12);
  painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, m_placeholder);
}

void LibraryTreeView::mouseMoveEvent(QMouseEvent *event) {
  // With any button held, the move is accepted and never reaches QTreeView, so dragging cannot
  // move the selection.
  if (event->buttons() != Qt::NoButton) {
    event->accept();
    return;
  }
  QTreeView::mouseMoveEvent(event);
}

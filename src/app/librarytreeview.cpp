#include "librarytreeview.h"

#include <QHeaderView>
#include <QMouseEvent>

#include "htmlcaptiondelegate.h"
#include "librarytreemodel.h"
#include "oidentry.h"
#include "oidlibrary.h"
#include "vetoselectionmodel.h"

LibraryTreeView::LibraryTreeView(QWidget *parent)
    : QTreeView(parent),
      m_model(new LibraryTreeModel(this)),
      m_selection(new VetoSelectionModel(m_model, this)) {
  setModel(m_model);
  setSelectionModel(m_selection);
  setItemDelegate(new HtmlCaptionDelegate(this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHeaderHidden(true);
  setUniformRowHeights(true);  // keeps layout linear in the visible rows, not the whole tree
  setExpandsOnDoubleClick(true);
  header()->setStretchLastSection(true);
}

QModelIndex LibraryTreeView::selectedNode() const {
  return m_selection->selectedNode();
}

void LibraryTreeView::selectQuietly(const QModelIndex &index) {
  m_selection->moveTo(index);
}

void LibraryTreeView::showLibrary(OidLibrary &library) {
  const int count = library.count();
  m_model->beginRebuild(count);
  for (int i = 0; i < count; ++i) {
    OidEntry *entry = library.entry(i);
    m_model->addEntry(entry->name, entry);
  }
  m_model->endRebuild();

  collapseAll();
  if (m_model->rowCount() > 0) {
    const QModelIndex first = m_model->index(0, 0);
    expand(first);
    selectQuietly(first);
    scrollTo(first, QAbstractItemView::PositionAtTop);
  }
}

void LibraryTreeView::mouseMoveEvent(QMouseEvent *event) {
  if (event->buttons() != Qt::NoButton) {
    event->accept();
    return;
  }
  QTreeView::mouseMoveEvent(event);
}

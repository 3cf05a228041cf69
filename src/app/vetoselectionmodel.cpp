/*
 * Routes every selection change through mayMoveTo, which asks the changing handler, and
 * moveUnasked, which applies the change on the base class. moveUnasked sets m_inBase, so the
 * base's own calls to the overridden virtuals pass straight through. The overrides reduce any
 * request to a single target node in column 0. currentChanged is passed on as selectionMoved only
 * while the handlers are attached.
 */
#include "vetoselectionmodel.h"

#include <QScopedValueRollback>
#include <QTimer>

VetoSelectionModel::VetoSelectionModel(QAbstractItemModel *model, QObject *parent)
    : QItemSelectionModel(model, parent) {
  connect(this, &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
    if (m_attached) Q_EMIT selectionMoved(current);
  });
}

bool VetoSelectionModel::mayMoveTo(const QModelIndex &target) {
  // Detached handlers, or a target that is already current, need no question.
  if (!m_attached || target == currentIndex()) return true;
  if (m_refusedInThisGesture) return false;
  if (!m_changing || m_changing(currentIndex(), target)) return true;
  m_refusedInThisGesture = true;
  // The flag clears on the next pass of the event loop, so the repeated calls from one click are
  // refused without asking again.
  QTimer::singleShot(0, this, [this] { m_refusedInThisGesture = false; });
  return false;
}

void VetoSelectionModel::moveUnasked(const QModelIndex &target) {
  // The base class selects through the virtual select(); those calls go straight to it.
  const QScopedValueRollback<bool> inBase(m_inBase, true);
  if (target.isValid()) {
    // ClearAndSelect with Rows leaves exactly one row selected.
    QItemSelectionModel::setCurrentIndex(target, ClearAndSelect | Rows);
  } else {
    QItemSelectionModel::select(QItemSelection(), Clear);
    QItemSelectionModel::setCurrentIndex(QModelIndex(), NoUpdate);
  }
}

namespace {

// A node is its first column: a click on another column of its row selects the same node.
QModelIndex nodeOf(const QModelIndex &index) {
  return index.isValid() && index.column() != 0 ? index.sibling(index.row(), 0) : index;
}

}  // namespace

bool VetoSelectionModel::moveTo(const QModelIndex &node) {
  const QModelIndex index = nodeOf(node);
  if (!mayMoveTo(index)) return false;
  moveUnasked(index);
  return true;
}

void VetoSelectionModel::setCurrentIndex(const QModelIndex &index,
                                         QItemSelectionModel::SelectionFlags command) {
  if (m_inBase) {
    QItemSelectionModel::setCurrentIndex(index, command);
    return;
  }
  const QModelIndex node = nodeOf(index);
  if (!mayMoveTo(node)) return;
  // The selection always follows the current node, whatever the caller asked for.
  (void)command;
  moveUnasked(node);
}

void VetoSelectionModel::select(const QModelIndex &index, QItemSelectionModel::SelectionFlags command) {
  if (m_inBase) {
    QItemSelectionModel::select(index, command);
    return;
  }
  select(QItemSelection(index, index), command);
}

void VetoSelectionModel::select(const QItemSelection &selection,
                                QItemSelectionModel::SelectionFlags command) {
  if (m_inBase) {
    QItemSelectionModel::select(selection, command);
    return;
  }
  QModelIndex target;
  // Example: a Deselect without Clear moves nothing and returns; a Clear with an empty selection
  // targets no node and asks whether to clear.
  if (!selection.isEmpty() && (command & (Select | Toggle))) {
    target = selection.first().topLeft();
  } else if (!(command & Clear)) {
    return;  // nothing that moves the single selection
  }
  if (target.isValid()) target = target.sibling(target.row(), 0);
  if (!mayMoveTo(target)) return;
  moveUnasked(target);
}

void VetoSelectionModel::clearCurrentIndex() {
  if (m_inBase) {
    QItemSelectionModel::clearCurrentIndex();
    return;
  }
  if (!mayMoveTo(QModelIndex())) return;
  moveUnasked(QModelIndex());
}

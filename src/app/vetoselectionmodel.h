#pragma once

#include <QItemSelectionModel>

#include <functional>

// A single-selection model whose selection can be refused before it moves. Qt changes the
// selection without asking; the editor has to ask about unapplied edits first and must be able
// to keep the selection where it is. The selected node is always the current index.
//
// Every attempt to move the selection to another node (or to none) goes through the changing
// callback; when it refuses, the selection stays and every further attempt of the same user
// gesture is refused silently (a click reaches the model more than once), until control returns
// to the event loop. While the callback is detached (during a rebuild) nothing is asked.
class VetoSelectionModel final : public QItemSelectionModel {
  Q_OBJECT

public:
  // Asked before the selection moves from `from` to `to`; returns whether it may move.
  using ChangingHandler = std::function<bool(const QModelIndex &from, const QModelIndex &to)>;

  explicit VetoSelectionModel(QAbstractItemModel *model, QObject *parent = nullptr);
  Q_DISABLE_COPY_MOVE(VetoSelectionModel)

  void setChangingHandler(ChangingHandler handler) { m_changing = std::move(handler); }
  // Detached, selection changes are neither asked about nor reported through selectionMoved.
  void setHandlersAttached(bool attached) { m_attached = attached; }
  bool handlersAttached() const { return m_attached; }

  // The selected node (the current index), or an invalid index.
  QModelIndex selectedNode() const { return currentIndex(); }
  // Moves the selection through the question; returns whether it moved (or was there already).
  bool moveTo(const QModelIndex &index);

  void setCurrentIndex(const QModelIndex &index, QItemSelectionModel::SelectionFlags command) override;
  void select(const QModelIndex &index, QItemSelectionModel::SelectionFlags command) override;
  void select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command) override;
  void clearCurrentIndex() override;

Q_SIGNALS:
  // The selected node changed (reported only while the handlers are attached).
  void selectionMoved(const QModelIndex &current);

private:
  bool mayMoveTo(const QModelIndex &target);
  void moveUnasked(const QModelIndex &target);

  ChangingHandler m_changing;
  bool m_attached = true;
  bool m_refusedInThisGesture = false;
  bool m_inBase = false;
};

#pragma once

#include <QObject>

#include <functional>

class EditorPanel;
class LibraryDocument;
class LibraryTreeModel;
class OidEntry;
class PartialSelectionBox;
class QModelIndex;

// Partial selection: check boxes on the tree's nodes, the counter of ticked entries in the
// PartialSelectionBox, and saving the ticked entries as a library of their own. Whether it is
// on is part of the EditorPanel's state, since the panel is out of use meanwhile. The model, the
// box, the panel and the document must outlive this object.
class PartialSelection final : public QObject {
  Q_OBJECT

public:
  PartialSelection(LibraryTreeModel &model, PartialSelectionBox &box, EditorPanel &panel,
                   LibraryDocument &document, QObject *parent = nullptr);
  Q_DISABLE_COPY_MOVE(PartialSelection)

  // Turns partial selection on: every node gets a check box, none ticked.
  void start();
  // Ticks or unticks every node.
  void setAllChecks(bool checked);
  // Ticks the entries that meet `ticked`; the other ticks stay as they are.
  void tickEntries(const std::function<bool(const OidEntry &)> &ticked);
  // Turns partial selection off: the check boxes go.
  void cancel();
  // Writes the ticked entries to a file the user chooses; partial selection then ends. Stays on
  // when the dialog is cancelled or the file cannot be written.
  void save();

private:
  void checkClicked(const QModelIndex &node, bool checked);
  void showCounter();

  LibraryTreeModel &m_model;
  PartialSelectionBox &m_box;
  EditorPanel &m_panel;
  LibraryDocument &m_document;
};

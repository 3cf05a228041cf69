/*
 * Drives partial selection by passing each user action on to the tree model and then refreshing
 * the box's counter from the model's tick counts. Clicks on check boxes come in through the
 * model's checkBoxClicked signal, which is connected once here for the object's whole life.
 */
#include "partialselection.h"

#include "editorpanel.h"
#include "librarydocument.h"
#include "librarytreemodel.h"
#include "partialselectionbox.h"

PartialSelection::PartialSelection(LibraryTreeModel &model, PartialSelectionBox &box, EditorPanel &panel,
                                   LibraryDocument &document, QObject *parent)
    : QObject(parent), m_model(model), m_box(box), m_panel(panel), m_document(document) {
  connect(&m_model, &LibraryTreeModel::checkBoxClicked, this, &PartialSelection::checkClicked);
}

void PartialSelection::start() {
  m_model.setAllChecks(false);
  m_panel.setPartialActive(true);
  showCounter();
}

void PartialSelection::setAllChecks(bool checked) {
  m_model.setAllChecks(checked);
  showCounter();
}

void PartialSelection::tickEntries(const std::function<bool(const OidEntry &)> &ticked) {
  m_model.tickEntries(ticked);
  showCounter();
}

void PartialSelection::cancel() {
  m_model.removeCheckBoxes();
  m_panel.setPartialActive(false);
}

void PartialSelection::save() {
  // When savePartial returns false the check boxes and ticks stay, so the user can try again
  // without ticking anew.
  if (m_document.savePartial(m_model.checkedEntries())) cancel();
}

void PartialSelection::checkClicked(const QModelIndex &node, bool checked) {
  // The clicked node is ticked already; its descendants follow it.
  m_model.setSubtreeCheck(node, checked);
  showCounter();
}

void PartialSelection::showCounter() {
  // Counts leaves, not groups; for example, 3 ticked leaves of 120 shows "3 / 120".
  m_box.setCounter(m_model.checkedLeafCount(), m_model.leafCount());
}

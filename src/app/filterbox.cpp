/*
 * A line edit for the tree's filter that claims Esc while it holds text, clearing the text, and
 * signals whenever it gains focus.
 */
#include "filterbox.h"

#include <QKeyEvent>

FilterBox::FilterBox(QWidget *parent) : QLineEdit(parent) {
  setObjectName(QStringLiteral("filterBox"));
  setPlaceholderText(QStringLiteral("Filter by name, OID, indicator or description"));
  setClearButtonEnabled(true);
}

bool FilterBox::event(QEvent *event) {
  // Esc belongs to the box while it holds a text, not to the editor panel's Cancel.
  if (event->type() == QEvent::ShortcutOverride && !text().isEmpty() &&
      static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
    // Accepting the override makes Qt deliver Esc to this box as a key press, where keyPressEvent
    // clears the text.
    event->accept();
    return true;
  }
  return QLineEdit::event(event);
}

void FilterBox::focusInEvent(QFocusEvent *event) {
  QLineEdit::focusInEvent(event);
  Q_EMIT focusEntered();
}

void FilterBox::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Escape && !text().isEmpty()) {
    clear();
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

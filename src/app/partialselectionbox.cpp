/*
 * Builds the partial-selection box: "All" and "None" on the left, "Save As..." and "Cancel" on the
 * right, and a two-line counter between them. Equal stretches on both sides keep the counter
 * centred between the button pairs. Each widget gets an object name so it can be found by that
 * name. The buttons are only handed out through accessors, and setCounter is the one place that
 * changes the counter text.
 */
#include "partialselectionbox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The button has no parent yet; the layout makes it a child of the box when it is added.
QPushButton *button(const QString &text, const char *objectName) {
  auto *b = new QPushButton(text);
  b->setObjectName(QString::fromLatin1(objectName));
  return b;
}
}  // namespace

PartialSelectionBox::PartialSelectionBox(QWidget *parent)
    : QGroupBox(QStringLiteral("Selection for Partial Library"), parent),
      m_all(button(QStringLiteral("All"), "PartialAllButton")),
      m_none(button(QStringLiteral("None"), "PartialNoneButton")),
      m_save(button(QStringLiteral("Save As..."), "PartialSaveButton")),
      m_cancel(button(QStringLiteral("Cancel"), "PartialCancelButton")),
      m_counter(new QLabel) {
  setObjectName(QStringLiteral("PartialSelectionBox"));
  m_counter->setObjectName(QStringLiteral("PartialCounterLabel"));
  auto *counter = new QVBoxLayout;
  // No spacing, so the caption and the number read as one block.
  counter->setSpacing(0);
  counter->addWidget(new QLabel(QStringLiteral("# of counters:")), 0, Qt::AlignHCenter);
  counter->addWidget(m_counter, 0, Qt::AlignHCenter);

  auto *layout = new QHBoxLayout(this);
  layout->addWidget(m_all);
  layout->addWidget(m_none);
  layout->addStretch(1);
  layout->addLayout(counter);
  layout->addStretch(1);
  layout->addWidget(m_save);
  layout->addWidget(m_cancel);
}

void PartialSelectionBox::setCounter(int checked, int total) {
  // For example, setCounter(0, 120) shows "0 / 120"; negative or out-of-order numbers are shown as
  // given.
  m_counter->setText(QString::number(checked) + QStringLiteral(" / ") + QString::number(total));
}

QString PartialSelectionBox::counterText() const {
  return m_counter->text();
}

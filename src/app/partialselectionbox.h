#pragma once

#include <QGroupBox>

class QLabel;
class QPushButton;

// The box under the tree while partial selection is on: "All", "None", the counter of ticked
// entries, "Save As..." and "Cancel". The buttons only signal; PartialSelection does the work.
class PartialSelectionBox final : public QGroupBox {
  Q_OBJECT

public:
  explicit PartialSelectionBox(QWidget *parent = nullptr);
  Q_DISABLE_COPY_MOVE(PartialSelectionBox)

  // Shows "checked / total", as in 3 / 120.
  void setCounter(int checked, int total);
  QString counterText() const;

  QPushButton *allButton() const { return m_all; }
  QPushButton *noneButton() const { return m_none; }
  QPushButton *saveButton() const { return m_save; }
  QPushButton *cancelButton() const { return m_cancel; }

private:
  QPushButton *m_all;
  QPushButton *m_none;
  QPushButton *m_save;
  QPushButton *m_cancel;
  QLabel *m_counter;
};

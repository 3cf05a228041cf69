#pragma once

#include <QLineEdit>

// The filter box over the tree: a one-line text whose Esc clears it (before any window-wide
// shortcut on Esc sees the key), with a clear button and a hint of what it filters. It says when
// it gets the focus, so the filter can get ready before the first key.
class FilterBox final : public QLineEdit {
  Q_OBJECT

public:
  explicit FilterBox(QWidget *parent = nullptr);
  Q_DISABLE_COPY_MOVE(FilterBox)

Q_SIGNALS:
  void focusEntered();

protected:
  bool event(QEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
};

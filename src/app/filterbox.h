#pragma once

#include <QLineEdit>

// The filter box over the tree: a one-line text whose Esc clears it (before any window-wide
// shortcut on Esc sees the key), with a clear button and a hint of what it filters.
class FilterBox final : public QLineEdit {
  Q_OBJECT

public:
  explicit FilterBox(QWidget *parent = nullptr);
  Q_DISABLE_COPY_MOVE(FilterBox)

protected:
  bool event(QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
};

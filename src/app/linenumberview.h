#pragma once

#include <QPlainTextEdit>

// A read-only text view with line numbers in a gutter on its left (at least four digits wide),
// a fixed-width font, no word wrap and one highlighted active line.
class LineNumberView final : public QPlainTextEdit {
  Q_OBJECT

public:
  explicit LineNumberView(QWidget *parent = nullptr);
  Q_DISABLE_COPY_MOVE(LineNumberView)

  // Makes a 1-based line the active one, puts the caret at its start and scrolls so that
  // firstVisibleLine is the top line shown (as far as the length of the text allows).
  void setActiveLine(int line, int firstVisibleLine);
  int activeLine() const { return m_activeLine; }
  // The 1-based number of the first line shown.
  int firstVisibleLine() const;
  int gutterWidth() const;

protected:
  void resizeEvent(QResizeEvent *event) override;
  void showEvent(QShowEvent *event) override;

private:
  class Gutter;
  friend class Gutter;

  void paintGutter(QPaintEvent *event);
  void updateGutter(const QRect &rect, int dy);
  void highlightActiveLine();
  void scrollToTarget();

  Gutter *m_gutter;
  int m_activeLine = 0;
  int m_targetFirstLine = 1;
};

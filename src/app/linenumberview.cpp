/*
 * Shows read-only text in a QPlainTextEdit with a Gutter child widget painted by the view itself.
 * The view keeps a left viewport margin as wide as gutterWidth and places the gutter over it on
 * each resize. Scroll and update requests are forwarded to the gutter. setActiveLine stores the
 * active line and the wanted top line; scrollToTarget applies that top line again once the view is
 * shown.
 */
#include "linenumberview.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>

class LineNumberView::Gutter final : public QWidget {
public:
  explicit Gutter(LineNumberView *view) : QWidget(view), m_view(view) {}
  QSize sizeHint() const override { return {m_view->gutterWidth(), 0}; }

protected:
  void paintEvent(QPaintEvent *event) override { m_view->paintGutter(event); }

private:
  LineNumberView *m_view;
};

namespace {

// "Courier New" where it is installed, otherwise the system's fixed-width font.
QFont fixedFont() {
  // Font matching substitutes a missing family, so ask which family was found.
  const QString family = QStringLiteral("Courier New");
  QFont font(family);
  font.setStyleHint(QFont::Monospace);
  if (QFontInfo(font).family().compare(family, Qt::CaseInsensitive) == 0) return font;
  return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

}  // namespace

LineNumberView::LineNumberView(QWidget *parent) : QPlainTextEdit(parent), m_gutter(new Gutter(this)) {
  setReadOnly(true);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setFont(fixedFont());
  // The caret stays visible in a read-only view, so the active line shows where it is.
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // The margin is recomputed whenever the line count changes, because a new digit widens the
  // gutter.
  connect(this, &QPlainTextEdit::blockCountChanged, this,
          [this] { setViewportMargins(gutterWidth(), 0, 0, 0); });
  // updateRequest reports both scrolling and repaints of the text area, and updateGutter mirrors
  // either one in the gutter.
  connect(this, &QPlainTextEdit::updateRequest, this, &LineNumberView::updateGutter);
  setViewportMargins(gutterWidth(), 0, 0, 0);
}

int LineNumberView::gutterWidth() const {
  int digits = 1;
  // Counts decimal digits, for example 12345 lines give 5; an empty document still counts as one
  // line.
  for (int n = qMax(1, blockCount()); n >= 10; n /= 10) ++digits;
  // At least four digit widths plus 8 pixels of padding, so a 250-line text gets the same gutter
  // as a 9999-line one.
  return 8 + fontMetrics().horizontalAdvance(u'9') * qMax(4, digits);
}

int LineNumberView::firstVisibleLine() const {
  return firstVisibleBlock().blockNumber() + 1;
}

void LineNumberView::setActiveLine(int line, int firstVisibleLine) {
  const QTextBlock block = document()->findBlockByNumber(qMax(0, line - 1));
  m_activeLine = block.isValid() ? block.blockNumber() + 1 : 0;
  m_targetFirstLine = qMax(1, firstVisibleLine);
  // With no valid block the caret falls back to the start of the text.
  QTextCursor cursor(block.isValid() ? block : document()->firstBlock());
  setTextCursor(cursor);
  highlightActiveLine();
  scrollToTarget();
}

void LineNumberView::scrollToTarget() {
  // Without word wrap the scroll bar counts lines: its value is the first visible line's index.
  verticalScrollBar()->setValue(m_targetFirstLine - 1);
  horizontalScrollBar()->setValue(0);
}

void LineNumberView::highlightActiveLine() {
  QList<QTextEdit::ExtraSelection> selections;
  // An empty list is still passed on, which removes the previous highlight.
  if (m_activeLine > 0) {
    QTextEdit::ExtraSelection selection;
    selection.format.setBackground(QColor(255, 225, 225));
    // FullWidthSelection paints the whole row across the viewport, not just the line's characters.
    selection.format.setProperty(QTextFormat::FullWidthSelection, true);
    selection.cursor = QTextCursor(document()->findBlockByNumber(m_activeLine - 1));
    selections.append(selection);
  }
  setExtraSelections(selections);
}

void LineNumberView::resizeEvent(QResizeEvent *event) {
  QPlainTextEdit::resizeEvent(event);
  const QRect area = contentsRect();
  // The gutter fills the margin left by setViewportMargins, from the top of the contents to their
  // bottom.
  m_gutter->setGeometry(QRect(area.left(), area.top(), gutterWidth(), area.height()));
}

void LineNumberView::showEvent(QShowEvent *event) {
  QPlainTextEdit::showEvent(event);
  // The range of the scroll bar depends on the height the view gets when it is laid out.
  scrollToTarget();
}

void LineNumberView::updateGutter(const QRect &rect, int dy) {
  if (dy != 0) {
    // While scrolling, the gutter's existing pixels are shifted by the same amount instead of
    // being repainted in full.
    m_gutter->scroll(0, dy);
  } else {
    m_gutter->update(0, rect.y(), m_gutter->width(), rect.height());
  }
}

void LineNumberView::paintGutter(QPaintEvent *event) {
  QPainter painter(m_gutter);
  painter.fillRect(event->rect(), palette().color(QPalette::Window));
  painter.setFont(font());
  const int right = m_gutter->width() - 4;
  const int lineHeight = fontMetrics().height();
  QTextBlock block = firstVisibleBlock();
  // The first visible block may be partly scrolled off, so its top in viewport coordinates can be
  // negative.
  int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
  // The loop stops at the first block below the damaged area; blocks that end above it are
  // skipped, not drawn.
  while (block.isValid() && top <= event->rect().bottom()) {
    const int bottom = top + qRound(blockBoundingRect(block).height());
    if (bottom >= event->rect().top()) {
      const int number = block.blockNumber() + 1;
      // The active line's number uses the normal text colour, and every other number uses the
      // dimmer placeholder colour.
      painter.setPen(number == m_activeLine ? palette().color(QPalette::Text)
                                            : palette().color(QPalette::PlaceholderText));
      painter.drawText(0, top, right, lineHeight, Qt::AlignRight | Qt::AlignVCenter, QString::number(number));
    }
    block = block.next();
    top = bottom;
  }
}

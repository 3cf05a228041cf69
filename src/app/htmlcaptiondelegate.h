#pragma once

#include <QStyledItemDelegate>

// Draws item captions as simple HTML (bold, italics, underline, font colour, line breaks), as
// library names may carry such mark-up. Captions without mark-up take the plain, fast path.
// Mark-up never loads resources: images and style sheets named in a caption are ignored. A
// highlight text (the filter's) is marked in plain captions.
class HtmlCaptionDelegate final : public QStyledItemDelegate {
  Q_OBJECT

public:
  explicit HtmlCaptionDelegate(QObject *parent = nullptr);
  Q_DISABLE_COPY_MOVE(HtmlCaptionDelegate)

  // Whether a caption holds mark-up that must go through the HTML renderer.
  static bool hasMarkup(const QString &caption);
  // Plain captions that hold this text (letter case ignored) show it marked; empty for none.
  void setHighlightText(const QString &text) { m_highlight = text; }
  const QString &highlightText() const { return m_highlight; }
  // A plain caption as HTML with every occurrence of `text` marked.
  static QString highlighted(const QString &caption, const QString &text);

  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  // The whole text as a tool tip, only where the cell cuts it.
  bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                 const QModelIndex &index) override;

private:
  QString m_highlight;
};

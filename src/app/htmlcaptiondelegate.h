#pragma once

#include <QStyledItemDelegate>

// Draws item captions as simple HTML (bold, italics, underline, font colour, line breaks), as
// library names may carry such mark-up. Captions without mark-up take the plain, fast path.
// Mark-up never loads resources: images and style sheets named in a caption are ignored.
class HtmlCaptionDelegate final : public QStyledItemDelegate {
  Q_OBJECT

public:
  explicit HtmlCaptionDelegate(QObject *parent = nullptr);
  Q_DISABLE_COPY_MOVE(HtmlCaptionDelegate)

  // Whether a caption holds mark-up that must go through the HTML renderer.
  static bool hasMarkup(const QString &caption);

  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

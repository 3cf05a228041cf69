#include "htmlcaptiondelegate.h"

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <QToolTip>

namespace {

// Captions come from library files: their mark-up may style text but never load anything. An
// <img> naming a file (say /dev/zero, or a huge picture) would otherwise be read on every paint.
class CaptionDocument final : public QTextDocument {
public:
  CaptionDocument() = default;
  Q_DISABLE_COPY_MOVE(CaptionDocument)

protected:
  // A blank picture: an empty answer would make Qt load the file by its name after all.
  QVariant loadResource(int type, const QUrl &) override {
    if (type != QTextDocument::ImageResource) return QString();
    QImage blank(1, 1, QImage::Format_ARGB32);
    blank.fill(Qt::transparent);
    return blank;
  }
};

void prepareDocument(QTextDocument &document, const QStyleOptionViewItem &option, const QString &html) {
  document.setDocumentMargin(0);
  document.setDefaultFont(option.font);
  document.setHtml(html);
}

}  // namespace

HtmlCaptionDelegate::HtmlCaptionDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

bool HtmlCaptionDelegate::hasMarkup(const QString &caption) {
  return caption.contains(u'<') || caption.contains(u'&');
}

QString HtmlCaptionDelegate::highlighted(const QString &caption, const QString &text) {
  QString html;
  qsizetype from = 0;
  for (qsizetype at = caption.indexOf(text, 0, Qt::CaseInsensitive); at >= 0 && !text.isEmpty();
       at = caption.indexOf(text, from, Qt::CaseInsensitive)) {
    html += caption.mid(from, at - from).toHtmlEscaped();
    html += QStringLiteral("<span style=\"background-color:#ffd54f; color:#000000\">") +
            caption.mid(at, text.size()).toHtmlEscaped() + QStringLiteral("</span>");
    from = at + text.size();
  }
  return html + caption.mid(from).toHtmlEscaped();
}

void HtmlCaptionDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const {
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  const bool marked = !m_highlight.isEmpty() && !hasMarkup(opt.text) && index.column() == 0 &&
                      opt.text.contains(m_highlight, Qt::CaseInsensitive);
  if (!hasMarkup(opt.text) && !marked) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  const QString html = marked ? highlighted(opt.text, m_highlight) : opt.text;
  opt.text.clear();
  const QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
  // Background, focus, selection and check box as usual; the caption is drawn as HTML below.
  style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

  CaptionDocument document;
  prepareDocument(document, opt, html);
  const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
  QAbstractTextDocumentLayout::PaintContext context;
  const bool selected = opt.state & QStyle::State_Selected;
  context.palette.setColor(QPalette::Text,
                           opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
  painter->save();
  const qreal top = textRect.top() + (textRect.height() - document.size().height()) / 2.0;
  painter->translate(textRect.left() + 2, top);
  painter->setClipRect(QRectF(0, textRect.top() - top, textRect.width() - 2, textRect.height()));
  document.documentLayout()->draw(painter, context);
  painter->restore();
}

QSize HtmlCaptionDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  const QString caption = index.data(Qt::DisplayRole).toString();
  if (!hasMarkup(caption)) return size;
  CaptionDocument document;
  prepareDocument(document, option, caption);
  size.setWidth(qMax(size.width(), static_cast<int>(document.idealWidth()) + 24));
  return size;
}

bool HtmlCaptionDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                    const QStyleOptionViewItem &option, const QModelIndex &index) {
  if (event->type() != QEvent::ToolTip) return QStyledItemDelegate::helpEvent(event, view, option, index);
  // The text's room in the cell, as the view's style lays it out (indentation, check box, margins).
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  const QStyle *style = view ? view->style() : QApplication::style();
  const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, view);
  // The style keeps a margin on both sides of the text within its rectangle.
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
  const int needed = hasMarkup(opt.text) ? sizeHint(option, index).width() - 24
                                         : opt.fontMetrics.horizontalAdvance(opt.text) + 2 * margin;
  // A tip that only repeats the caption is shown where the cell cuts the caption; one that says
  // more (a device's answer) always.
  const QString tip = index.data(Qt::ToolTipRole).toString();
  const bool saysMore = tip != index.data(Qt::DisplayRole).toString();
  if ((needed <= textRect.width() && !saysMore) || tip.isEmpty()) {
    QToolTip::hideText();
    return true;
  }
  // Rich text of escaped characters: shown as the caption stands, and never loading anything.
  QToolTip::showText(
      event->globalPos(),
      QStringLiteral("<p style=\"white-space:pre\">") + tip.toHtmlEscaped() + QStringLiteral("</p>"), view,
      view ? view->visualRect(index) : QRect());
  return true;
}

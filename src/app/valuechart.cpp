/*
 * Keeps timed readings in a deque and paints them as a line with dots. addPoint appends a point,
 * drops the older ones and schedules a repaint. paintEvent scales the values between the lowest
 * and highest point, and places each time by its age before the newest point.
 */
#include "valuechart.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "valuedisplay.h"

ValueChart::ValueChart(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("valueChart"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void ValueChart::addPoint(const QDateTime &time, double value) {
  m_points.push_back({time, value});
  while (!m_points.empty() && m_points.front().time.secsTo(time) > kSpanSeconds) m_points.pop_front();
  update();
}

void ValueChart::clear() {
  m_points.clear();
  update();
}

void ValueChart::setUnit(const QString &unit) {
  m_unit = unit;
  update();
}

void ValueChart::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), palette().base());
  const QFontMetrics metrics = fontMetrics();
  const int margin = 4;
  // The label column fits a ten-character number, with a margin on each side.
  const int labelWidth = metrics.horizontalAdvance(QStringLiteral("0000000.00")) + 2 * margin;
  // One text line above the plot holds the unit, and one below it holds the time labels.
  const QRectF plot(labelWidth, margin + metrics.height(), width() - labelWidth - margin,
                    height() - 2 * margin - 2 * metrics.height());
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(plot);
  painter.setPen(palette().color(QPalette::Text));
  painter.drawText(QPointF(margin, margin + metrics.ascent()), m_unit);
  if (m_points.empty()) {
    painter.drawText(plot, Qt::AlignCenter, QStringLiteral("no readings yet"));
    return;
  }
  const auto [low, high] = std::minmax_element(
      m_points.begin(), m_points.end(), [](const Point &a, const Point &b) { return a.value < b.value; });
  double bottom = low->value;
  double top = high->value;
  // Example: readings that are all 5 give an axis from 4 to 6, which keeps yOf from dividing by
  // zero.
  if (top == bottom) {
    // A flat line sits in the middle.
    bottom -= 1;
    top += 1;
  }
  const QDateTime newest = m_points.back().time;
  // The first minute fills the width; longer watches shrink up to the whole span.
  const int span =
      int(qBound(qint64(kMinimumSpanSeconds), m_points.front().time.secsTo(newest), qint64(kSpanSeconds)));
  const auto xOf = [&](const QDateTime &time) {
    const double age = double(time.msecsTo(newest)) / 1000.0;
    return plot.right() - plot.width() * age / span;
  };
  const auto yOf = [&](double value) {
    // The value bottom maps to the plot's lower edge and top to its upper edge.
    return plot.bottom() - plot.height() * (value - bottom) / (top - bottom);
  };
  painter.drawText(QRectF(0, plot.top() - metrics.height() / 2.0, labelWidth - margin, metrics.height()),
                   Qt::AlignRight | Qt::AlignVCenter, formatNumber(top));
  painter.drawText(QRectF(0, plot.bottom() - metrics.height() / 2.0, labelWidth - margin, metrics.height()),
                   Qt::AlignRight | Qt::AlignVCenter, formatNumber(bottom));
  painter.drawText(QRectF(plot.left(), plot.bottom() + margin, plot.width(), metrics.height()),
                   Qt::AlignLeft | Qt::AlignTop, QStringLiteral("-%1 s").arg(span));
  painter.drawText(QRectF(plot.left(), plot.bottom() + margin, plot.width(), metrics.height()),
                   Qt::AlignRight | Qt::AlignTop, QStringLiteral("now"));
  QPainterPath line;
  for (size_t i = 0; i < m_points.size(); ++i) {
    const QPointF point(xOf(m_points[i].time), yOf(m_points[i].value));
    if (i == 0) {
      line.moveTo(point);
    } else {
      line.lineTo(point);
    }
  }
  // The clip is set after the labels, which lie outside the plot, and it keeps the thick line and
  // the dots inside the frame.
  painter.setClipRect(plot);
  painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
  painter.drawPath(line);
  for (const Point &p : m_points) painter.drawEllipse(QPointF(xOf(p.time), yOf(p.value)), 2, 2);
}

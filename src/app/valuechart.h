#pragma once

#include <QDateTime>
#include <QWidget>

#include <deque>

// A small line chart of one entry's shown value over the last minutes, painted by hand: a
// counter's rate reads faster from a line than from a column of numbers. The newest point is on
// the right; the vertical axis spans the points shown, with its two ends written on it.
class ValueChart final : public QWidget {
  Q_OBJECT

public:
  struct Point {
    QDateTime time;
    double value = 0;
  };

  // How far back the chart reaches.
  static constexpr int kSpanSeconds = 300;
  // The narrowest span drawn across the chart's width.
  static constexpr int kMinimumSpanSeconds = 60;

  explicit ValueChart(QWidget *parent = nullptr);

  void addPoint(const QDateTime &time, double value);
  void clear();
  // The unit written beside the axis ("bytes/s").
  void setUnit(const QString &unit);
  const std::deque<Point> &points() const { return m_points; }

  QSize sizeHint() const override { return {320, 140}; }
  QSize minimumSizeHint() const override { return {160, 80}; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  std::deque<Point> m_points;
  QString m_unit;
};

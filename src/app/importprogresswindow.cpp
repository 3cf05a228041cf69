#include "importprogresswindow.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

ImportProgressWindow::ImportProgressWindow(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      m_label(new QLabel) {
  setObjectName(QStringLiteral("ProgressForm"));
  setWindowTitle(QStringLiteral("Importing..."));
  setModal(false);
  m_label->setObjectName(QStringLiteral("ProgressLabel"));
  m_label->setTextFormat(Qt::RichText);
  m_label->setAlignment(Qt::AlignCenter);
  m_label->setWordWrap(true);
  // A frame of its own, so the window stands out from the one it covers.
  auto *frame = new QFrame;
  frame->setFrameShape(QFrame::StyledPanel);
  auto *inner = new QVBoxLayout(frame);
  inner->setContentsMargins(8, 4, 8, 4);
  inner->addWidget(m_label);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(frame);
  setFixedSize(320, 71);
}

void ImportProgressWindow::showProgress() {
  if (!isVisible()) {
    // Centred on the owner, or on the screen when there is none.
    const QRect area = parentWidget() ? parentWidget()->window()->frameGeometry()
                                      : (screen() ? screen()->availableGeometry() : QRect());
    if (area.isValid()) move(area.center() - QPoint(width() / 2, height() / 2));
    show();
    m_fresh = true;
  }
  raise();
}

void ImportProgressWindow::reportProgress(ProgressKind kind, const QString &text, const QString &detail) {
  ++m_reports;
  if (!m_currentFile.isEmpty()) setWindowTitle(QStringLiteral("Importing ") + m_currentFile);
  constexpr qint64 kFrameMs = 16;
  if (!m_fresh && m_sinceRound.isValid() && m_sinceRound.elapsed() < kFrameMs) return;
  m_fresh = false;
  if (kind == ProgressKind::Processing) {
    setLabel(QStringLiteral("<p align=\"center\">Processing: <b>") + text.toHtmlEscaped() +
             QStringLiteral("</b></p>"));
  } else {
    QString html = QStringLiteral("<p align=\"center\">Searching for module: <b>") + text.toHtmlEscaped() +
                   QStringLiteral("</b>");
    if (!detail.isEmpty()) html += QStringLiteral("<br>in file: ") + detail.toHtmlEscaped();
    setLabel(html + QStringLiteral("</p>"));
  }
  processPending();
  m_sinceRound.restart();
  Q_EMIT eventsProcessed();
}

void ImportProgressWindow::hideProgress() {
  ++m_reports;  // reportCount counts the report that ends the work too
  hide();
}

void ImportProgressWindow::showWaitMessage() {
  setLabel(QStringLiteral(
      "<p align=\"center\"><font size=\"2\">One moment please, loading and analysing file...</font></p>"));
  processPending();
}

QString ImportProgressWindow::labelText() const {
  return m_label->text();
}

void ImportProgressWindow::setLabel(const QString &html) {
  m_label->setText(html);
}

void ImportProgressWindow::processPending() {
  // Repaints and timers only: keyboard and mouse input waits (and is then dropped by the
  // import's input guard), so no command can run on the library while it is written.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  ++m_rounds;
}

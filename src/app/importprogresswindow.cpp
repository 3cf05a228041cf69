#include "importprogresswindow.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 420;

}  // namespace

ImportProgressWindow::ImportProgressWindow(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      m_label(new QLabel),
      m_counter(new QLabel),
      m_cancel(new QPushButton(QStringLiteral("Cancel"))) {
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
  m_counter->setObjectName(QStringLiteral("ProgressFileCounter"));
  m_cancel->setObjectName(QStringLiteral("ProgressCancelButton"));
  m_cancel->setAutoDefault(false);
  connect(m_cancel, &QPushButton::clicked, this, &ImportProgressWindow::reject);
  auto *run = new QHBoxLayout;
  run->setContentsMargins(8, 0, 4, 2);
  run->addWidget(m_counter, 1);
  run->addWidget(m_cancel);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(frame);
  layout->addLayout(run);
  endRun();
}

void ImportProgressWindow::startRun(int fileCount) {
  m_fileCount = fileCount;
  m_cancelRequested = false;
  m_counter->setVisible(true);
  m_cancel->setVisible(true);
  m_cancel->setEnabled(true);
  setFixedSize(kWidth, 71 + m_cancel->sizeHint().height() + 4);
  setFileNumber(0);
}

void ImportProgressWindow::setFileNumber(int number) {
  m_counter->setText(QStringLiteral("File %1 of %2").arg(number).arg(m_fileCount));
  // Each file's first report shows, however quickly the files follow each other.
  m_fresh = true;
}

void ImportProgressWindow::endRun() {
  m_fileCount = 0;
  m_counter->setVisible(false);
  m_cancel->setVisible(false);
  setFixedSize(kWidth, 71);
}

QString ImportProgressWindow::fileCounterText() const {
  return m_fileCount > 0 ? m_counter->text() : QString();
}

void ImportProgressWindow::reject() {
  // Esc or Cancel: the import ends after the file it is reading; the window stays until then.
  if (m_fileCount == 0 || m_cancelRequested) return;
  m_cancelRequested = true;
  m_cancel->setEnabled(false);
  m_counter->setText(m_counter->text() + QStringLiteral(" - cancelling..."));
}

QString ImportProgressWindow::captionFor(const QString &fileName) const {
  // The title bar keeps room for its frame and buttons; the middle of a long name goes, since
  // MIB file names differ at their start and their end.
  const QString prefix = QStringLiteral("Importing ");
  const QFontMetrics metrics(font());
  const int room = qMax(80, width() - 90 - metrics.horizontalAdvance(prefix));
  return prefix + metrics.elidedText(fileName, Qt::ElideMiddle, room);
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
  if (!m_currentFile.isEmpty()) setWindowTitle(captionFor(m_currentFile));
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
  // import's input guard), so no command can run on the library while it is written. During a
  // run of files input is handled, for Cancel: the guard drops what is aimed elsewhere.
  QCoreApplication::processEvents(m_fileCount > 0 ? QEventLoop::AllEvents
                                                  : QEventLoop::ExcludeUserInputEvents);
  ++m_rounds;
}

/*
 * A non-modal, always-on-top window that reports an import's progress as centred HTML in one
 * word-wrapped label. HandleImportProgress only changes the text, and an empty message hides the
 * window. Only showProgress brings the window up, so a caller must call it before reports become
 * visible. After each text change the form runs pending repaints and timers so the text shows
 * during long work. m_reports counts reports and m_rounds counts those event rounds.
 */
#include "progressform.h"

#include <QCoreApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

TProgressForm::TProgressForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      m_label(new QLabel) {
  setObjectName(QStringLiteral("ProgressForm"));
  setWindowTitle(QStringLiteral("Importing..."));
  setModal(false);
  m_label->setObjectName(QStringLiteral("ProgressLabel"));
  m_label->setTextFormat(Qt::RichText);
  m_label->setAlignment(Qt::AlignCenter);
  m_label->setWordWrap(true);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 4, 8, 4);
  layout->addWidget(m_label);
  // A fixed size, so labels of different lengths wrap inside the window instead of resizing it.
  setFixedSize(320, 71);
}

void TProgressForm::showProgress() {
  if (!isVisible()) {
    // Centred on the owner, or on the screen when there is none.
    const QRect area = parentWidget() ? parentWidget()->window()->frameGeometry()
                                      : (screen() ? screen()->availableGeometry() : QRect());
    // An invalid rectangle (no owner and no screen) leaves the window where the system puts it.
    if (area.isValid()) move(area.center() - QPoint(width() / 2, height() / 2));
    show();
  }
  // Raised on every call, so a later call brings an already visible form back in front.
  raise();
}

void TProgressForm::HandleImportProgress(const QString &msg, const QString &submsg) {
  ++m_reports;
  // An empty message still counts as a report but returns before reported is emitted.
  if (msg.isEmpty()) {
    hide();
    return;
  }
  // The title names the current file only once m_currentFile is set.
  if (!m_currentFile.isEmpty()) setWindowTitle(QStringLiteral("Importing ") + m_currentFile);
  // For "counterprog", submsg is the item being processed rather than a file; all texts are
  // HTML-escaped because the label renders rich text.
  if (msg == u"counterprog") {
    setLabel(QStringLiteral("<p align=\"center\">Processing: <b>") + submsg.toHtmlEscaped() +
             QStringLiteral("</b></p>"));
  } else {
    QString html = QStringLiteral("<p align=\"center\">Searching for module: <b>") + msg.toHtmlEscaped() +
                   QStringLiteral("</b>");
    if (!submsg.isEmpty()) html += QStringLiteral("<br>in file: ") + submsg.toHtmlEscaped();
    setLabel(html + QStringLiteral("</p>"));
  }
  // Pending events run before reported is emitted, so listeners are notified after the new text
  // has had a chance to paint.
  processPending();
  Q_EMIT reported();
}

void TProgressForm::showWaitMessage() {
  setLabel(QStringLiteral(
      "<p align=\"center\"><font size=\"2\">One moment please, loading and analysing file...</font></p>"));
  processPending();
}

QString TProgressForm::labelText() const {
  return m_label->text();
}

void TProgressForm::setLabel(const QString &html) {
  m_label->setText(html);
}

void TProgressForm::processPending() {
  // Repaints and timers only: keyboard and mouse input waits (and is then dropped by the
  // import's input guard), so no command can run on the library while it is written.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  ++m_rounds;
}

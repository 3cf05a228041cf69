/*
 * Shows a parse error modally: the file name, the message, the line number, and the file's text
 * with the error line marked in a line-numbered view. The caller fills it with setError() and
 * reads the button choice from result(). Retry and SkipAll come from done(); Cancel Import closes
 * the dialog through accept(). On show, the dialog centers itself on its screen.
 */
#include "parseerrordialog.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

#include "linenumberview.h"
#include "mibtext.h"

namespace {

// Builds the plain, selectable labels of the top band; only the labels that tests or callers look
// up are given an object name.
QLabel *bandLabel(const QString &text, bool bold, const char *objectName = nullptr) {
  auto *label = new QLabel(text);
  if (objectName) label->setObjectName(QString::fromLatin1(objectName));
  label->setTextFormat(Qt::PlainText);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  if (bold) {
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
  }
  return label;
}

}  // namespace

ParseErrorDialog::ParseErrorDialog(QWidget *parent)
    : QDialog(parent),
      m_file(bandLabel(QString(), true, "ErrorFileLabel")),
      m_error(bandLabel(QString(), true, "ErrorMessageLabel")),
      m_lineLabel(bandLabel(QString(), false, "ErrorLineLabel")),
      m_view(new LineNumberView),
      m_status(new QStatusBar) {
  setObjectName(QStringLiteral("perror"));
  setWindowTitle(QStringLiteral("Parse Error"));
  m_view->setObjectName(QStringLiteral("ErrorTextView"));
  m_error->setWordWrap(true);

  auto *band = new QGridLayout;
  band->addWidget(bandLabel(QStringLiteral("File:"), true), 0, 0);
  band->addWidget(m_file, 0, 1);
  band->addWidget(bandLabel(QStringLiteral("Error:"), true), 1, 0, Qt::AlignTop);
  band->addWidget(m_error, 1, 1);
  band->addWidget(bandLabel(QStringLiteral("Line:"), false), 2, 0);
  band->addWidget(m_lineLabel, 2, 1);
  band->setColumnStretch(1, 1);
  band->setHorizontalSpacing(10);
  band->setVerticalSpacing(3);

  auto *retry = new QPushButton(QStringLiteral("&Skip This File"));
  retry->setObjectName(QStringLiteral("RetryButton"));
  auto *skipAll = new QPushButton(QStringLiteral("Skip &All Like This"));
  skipAll->setObjectName(QStringLiteral("SkipAllButton"));
  skipAll->setToolTip(
      QStringLiteral("Skips this file and, until the import ends, every file that fails with "
                     "the same message, without asking"));
  auto *cancel = new QPushButton(QStringLiteral("&Cancel Import"));
  cancel->setObjectName(QStringLiteral("CancelImportButton"));
  connect(retry, &QPushButton::clicked, this, [this] { done(Retry); });
  connect(skipAll, &QPushButton::clicked, this, [this] { done(SkipAll); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::accept);
  auto *buttons = new QHBoxLayout;
  buttons->setSpacing(6);
  buttons->addStretch(1);
  buttons->addWidget(retry);
  buttons->addWidget(skipAll);
  buttons->addWidget(cancel);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 8, 0, 0);
  auto *top = new QVBoxLayout;
  top->setContentsMargins(10, 0, 10, 4);
  top->addLayout(band);
  layout->addLayout(top);
  layout->setSpacing(0);
  layout->addWidget(m_view, 1);
  auto *bottom = new QVBoxLayout;
  bottom->setContentsMargins(10, 8, 10, 4);
  bottom->addLayout(buttons);
  layout->addLayout(bottom);
  layout->addWidget(m_status);
  resize(698, 471);
}

void ParseErrorDialog::setError(const QString &file, const QString &message, qsizetype position) {
  m_file->setText(QDir::toNativeSeparators(file));
  m_error->setText(message);
  const ReadResult<QString> read = mibtext::readFile(file);
  const QString text = read ? *read : QString();
  // If the file cannot be read, the view stays empty, the reason goes to the status bar, and the
  // line count then starts from empty text.
  if (!read) m_status->showMessage(read.error());
  // A position past the end (an error at the end of the file) names the last line, not the
  // empty one after the final line break.
  m_line = mibtext::locate(text, qMin<qsizetype>(position, qMax<qsizetype>(1, text.size()))).line;
  // The loader ends every line with CR LF; the view wants one line per line, and must not break
  // lines where the loader does not.
  QString shown = text;
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QChar::ParagraphSeparator, QChar::ReplacementCharacter);
  shown.replace(QChar::LineSeparator, QChar::ReplacementCharacter);
  // Dropping the final line break keeps the view from showing an empty last line.
  if (shown.endsWith(u'\n')) shown.chop(1);
  m_view->setPlainText(shown);
  // The error line is the tenth line shown, unless it is near the top.
  m_view->setActiveLine(m_line, m_line > 11 ? m_line - 9 : 1);
  m_lineLabel->setText(QString::number(m_line));
}

QString ParseErrorDialog::fileText() const {
  return m_file->text();
}

QString ParseErrorDialog::errorText() const {
  return m_error->text();
}

QString ParseErrorDialog::lineText() const {
  return m_lineLabel->text();
}

void ParseErrorDialog::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // Centering waits until the base show has placed the frame, so that frameGeometry covers the
  // window's real size.
  if (QScreen *shown = screen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(shown->availableGeometry().center());
    move(frame.topLeft());
  }
}

/*
 * A dialog that shows import log lines read-only. Save writes them to a file chosen in the
 * program's writable logs folder, and a note beside the button says where they went. setLines
 * replaces the text and clears any earlier note. showEvent puts focus on Close each time and
 * centres the window on its screen only when it is first shown.
 */
#include "importlogwindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QStringEncoder>
#include <QVBoxLayout>

#include "userdialogs.h"

// The clock is held as a callable and read only when a file name is proposed for saving.
ImportLogWindow::ImportLogWindow(ProgramFolder program, UserDialogs &dialogs, QWidget *parent)
    : QDialog(parent),
      m_program(std::move(program)),
      m_dialogs(dialogs),
      m_memo(new QPlainTextEdit),
      m_savedNote(new QLabel),
      m_clock([] { return QDateTime::currentDateTime(); }) {
  setObjectName(QStringLiteral("logwindow"));
  setWindowTitle(QStringLiteral("Import Log"));
  m_memo->setObjectName(QStringLiteral("LogMemo"));
  m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  m_memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The log is read, selected and copied, never typed into: keys go to the buttons.
  m_memo->setReadOnly(true);
  m_memo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  m_memo->setFocusPolicy(Qt::ClickFocus);

  auto *save = new QPushButton(QStringLiteral("&Save..."));
  save->setObjectName(QStringLiteral("LogSaveButton"));
  // Save is not auto-default and Close is the default button, so Enter closes the dialog instead
  // of opening the save dialog.
  save->setAutoDefault(false);
  auto *close = new QPushButton(QStringLiteral("&Close"));
  close->setObjectName(QStringLiteral("LogCloseButton"));
  close->setDefault(true);
  connect(save, &QPushButton::clicked, this, &ImportLogWindow::saveLog);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  // Kept so that showEvent can move focus to Close.
  m_close = close;

  auto *buttons = new QHBoxLayout;
  m_savedNote->setObjectName(QStringLiteral("LogSavedNote"));
  m_savedNote->setTextInteractionFlags(Qt::TextSelectableByMouse);
  buttons->addWidget(save);
  buttons->addWidget(m_savedNote, 1);
  buttons->addWidget(close);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(m_memo, 1);
  layout->addLayout(buttons);
  setMinimumSize(200, 200);
  resize(824, 532);
}

void ImportLogWindow::setLines(const QStringList &lines) {
  // A new log clears the saved note, so the note never names a file that holds an older log.
  m_savedNote->clear();
  m_memo->setPlainText(lines.join(u'\n'));
  // The summary leads the log: it is what is shown first.
  m_memo->moveCursor(QTextCursor::Start);
}

QString ImportLogWindow::text() const {
  return m_memo->toPlainText();
}

void ImportLogWindow::saveLog() {
  const QString folder = m_program.writableLogsDir();
  // The folder is created first so that the dialog can start in it.
  QDir().mkpath(folder);
  // A save at 14:05:09 proposes a name that ends in "-140509", with the date's digits before it.
  const QString proposed =
      QStringLiteral("MIB-Import-") + m_clock().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString path = m_dialogs.saveFileName(
      this, {QStringLiteral("Save Import Log"), folder, QDir(folder).filePath(proposed),
             QStringLiteral("Tolvane log files (*.log)")});
  if (path.isEmpty()) return;
  // A name typed without an extension gets ".log". One with any extension keeps it.
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".log");

  // A text file in the system's code page, lines ended as the platform ends them.
  QString content = text();
  // A final newline ends the last line. On Windows every line end then becomes CR LF.
  if (!content.isEmpty()) content += u'\n';
#ifdef Q_OS_WIN
  content.replace(u'\n', QStringLiteral("\r\n"));
#endif
  QStringEncoder encoder(QStringConverter::System);
  const QByteArray bytes = encoder.encode(content);
  QSaveFile file(path);
  // QSaveFile writes to a temporary file, and only commit replaces the target. A failed or short
  // write therefore leaves any existing file as it was.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    m_dialogs.message(this, QMessageBox::Critical,
                      QStringLiteral("Could not save the import log to ") + QDir::toNativeSeparators(path) +
                          QStringLiteral(": ") + file.errorString(),
                      QMessageBox::Ok);
    return;
  }
  m_savedNote->setText(QStringLiteral("Saved to ") + QDir::toNativeSeparators(path));
}

void ImportLogWindow::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  // The memo takes focus only by click, so focus is put back on Close every time the dialog is
  // shown.
  m_close->setFocus(Qt::OtherFocusReason);
  // Centred the first time; afterwards it comes back where the user left it.
  if (m_placed) return;
  m_placed = true;
  if (QScreen *shown = screen()) {
    QRect frame = frameGeometry();
    // frameGeometry includes the title bar and borders, so the whole window is centred within the
    // screen's available area.
    frame.moveCenter(shown->availableGeometry().center());
    move(frame.topLeft());
  }
}

QString ImportLogWindow::savedNote() const {
  return m_savedNote->text();
}

#include "mibimportcommand.h"

#include <QDir>
#include <QFileInfo>

#include "importerror.h"
#include "importinputguard.h"
#include "libraryerror.h"
#include "importlogwindow.h"
#include "parseerrordialog.h"
#include "importprogresswindow.h"
#include "mibreader.h"
#include "netsnmpfolders.h"
#include "oidlibrary.h"
#include "userdialogs.h"

namespace {

const QString kFailureNotice = QStringLiteral(
    "Something went wrong. Please check if all needed include/import files are in the stdmib or working "
    "path.");

// "Cancel import" in the parse-error dialog: ends the command like any other error.
class ImportCancelled final : public std::exception {
public:
  explicit ImportCancelled(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
  const QString &message() const { return m_message; }
  const char *what() const noexcept override { return m_utf8.constData(); }

private:
  QString m_message;
  QByteArray m_utf8;
};

QString messageOf(const std::exception &error) {
  if (const auto *e = dynamic_cast<const ImportCancelled *>(&error)) return e->message();
  if (const auto *e = dynamic_cast<const ParseError *>(&error)) return e->message();
  if (const auto *e = dynamic_cast<const FileError *>(&error)) return e->message();
  if (const auto *e = dynamic_cast<const ImportError *>(&error)) return e->message();
  if (const auto *e = dynamic_cast<const LibraryError *>(&error)) return e->message();
  return QString::fromUtf8(error.what());
}

}  // namespace

MibImportCommand::MibImportCommand(ProgramFolder program, OidLibrary &library, QWidget *owner,
                                   ImportProgressWindow &progress, ImportLogWindow &log, UserDialogs &dialogs)
    : m_session(std::move(program)),
      m_library(library),
      m_owner(owner),
      m_progress(progress),
      m_log(log),
      m_dialogs(dialogs) {}

QString MibImportCommand::standardFolder() const {
  return m_session.program().stdmibDir() + u'/';
}

void MibImportCommand::importFiles(const QStringList &files, const QString &userFolder,
                                   const QStringList &mibFolders) {
  const QStringList extraFolders = mibFolders + netSnmpMibFolders(m_session.files());
  m_logLines.emplace();
  m_reportLines.emplace();
  bool failed = false;
  ImportInputGuard guard;
  for (const QString &file : files) {
    m_progress.setCurrentFile(QFileInfo(file).fileName());
    m_progress.showProgress();
    try {
      if (!importFile(file, userFolder, true, standardFolder(), extraFolders)) failed = true;
      m_progress.hide();
    } catch (const std::exception &error) {
      m_progress.hide();
      guard.release();
      QStringList lines = *m_reportLines;
      lines << QString() << kFailureNotice << messageOf(error) << QStringLiteral("Adding Importlog:");
      lines << *m_logLines << QString();
      showLog(lines);
      return;
    }
  }
  guard.release();
  QStringList lines;
  if (failed) {
    lines = *m_reportLines;
    lines << QString() << kFailureNotice << QStringLiteral("Adding Importlog:") << *m_logLines << QString();
  } else {
    // "Import successful!", an empty line, then the reports, each beginning with an empty line.
    lines << QStringLiteral("Import successful!") << QString() << *m_reportLines;
  }
  showLog(lines);
}

QStringList MibImportCommand::finish() {
  QStringList lines = m_logLines.value_or(QStringList());
  m_logLines.reset();
  m_reportLines.reset();
  return lines;
}

void MibImportCommand::showLog(const QStringList &lines) {
  m_log.setLines(lines);
  // Shown modally: a window left open by "Show Import Log..." is closed first.
  m_log.hide();
  m_dialogs.runModal(m_log);
}

bool MibImportCommand::importFile(const QString &path, const QString &userFolder, bool log,
                                  const QString &standardFolder, const QStringList &extraFolders) {
  if (!QFileInfo(standardFolder).isDir()) {
    // The progress window stays on top of every other window: it would cover the message.
    const bool progressShown = m_progress.isVisible();
    m_progress.hide();
    m_dialogs.message(m_owner, QMessageBox::Warning,
                      QStringLiteral("Missing directory with standard mib files: ") +
                          QDir::toNativeSeparators(standardFolder),
                      QMessageBox::Ok);
    if (progressShown) m_progress.showProgress();
  }
  m_library.setStatusHandler([this](OidLibrary *, const QString &text) { reportStatus(text); });
  ImportProgressWindow *progress = &m_progress;
  m_library.setProgressHandler([progress](OidLibrary *, const QString &message, const QString &detail) {
    progress->reportProgress(message, detail);
  });
  m_library.setVerbose(2);
  try {
    const bool result = importMibFile(m_library, path, userFolder, standardFolder, m_session, extraFolders);
    if (log && m_reportLines) m_library.statistics().report(*m_reportLines);
    return result;
  } catch (const ParseError &error) {
    m_progress.showWaitMessage();
    ParseErrorDialog dialog(m_owner);
    dialog.setError(error.fileName(), error.message(), error.position());
    m_progress.hide();
    m_dialogs.runModal(dialog);
    if (dialog.result() != ParseErrorDialog::Retry) throw ImportCancelled(error.message());
    m_progress.showProgress();
    return false;
  }
}

void MibImportCommand::reportStatus(const QString &text) {
  if (m_logLines) m_logLines->append(text);
}

#include "mibimportcommand.h"

#include <QDir>
#include <QFileInfo>

#include "error.h"
#include "folderpath.h"
#include "importinputguard.h"
#include "importlogwindow.h"
#include "importprogresswindow.h"
#include "mibreader.h"
#include "oidlibrary.h"
#include "parseerrordialog.h"
#include "userdialogs.h"

namespace {

const QString kFailureNotice = QStringLiteral(
    "Something went wrong. Please check if all needed include/import files are in the stdmib or working "
    "path.");

// "Cancel import" in the parse-error dialog: ends the command like any other error.
class ImportCancelled final : public Error {
public:
  using Error::Error;
};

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
  return folderpath::withTrailingSeparator(m_session.program().stdmibDir(), EmptyFolder::Current);
}

void MibImportCommand::importFiles(const QStringList &files, const QString &userFolder,
                                   const QStringList &mibFolders, const ImportOptions &options) {
  const QStringList extraFolders = folderpath::extraMibFolders(mibFolders, m_session.files());
  m_logLines.emplace();
  m_reportLines.emplace();
  bool failed = false;
  ImportInputGuard guard;
  for (const QString &file : files) {
    m_progress.setCurrentFile(QFileInfo(file).fileName());
    m_progress.showProgress();
    // Any error ends the run and is shown in the log with its message (what() for an error that
    // is not one of this program's).
    std::optional<QString> error;
    try {
      if (!importFile(file, userFolder, true, standardFolder(), extraFolders, options)) failed = true;
    } catch (const Error &e) {
      error = e.message();
    } catch (const std::exception &e) {
      error = QString::fromUtf8(e.what());
    }
    m_progress.hide();
    if (error) {
      guard.release();
      QStringList lines = *m_reportLines;
      lines << QString() << kFailureNotice << *error << QStringLiteral("Adding Importlog:");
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
                                  const QString &standardFolder, const QStringList &extraFolders,
                                  const ImportOptions &options) {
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
  ImportObserver observer;
  observer.verbosity = 2;
  observer.onStatus = [this](const QString &text) { reportStatus(text); };
  observer.onProgress = [this](ProgressKind kind, const QString &text, const QString &detail) {
    m_progress.reportProgress(kind, text, detail);
  };
  try {
    const ImportResult result =
        importMibFile(m_library, path, ImportFolders{userFolder, standardFolder, extraFolders}, m_session,
                      observer, options);
    if (log && m_reportLines) result.statistics.report(*m_reportLines);
    return result.complete;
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

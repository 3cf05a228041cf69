/*
 * Runs an import of several MIB files, calling importFile() once per file. It drives the progress
 * window, asks about each parse error in the parse-error dialog, and counts the outcomes in m_run.
 * While a run is going on, m_logLines and m_reportLines are engaged: reportStatus() collects
 * status texts and importFile() appends reports. After the run, importFiles() puts together a
 * summary, the reports and, on failure, the log, and shows them modally in the log window. The
 * collected lines stay available until finish() returns the log lines and clears both.
 */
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

// This notice is added to the log only when the run ended in an error or some file did not import
// fully.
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
  // Engaging both optionals starts the run: running() turns true, and the previous run's lines are
  // discarded.
  m_logLines.emplace();
  m_reportLines.emplace();
  m_run = RunSummary{};
  m_run.chosen = static_cast<int>(files.size());
  const int entriesBefore = m_library.count();
  bool failed = false;
  ImportInputGuard guard;
  guard.allow(&m_progress);
  m_progress.startRun(m_run.chosen);
  std::optional<QString> error;
  for (const QString &file : files) {
    // Cancel is only checked between files. Example: after 2 of 5 files, the message reads "before
    // file 3 of 5".
    if (m_progress.cancelRequested()) {
      error = QStringLiteral("The import was cancelled before file %1 of %2.")
                  .arg(m_run.reached + 1)
                  .arg(m_run.chosen);
      break;
    }
    ++m_run.reached;
    m_progress.setCurrentFile(QFileInfo(file).fileName());
    m_progress.setFileNumber(m_run.reached);
    m_progress.showProgress();
    // Any error ends the run and is shown in the log with its message (what() for an error that
    // is not one of this program's).
    try {
      // Incomplete files still count as imported, but they make the log include the failure notice
      // and the import log.
      switch (importFile(file, userFolder, true, standardFolder(), extraFolders, options)) {
        case FileOutcome::Imported:
          ++m_run.imported;
          break;
        case FileOutcome::Incomplete:
          ++m_run.imported;
          failed = true;
          break;
        case FileOutcome::Failed:
        case FileOutcome::Skipped:
          failed = true;
          break;
      }
    } catch (const Error &e) {
      error = e.message();
    } catch (const std::exception &e) {
      error = QString::fromUtf8(e.what());
    }
    m_progress.hide();
    if (error) {
      // importFile has already recorded a cancelled parse error as "file: message", so a second
      // entry for the same file is not added.
      if (m_run.failures.isEmpty() || !m_run.failures.back().startsWith(QFileInfo(file).fileName()))
        m_run.failures << QFileInfo(file).fileName() + QStringLiteral(": ") + *error;
      // A file that ended the run is counted as failed here; importFile counts only the failures
      // it returns.
      ++m_run.failed;
      break;
    }
  }
  m_progress.hide();
  m_progress.endRun();
  // Counted as the change in the library's size, so entries replaced or removed during the run
  // offset the entries added.
  m_run.entriesAdded = m_library.count() - entriesBefore;
  // Released before the log window is shown modally.
  guard.release();
  QStringList lines = summaryLines();
  if (error) {
    lines << *m_reportLines;
    lines << QString() << kFailureNotice << *error << QStringLiteral("Adding Importlog:");
    lines << *m_logLines << QString();
  } else if (failed) {
    lines << *m_reportLines;
    lines << QString() << kFailureNotice << QStringLiteral("Adding Importlog:") << *m_logLines << QString();
  } else {
    // "Import successful!", an empty line, then the reports, each beginning with an empty line.
    lines << QStringLiteral("Import successful!") << QString() << *m_reportLines;
  }
  showLog(lines);
}

QStringList MibImportCommand::summaryLines() const {
  // A run of one file needs no summary: its report is the whole story.
  if (m_run.chosen < 2) return {};
  QStringList lines;
  lines << QStringLiteral("Summary: %1 of %2 files imported, %3 failed, %4 skipped; %5 entries added.")
               .arg(m_run.imported)
               .arg(m_run.chosen)
               .arg(m_run.failed)
               .arg(m_run.skipped)
               .arg(m_run.entriesAdded);
  if (m_run.reached < m_run.chosen)
    lines << QStringLiteral("%1 files were not read: the import ended early.")
                 .arg(m_run.chosen - m_run.reached);
  if (!m_run.failures.isEmpty()) {
    lines << QStringLiteral("Files that failed or were skipped:");
    for (const QString &failure : m_run.failures) lines << QStringLiteral("  ") + failure;
  }
  lines << QString();
  return lines;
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

MibImportCommand::FileOutcome MibImportCommand::importFile(const QString &path, const QString &userFolder,
                                                           bool log, const QString &standardFolder,
                                                           const QStringList &extraFolders,
                                                           const ImportOptions &options) {
  // A missing standard folder is only a warning; the import still goes on with the folder as
  // given.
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
    // Reports are collected only when the caller asks for them and a run is going on.
    if (log && m_reportLines) result.statistics.report(*m_reportLines);
    return result.complete ? FileOutcome::Imported : FileOutcome::Incomplete;
  } catch (const ParseError &error) {
    const QString failure = QFileInfo(path).fileName() + QStringLiteral(": ") + error.message();
    // A failure the user chose to skip for the rest of the run is not asked about again.
    if (m_run.skippedMessages.contains(error.message())) {
      ++m_run.skipped;
      m_run.failures << failure + QStringLiteral(" (skipped)");
      return FileOutcome::Skipped;
    }
    // The wait message stays up while the dialog is built and setError reads the file, and is
    // hidden before the dialog runs.
    m_progress.showWaitMessage();
    ParseErrorDialog dialog(m_owner);
    dialog.setError(error.fileName(), error.message(), error.position());
    m_progress.hide();
    m_dialogs.runModal(dialog);
    m_run.failures << failure;
    if (dialog.result() == ParseErrorDialog::SkipAll) {
      // SkipAll and Retry both go on to the next file; any other result ends the run, because
      // ImportCancelled is an Error that importFiles catches.
      m_run.skippedMessages << error.message();
    } else if (dialog.result() != ParseErrorDialog::Retry) {
      throw ImportCancelled(error.message());
    }
    ++m_run.failed;
    m_progress.showProgress();
    return FileOutcome::Failed;
  }
}

void MibImportCommand::reportStatus(const QString &text) {
  if (m_logLines) m_logLines->append(text);
}

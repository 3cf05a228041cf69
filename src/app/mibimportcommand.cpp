#include "mibimportcommand.h"

#include <QDir>
#include <QFileInfo>

#include "importerror.h"
#include "importinputguard.h"
#include "libraryerror.h"
#include "logwindow.h"
#include "parseerrordialog.h"
#include "progressform.h"
#include "mibfile.h"
#include "oidfile.h"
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
  if (const auto *e = dynamic_cast<const eparseexception *>(&error)) return e->message();
  if (const auto *e = dynamic_cast<const efileerror *>(&error)) return e->message();
  if (const auto *e = dynamic_cast<const ImportError *>(&error)) return e->message();
  if (const auto *e = dynamic_cast<const LibraryError *>(&error)) return e->message();
  return QString::fromUtf8(error.what());
}

}  // namespace

MibImportCommand::MibImportCommand(ProgramFolder program, TOidFile &library, QWidget *owner,
                                   TProgressForm &progress, Tlogwindow &log, UserDialogs &dialogs)
    : m_session(std::move(program)),
      m_library(library),
      m_owner(owner),
      m_progress(progress),
      m_log(log),
      m_dialogs(dialogs) {}

QString MibImportCommand::standardFolder() const {
  return m_session.program().stdmibDir() + u'/';
}

void MibImportCommand::importFiles(const QStringList &files, const QString &userFolder) {
  m_loglines.emplace();
  m_statlines.emplace();
  bool failed = false;
  ImportInputGuard guard;
  for (const QString &file : files) {
    m_progress.setCurrentFile(QFileInfo(file).fileName());
    m_progress.showProgress();
    try {
      if (!importmibfile(file, userFolder, true, standardFolder())) failed = true;
      m_progress.hide();
    } catch (const std::exception &error) {
      m_progress.hide();
      guard.release();
      QStringList lines = *m_statlines;
      lines << QString() << kFailureNotice << messageOf(error) << QStringLiteral("Adding Importlog:");
      lines << *m_loglines << QString();
      showLog(lines);
      return;
    }
  }
  guard.release();
  QStringList lines;
  if (failed) {
    lines = *m_statlines;
    lines << QString() << kFailureNotice << QStringLiteral("Adding Importlog:") << *m_loglines << QString();
  } else {
    // "Import successful!", an empty line, then the reports, each beginning with an empty line.
    lines << QStringLiteral("Import successful!") << QString() << *m_statlines;
  }
  showLog(lines);
}

QStringList MibImportCommand::finish() {
  QStringList lines = m_loglines.value_or(QStringList());
  m_loglines.reset();
  m_statlines.reset();
  return lines;
}

void MibImportCommand::showLog(const QStringList &lines) {
  m_log.setLines(lines);
  // Shown modally: a window left open by "Show Import Log..." is closed first.
  m_log.hide();
  m_dialogs.runModal(m_log);
}

bool MibImportCommand::importmibfile(const QString &path, const QString &userFolder, bool log,
                                     const QString &standardFolder) {
  if (!QFileInfo(standardFolder).isDir()) {
    m_dialogs.message(m_owner, QMessageBox::Warning,
                      QStringLiteral("Missing directory with standard mib files: ") +
                          QDir::toNativeSeparators(standardFolder),
                      QMessageBox::Ok);
  }
  m_library.setonstatus([this](TOidFile *, const QString &text) { HandleImportStatus(text); });
  TProgressForm *progress = &m_progress;
  m_library.setonprogress([progress](TOidFile *, const QString &msg, const QString &submsg) {
    progress->HandleImportProgress(msg, submsg);
  });
  m_library.setverbose(2);
  try {
    const bool result = importfrommib(m_library, path, userFolder, standardFolder, m_session);
    if (log && m_statlines) m_library.importstat().report(*m_statlines);
    return result;
  } catch (const eparseexception &error) {
    m_progress.showWaitMessage();
    Tperror dialog(m_owner);
    dialog.setError(error.filename(), error.message(), error.position());
    m_progress.hide();
    m_dialogs.runModal(dialog);
    if (dialog.result() != Tperror::Retry) throw ImportCancelled(error.message());
    m_progress.showProgress();
    return false;
  }
}

void MibImportCommand::HandleImportStatus(const QString &text) {
  if (m_loglines) m_loglines->append(text);
}

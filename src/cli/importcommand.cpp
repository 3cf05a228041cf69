#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

#include "commands.h"
#include "diagnostic.h"
#include "importerror.h"
#include "libraryerror.h"
#include "mibimport.h"
#include "mibtext.h"
#include "mibreader.h"
#include "missingmoduleerror.h"
#include "netsnmpfolders.h"
#include "oidlibrary.h"
#include "processinfo.h"

namespace cli {

namespace {

constexpr char kImportUsage[] =
    "usage: tolvane-cli import [--user-dir DIR] [--std-dir DIR] [--mib-dir DIR]... [--program-dir DIR] "
    "[-o OUT.vqlib] [--verbose] FILE...\n";

QString folderWithSeparator(const QString &folder) {
  return folder.endsWith(u'/') || folder.endsWith(u'\\') ? folder : folder + u'/';
}

// A one-line progress display on a terminal, redrawn at most ten times a second.
class ProgressLine {
public:
  explicit ProgressLine(bool enabled) : m_enabled(enabled) { m_timer.start(); }
  ~ProgressLine() { clear(); }

  void show(const QString &text) {
    if (!m_enabled || (m_shown && m_timer.elapsed() < 100))
      return;
    m_timer.restart();
    QString line = text.left(78);
    line = line.leftJustified(std::max(m_width, line.size()));
    m_width = line.size();
    std::fputs(QByteArray("\r" + line.toUtf8()).constData(), stderr);
    std::fflush(stderr);
    m_shown = true;
  }
  bool enabled() const { return m_enabled; }
  void clear() {
    if (!m_enabled || !m_shown)
      return;
    std::fputs(QByteArray("\r" + QByteArray(m_width, ' ') + "\r").constData(), stderr);
    std::fflush(stderr);
    m_shown = false;
    m_width = 0;
  }

private:
  bool m_enabled;
  bool m_shown = false;
  qsizetype m_width = 0;
  QElapsedTimer m_timer;
};

}  // namespace

// Imports the files in order into one library, as the editor's import command does, printing
// each file's report; a parse error ends that file and the run goes on with the next.
int runImport(const QStringList &args) {
  QString userDir, stdDir, programDir, output;
  QStringList mibDirs;
  bool verbose = false;
  QStringList files;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString &arg = args[i];
    auto value = [&](QString &into) {
      if (i + 1 >= args.size())
        return false;
      into = args[++i];
      return true;
    };
    bool ok = true;
    if (arg == u"--user-dir")
      ok = value(userDir);
    else if (arg == u"--std-dir")
      ok = value(stdDir);
    else if (arg == u"--mib-dir") {
      QString dir;
      ok = value(dir);
      if (ok)
        mibDirs.append(folderWithSeparator(dir));
    } else if (arg == u"--program-dir")
      ok = value(programDir);
    else if (arg == u"-o" || arg == u"--output")
      ok = value(output);
    else if (arg == u"--verbose" || arg == u"-v")
      verbose = true;
    else if (arg.startsWith(u'-') && arg.size() > 1) {
      printText(stderr, QStringLiteral("tolvane-cli import: unknown option \"") + arg + QStringLiteral("\"\n") +
                            QLatin1StringView(kImportUsage));
      return 2;
    } else
      files.append(arg);
    if (!ok) {
      printText(stderr, QStringLiteral("tolvane-cli import: option \"") + arg + QStringLiteral("\" needs a value\n") +
                            QLatin1StringView(kImportUsage));
      return 2;
    }
  }
  if (files.isEmpty()) {
    std::fputs(kImportUsage, stderr);
    return 2;
  }

  if (programDir.isEmpty())
    programDir = executableFolder();
  // The session and the library live until the process ends, which follows this command: freeing
  // every parsed module and entry first would only cost time.
  ImportSession &session = *new ImportSession{ProgramFolder(programDir)};
  const QString stdFolder = folderWithSeparator(stdDir.isEmpty() ? session.program().stdmibDir() : stdDir);
  // After the two folders: those given with --mib-dir, then net-snmp's.
  const QStringList extraFolders = mibDirs + netSnmpMibFolders(session.files());

  // "-o -" writes the library to standard output; reports and status texts then go to the
  // error stream, so that the library stays whole.
  const bool toStdout = output == u"-";
  std::FILE *const reports = toStdout ? stderr : stdout;

  OidLibrary &library = *new OidLibrary;
  ProgressLine progress(!verbose && isatty(fileno(stderr)));
  QString current;
  library.setVerbose(verbose ? 2 : 0);
  if (verbose)
    library.setStatusHandler([reports](OidLibrary *, const QString &s) { printLine(reports, s); });
  if (progress.enabled())
    library.setProgressHandler([&](OidLibrary *, const QString &message, const QString &detail) {
      progress.show(current + u": " + message + (detail.isEmpty() ? QString() : u' ' + detail));
    });

  int exitCode = 0;
  const ImportBatch batch(session);  // the files of one run see the folders as they were at its start
  for (const QString &file : std::as_const(files)) {
    current = QFileInfo(file).fileName();
    const QString userFolder =
        folderWithSeparator(userDir.isEmpty() ? QFileInfo(file).absolutePath() : userDir);
    try {
      const bool ok = importMibFile(library, file, userFolder, stdFolder, session, extraFolders);
      progress.clear();
      QStringList report;
      library.statistics().report(report);
      for (const QString &line : std::as_const(report))
        printLine(reports, line);
      if (!ok)
        exitCode = std::max(exitCode, 1);
    } catch (const ParseError &e) {
      progress.clear();
      const QString text = mibtext::readFile(e.fileName()).text;
      std::fflush(stdout);
      printDiagnostic(stderr, e.fileName(), text, e.position(), e.message());
      if (const auto *missing = dynamic_cast<const MissingModuleError *>(&e))
        printLine(stderr, e.fileName() + QStringLiteral(": note: folders searched for ") + missing->module() +
                              QStringLiteral(": ") + missing->searchedFolders().join(QStringLiteral(", ")));
      if (QFileInfo(e.fileName()) != QFileInfo(file))
        printLine(stderr, file + QStringLiteral(": note: the error is in a module this file needs; nothing of it "
                                                "was imported"));
      exitCode = std::max(exitCode, 1);
    } catch (const FileError &e) {
      progress.clear();
      std::fflush(stdout);
      printLine(stderr, u"tolvane-cli import: " + e.message());
      return 2;
    } catch (const ImportError &e) {
      // As in the editor, the files after it are skipped and the entries imported so far stay.
      progress.clear();
      std::fflush(stdout);
      printLine(stderr, u"tolvane-cli import: " + file + u": " + e.message());
      exitCode = std::max(exitCode, 1);
      break;
    }
  }

  if (!output.isEmpty()) {
    try {
      if (toStdout) {
        std::fflush(stdout);
        QFile out;
        if (!out.open(stdout, QIODevice::WriteOnly))
          throw LibraryError(QStringLiteral("Cannot write to standard output: ") + out.errorString());
        library.write(out);
        if (!out.flush())
          throw LibraryError(QStringLiteral("Cannot write to standard output: ") + out.errorString());
      } else {
        library.saveToFile(output);
      }
    } catch (const LibraryError &e) {
      printLine(stderr, u"tolvane-cli import: " + e.message());
      return 2;
    }
  }
  return exitCode;
}

}  // namespace cli

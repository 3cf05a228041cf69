#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <optional>

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "commands.h"
#include "diagnostic.h"
#include "folderpath.h"
#include "importerror.h"
#include "libraryerror.h"
#include "mibimport.h"
#include "mibreader.h"
#include "mibtext.h"
#include "missingmoduleerror.h"
#include "oidlibrary.h"
#include "processinfo.h"

namespace cli {

namespace {

constexpr char kImportUsage[] =
    "usage: tolvane-cli import [--user-dir DIR] [--std-dir DIR] [--mib-dir DIR]... [--program-dir DIR] "
    "[-o OUT.vqlib] [--units-clause] [--verbose] FILE...\n";

// The import command's arguments.
struct ImportArguments {
  QString userDir, stdDir, programDir, output;
  QStringList mibDirs;  // each with a trailing separator
  bool verbose = false;
  ImportOptions entries;  // --units-clause
  QStringList files;
};

// The options and files of `args`, or nothing after printing why they cannot be used.
std::optional<ImportArguments> readOptions(const QStringList &args) {
  ImportArguments options;
  bool optionsEnded = false;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString &arg = args[i];
    if (optionsEnded) {
      options.files.append(arg);
      continue;
    }
    auto value = [&](QString &into) {
      if (i + 1 >= args.size()) return false;
      into = args[++i];
      return true;
    };
    bool ok = true;
    if (arg == u"--user-dir")
      ok = value(options.userDir);
    else if (arg == u"--std-dir")
      ok = value(options.stdDir);
    else if (arg == u"--mib-dir") {
      QString dir;
      ok = value(dir);
      if (ok)  // "--mib-dir ''" has always named the root folder
        options.mibDirs.append(folderpath::withTrailingSeparator(dir, EmptyFolder::Root));
    } else if (arg == u"--program-dir")
      ok = value(options.programDir);
    else if (arg == u"-o" || arg == u"--output")
      ok = value(options.output);
    else if (arg == u"--verbose" || arg == u"-v")
      options.verbose = true;
    else if (arg == u"--units-clause")
      options.entries.unitsFromClause = true;
    else if (arg == u"--")  // the arguments after it are files, whatever they start with
      optionsEnded = true;
    else if (arg.startsWith(u'-') && arg.size() > 1) {
      printText(stderr, QStringLiteral("tolvane-cli import: unknown option \"") + arg +
                            QStringLiteral("\"\n") + QLatin1StringView(kImportUsage));
      return std::nullopt;
    } else
      options.files.append(arg);
    if (!ok) {
      printText(stderr, QStringLiteral("tolvane-cli import: option \"") + arg +
                            QStringLiteral("\" needs a value\n") + QLatin1StringView(kImportUsage));
      return std::nullopt;
    }
  }
  if (options.files.isEmpty()) {
    std::fputs(kImportUsage, stderr);
    return std::nullopt;
  }
  return options;
}

// A one-line progress display on a terminal, redrawn at most ten times a second.
class ProgressLine {
public:
  explicit ProgressLine(bool enabled) : m_enabled(enabled) { m_timer.start(); }
  ~ProgressLine() { clear(); }

  void show(const QString &text) {
    if (!m_enabled || (m_shown && m_timer.elapsed() < 100)) return;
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
    if (!m_enabled || !m_shown) return;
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

// The observer of the run: status texts to `reports` when verbose, progress on the terminal's
// line, each led by the name of the file being imported (`current`, read at every report).
ImportObserver observerOf(const ImportArguments &options, std::FILE *reports, ProgressLine &progress,
                          const QString &current) {
  ImportObserver observer;
  observer.verbosity = options.verbose ? 2 : 0;
  if (options.verbose) observer.onStatus = [reports](const QString &s) { printLine(reports, s); };
  if (progress.enabled())
    observer.onProgress = [&progress, &current](ProgressKind kind, const QString &text,
                                                const QString &detail) {
      // The words the line has always shown: "counterprog" stands before the processing count.
      QString shown = text;
      if (kind == ProgressKind::Processing)
        shown.prepend(QStringLiteral("counterprog "));
      else if (!detail.isEmpty())
        shown += u' ' + detail;
      progress.show(current + u": " + shown);
    };
  return observer;
}

// How the import of one file ended, for the run's exit code.
enum class FileOutcome {
  Complete,    // imported, every object resolved
  Incomplete,  // imported, with an object whose OID stops short of iso (exit code 1)
  Refused,     // a parse error: nothing of the file imported (exit code 1)
  Stopped,     // an import error: the run ends here, keeping what it imported (exit code 1)
  Unreadable,  // a file that cannot be read: the run ends, keeping what it imported (exit code 2)
};

// Prints a parse error as a compiler would, with notes on the folders searched for a missing
// module and on an error that lies in a module `file` needs.
void printParseError(const ParseError &e, const QString &file) {
  const ReadResult<QString> read = mibtext::readFile(e.fileName());
  const QString text = read ? *read : QString();
  std::fflush(stdout);
  printDiagnostic(stderr, e.fileName(), text, e.position(), e.message());
  if (const auto *missing = dynamic_cast<const MissingModuleError *>(&e))
    printLine(stderr, e.fileName() + QStringLiteral(": note: folders searched for ") + missing->module() +
                          QStringLiteral(": ") + missing->searchedFolders().join(QStringLiteral(", ")));
  if (QFileInfo(e.fileName()) != QFileInfo(file))
    printLine(stderr, file + QStringLiteral(": note: the error is in a module this file needs; nothing of it "
                                            "was imported"));
}

// Imports `file` into `library` and prints its report to `reports`, or its error.
FileOutcome importFile(OidLibrary &library, const QString &file, const ImportFolders &folders,
                       ImportSession &session, const ImportObserver &observer, const ImportOptions &options,
                       ProgressLine &progress, std::FILE *reports) {
  try {
    const ImportResult result = importMibFile(library, file, folders, session, observer, options);
    progress.clear();
    QStringList report;
    result.statistics.report(report);
    for (const QString &line : std::as_const(report)) printLine(reports, line);
    return result.complete ? FileOutcome::Complete : FileOutcome::Incomplete;
  } catch (const ParseError &e) {
    progress.clear();
    printParseError(e, file);
    return FileOutcome::Refused;
  } catch (const FileError &e) {
    progress.clear();
    std::fflush(stdout);
    printLine(stderr, u"tolvane-cli import: " + e.message());
    return FileOutcome::Unreadable;
  } catch (const ImportError &e) {
    // As in the editor, the files after it are skipped and the entries imported so far stay.
    progress.clear();
    std::fflush(stdout);
    printLine(stderr, u"tolvane-cli import: " + file + u": " + e.message());
    return FileOutcome::Stopped;
  }
}

// Whether `output` names the standard output: "-", one of the names the system gives it, or
// whatever file the standard output is open on.
bool namesStandardOutput(const QString &output) {
  if (output == u"-" || output == u"/dev/stdout" || output == u"/dev/fd/1" || output == u"/proc/self/fd/1")
    return true;
#ifndef _WIN32
  struct stat target {
  }, out{};
  return ::stat(QFile::encodeName(output).constData(), &target) == 0 && ::fstat(1, &out) == 0 &&
         target.st_dev == out.st_dev && target.st_ino == out.st_ino;
#else
  return false;
#endif
}

// Writes the library to `output`, or to standard output when `toStandardOutput`. Prints why and
// returns false when it cannot be written.
bool writeLibrary(const OidLibrary &library, const QString &output, bool toStandardOutput) {
  try {
    if (toStandardOutput) {
      std::fflush(stdout);
      QFile out;
      if (!out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw LibraryError(QStringLiteral("Cannot write to standard output: ") + out.errorString());
      library.write(out);
      if (!out.flush())
        throw LibraryError(QStringLiteral("Cannot write to standard output: ") + out.errorString());
    } else {
      // A FIFO or a device named by the user is written into, as a shell redirection would.
      library.saveToFile(output, SpecialTarget::WriteInto);
    }
  } catch (const LibraryError &e) {
    printLine(stderr, u"tolvane-cli import: " + e.message());
    return false;
  }
  return true;
}

}  // namespace

// Imports the files in order into one library, as the editor's import command does, printing
// each file's report; a parse error ends that file and the run goes on with the next.
int runImport(const QStringList &args) {
  const std::optional<ImportArguments> options = readOptions(args);
  if (!options) return 2;

  const QString programDir = options->programDir.isEmpty() ? programFolderPath() : options->programDir;
  // The session and the library live until the process ends, which follows this command: freeing
  // every parsed module and entry first would only cost time.
  ImportSession &session = *new ImportSession{ProgramFolder(programDir)};
  ImportFolders folders;
  folders.standard = folderpath::withTrailingSeparator(
      options->stdDir.isEmpty() ? session.program().stdmibDir() : options->stdDir, EmptyFolder::Root);
  folders.extra = folderpath::extraMibFolders(options->mibDirs, session.files());

  // "-o -" (or any name of the standard output) writes the library to standard output; reports
  // and status texts then go to the error stream, so that the library stays whole.
  const bool toStandardOutput = !options->output.isEmpty() && namesStandardOutput(options->output);
  std::FILE *const reports = toStandardOutput ? stderr : stdout;
  OidLibrary &library = *new OidLibrary;
  ProgressLine progress(!options->verbose && isatty(fileno(stderr)));
  QString current;
  const ImportObserver observer = observerOf(*options, reports, progress, current);

  int exitCode = 0;
  bool imported = false;             // whether a file was imported, so that there is something to write
  const ImportBatch batch(session);  // the files of one run see the folders as they were at its start
  for (const QString &file : options->files) {
    current = QFileInfo(file).fileName();
    folders.user = folderpath::withTrailingSeparator(
        options->userDir.isEmpty() ? QFileInfo(file).absolutePath() : options->userDir, EmptyFolder::Root);
    const FileOutcome outcome =
        importFile(library, file, folders, session, observer, options->entries, progress, reports);
    if (outcome == FileOutcome::Unreadable) {
      // As after an import error, the files after it are skipped and what was imported is
      // written; a run that imported nothing writes nothing.
      exitCode = 2;
      break;
    }
    imported = imported || outcome == FileOutcome::Complete || outcome == FileOutcome::Incomplete;
    if (outcome != FileOutcome::Complete) exitCode = 1;
    if (outcome == FileOutcome::Stopped) break;
  }

  if (exitCode == 2 && !imported) return 2;
  if (!options->output.isEmpty() && !writeLibrary(library, options->output, toStandardOutput)) return 2;
  if (!finishOutput(stdout, QStringLiteral("tolvane-cli import"))) return 2;
  return exitCode;
}

}  // namespace cli

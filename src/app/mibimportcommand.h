#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include "mibimport.h"
#include "programfolder.h"

class QWidget;
class OidLibrary;
class ImportProgressWindow;
class ImportLogWindow;
class UserDialogs;

// The import of chosen MIB files into the edited library, one file after the other, with the
// progress window, the parse-error dialog and the log window. The main window keeps one for its
// whole run; it also keeps the import session, whose module caches speed up later imports.
// Each import reports its status texts and progress to it.
class MibImportCommand final {
public:
  MibImportCommand(ProgramFolder program, OidLibrary &library, QWidget *owner, ImportProgressWindow &progress,
                   ImportLogWindow &log, UserDialogs &dialogs);
  Q_DISABLE_COPY_MOVE(MibImportCommand)

  // The standard folder of the program, ending in a separator.
  QString standardFolder() const;

  // Imports the files in order (the user folder ends in a separator), making the entries as
  // `options` say, and shows the log window with the outcome. Modules that neither the user folder nor the
  // standard folder holds are searched in `mibFolders` (the editor's list), then in net-snmp's folders
  // (folderpath::extraMibFolders).
  // An error other than a parse error the user skips ends the run, as does Cancel in the
  // progress window (read between files). A run of several files starts its log with a summary:
  // files imported, failed and skipped, entries added, and the files that failed. Afterwards
  // the status texts of the run are in logLines until finish().
  void importFiles(const QStringList &files, const QString &userFolder, const QStringList &mibFolders = {},
                   const ImportOptions &options = {});
  // Ends the run: returns its status texts and forgets them and the reports.
  QStringList finish();

  // What became of one file of a run.
  enum class FileOutcome {
    Imported,    // read, every object placed
    Incomplete,  // read, but some OIDs do not reach iso
    Failed,      // a parse error, shown to the user, who went on with the next file
    Skipped,     // a parse error the user chose to skip for the whole run
  };
  // Imports one file; a parse error is shown in the parse-error dialog: "Skip This File" gives
  // Failed, "Skip All Like This" Failed as well and Skipped for later files with the same
  // message, "Cancel Import" raises an error with the parse error's message. `log`: whether the
  // file's report joins reportLines. `extraFolders` are searched after the user and standard
  // folders.
  FileOutcome importFile(const QString &path, const QString &userFolder, bool log,
                         const QString &standardFolder, const QStringList &extraFolders = {},
                         const ImportOptions &options = {});
  // Receives the library's status texts while a run is going on.
  void reportStatus(const QString &text);

  bool running() const { return m_logLines.has_value(); }
  const QStringList &logLines() const { return *m_logLines; }
  const QStringList &reportLines() const { return *m_reportLines; }
  ImportSession &session() { return m_session; }

private:
  // What a run of files came to, for the summary at the top of its log.
  struct RunSummary {
    int chosen = 0;
    int reached = 0;  // files whose import started
    int imported = 0;
    int failed = 0;
    int skipped = 0;
    int entriesAdded = 0;
    QStringList failures;         // "file: message" of each file that failed or was skipped
    QStringList skippedMessages;  // parse errors skipped without asking for the rest of the run
  };

  void showLog(const QStringList &lines);
  QStringList summaryLines() const;

  ImportSession m_session;
  OidLibrary &m_library;
  QWidget *m_owner;
  ImportProgressWindow &m_progress;
  ImportLogWindow &m_log;
  UserDialogs &m_dialogs;
  std::optional<QStringList> m_logLines;
  std::optional<QStringList> m_reportLines;
  RunSummary m_run;
};

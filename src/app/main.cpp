#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTimer>

#include <csignal>

#include <cstdio>

#include "filedrophandler.h"
#include "mainwindow.h"
#include "qtuserdialogs.h"
#include "settingsstore.h"
#include "version.h"

namespace {

// Saves a picture of the window once the files named at start are open (the window's own
// start-up work runs first, queued before this), then ends the program. For documentation and
// bug reports; the exit status says whether the picture was written.
void saveScreenshotAndQuit(MainWindow &window, const QString &path) {
  QTimer::singleShot(500, &window, [&window, path] {
    const bool saved = window.grab().save(path);
    if (!saved) std::fprintf(stderr, "tolvane: cannot write the picture to %s\n", qPrintable(path));
    QCoreApplication::exit(saved ? 0 : 2);
  });
}

}  // namespace

int main(int argc, char *argv[]) {
#ifdef SIGXFSZ
  // A save beyond the file-size limit then fails with "File too large" like any write error,
  // instead of ending the program without a word.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tolvane"));
  QApplication::setOrganizationName(QStringLiteral("Quandrel"));
  QApplication::setApplicationVersion(QStringLiteral(TOLVANE_VERSION));
  QApplication::setDesktopFileName(QStringLiteral("tolvane"));

  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Edits OID libraries made from SNMP MIB modules. A library file (.vqlib) named on the "
                     "command line opens, MIB files named there are imported into it; each further "
                     "library opens in a window of its own."));
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption screenshot(
      QStringLiteral("screenshot"),
      QStringLiteral("Save a picture of the window to <file> (PNG) once the files are open, then exit."),
      QStringLiteral("file"));
  parser.addOption(screenshot);
  parser.addPositionalArgument(QStringLiteral("files"),
                               QStringLiteral("Library files (.vqlib) to open, MIB files to import."),
                               QStringLiteral("[files...]"));
  parser.process(app);

  // Arguments whose bytes are not valid UTF-8 decode to another name: such a file is not opened
  // (another file of the decoded name may exist) and the user is told.
  QSet<QString> lossy;
  for (int i = 1; i < argc; ++i) {
    const QByteArray raw(argv[i]);
    if (QFile::encodeName(QFile::decodeName(raw)) != raw) lossy.insert(QFile::decodeName(raw));
  }

  // As a file manager passes them: the first library opens here, the others each in a program
  // of their own; every other file is a MIB file to import.
  QStringList libraries, mibFiles, undecodable;
  for (const QString &file : parser.positionalArguments()) {
    if (lossy.contains(file))
      undecodable.append(file);
    else if (FileDropHandler::isLibraryFile(file))
      libraries.append(file);
    else
      mibFiles.append(file);
  }
  for (const QString &other : libraries.mid(1))
    QProcess::startDetached(QApplication::applicationFilePath(), {QStringLiteral("--"), other});

  const std::unique_ptr<SettingsStore> settings = SettingsStore::openDefault();
  QtUserDialogs dialogs;
  MainWindow window(ProgramFolder::forExecutable(QApplication::applicationDirPath()), *settings, dialogs,
                    libraries.value(0));
  if (!mibFiles.isEmpty()) window.importFilesAtStart(mibFiles);
  window.show();
  if (!undecodable.isEmpty())
    QTimer::singleShot(0, &window, [&] {
      dialogs.message(
          &window, QMessageBox::Warning,
          QStringLiteral("These files given on the command line were not opened: their names are not "
                         "valid UTF-8, so they cannot be named exactly.\n") +
              undecodable.join(u'\n'),
          QMessageBox::Ok);
    });
  if (parser.isSet(screenshot)) saveScreenshotAndQuit(window, parser.value(screenshot));
  return app.exec();
}

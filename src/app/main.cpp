#include <QApplication>
#include <QFile>
#include <QTimer>

#include <csignal>

#include "mainwindow.h"
#include "qtuserdialogs.h"
#include "settingsstore.h"

int main(int argc, char *argv[]) {
#ifdef SIGXFSZ
  // A save beyond the file-size limit then fails with "File too large" like any write error,
  // instead of ending the program without a word.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tolvane"));
  QApplication::setOrganizationName(QStringLiteral("Quandrel"));

  const std::unique_ptr<SettingsStore> settings = SettingsStore::openDefault();
  QtUserDialogs dialogs;
  // One optional argument: a library file to open; further arguments are ignored. QApplication
  // has taken its own options out of argv. The name is taken from the bytes, and only when no
  // other name would be read from them (a name that is not valid UTF-8 is not opened).
  QString commandLineFile;
  bool undecodable = false;
  if (argc > 1) {
    const QByteArray raw(argv[1]);
    commandLineFile = QFile::decodeName(raw);
    undecodable = QFile::encodeName(commandLineFile) != raw;
  }
  MainWindow window(ProgramFolder(QApplication::applicationDirPath()), *settings, dialogs,
                    undecodable ? QString() : commandLineFile);
  window.show();
  if (undecodable)
    QTimer::singleShot(0, &window, [&] {
      dialogs.message(&window, QMessageBox::Warning,
                      QStringLiteral("The file \"") + commandLineFile +
                          QStringLiteral("\" given on the command line was not opened: its name is not valid "
                                         "UTF-8, so it cannot be named exactly."),
                      QMessageBox::Ok);
    });
  return app.exec();
}

// The cost of the window around the work (offscreen):
//  - importing MIB files with "Import MIB File..." (progress window, event rounds, log window,
//    tree rebuild) against importMibFile on the same files and session state with no window;
//  - "Find Next" over every node of a 50,000-entry tree without a match, and Replace over it,
//    against a plain loop over the library's entries doing the same text work.
//   build/bin/bench_windows [MIB FILES...]
// (default: AIRESPACE-WIRELESS-MIB of cisco/, the largest file there whose imports that folder
// and stdmib/ hold; each file is searched for its modules in its own folder)
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include "entrysearch.h"
#include "importprogresswindow.h"
#include "librarydocument.h"
#include "mainwindow.h"
#include "mibimport.h"
#include "mibimportcommand.h"
#include "mibreader.h"
#include "oidlibrary.h"
#include "searchdialog.h"
#include "settingsstore.h"
#include "treesearch.h"
#include "userdialogs.h"

namespace {

class BenchDialogs final : public UserDialogs {
public:
  QStringList files;
  int notFound = 0;
  QMessageBox::StandardButton message(QWidget *, QMessageBox::Icon, const QString &,
                                      QMessageBox::StandardButtons) override {
    ++notFound;
    return QMessageBox::Ok;
  }
  QString openFileName(QWidget *, const FileDialogRequest &) override { return {}; }
  QString saveFileName(QWidget *, const FileDialogRequest &) override { return {}; }
  QStringList openFileNames(QWidget *, const FileDialogRequest &) override { return files; }
  // Parse errors count as "Cancel import" would not: the run goes on (Retry).
  void runModal(QDialog &dialog) override { dialog.done(dialog.objectName() == u"perror" ? 2 : 1); }
  bool openDocument(const QString &) override { return true; }
};

double ms(const QElapsedTimer &t) {
  return double(t.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char *argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QStringList files = app.arguments().mid(1);
  if (files.isEmpty()) {
    const QString file = QStringLiteral(TOLVANE_SHARED_DIR "/mibs/cisco/AIRESPACE-WIRELESS-MIB.my");
    if (QFileInfo::exists(file)) files << file;
  }
  if (files.isEmpty()) {
    std::fprintf(stderr, "no MIB files (give some, or provide ../shared)\n");
    return 2;
  }
  const ProgramFolder program(QStringLiteral(TOLVANE_BIN_DIR));
  const QString stdFolder = program.stdmibDir() + u'/';
  QTemporaryDir dir;
  SettingsStore settings(dir.filePath(QStringLiteral("settings.ini")));
  BenchDialogs dialogs;
  MainWindow mainWindow(program, settings, dialogs, QString());
  mainWindow.show();
  QCoreApplication::processEvents();

  std::printf("import of %lld files (first run parses, later runs reuse parsed modules)\n",
              static_cast<long long>(files.size()));
  ImportSession session(program);
  for (int run = 1; run <= 3; ++run) {
    QElapsedTimer t;
    t.start();
    OidLibrary library;
    for (const QString &file : files) {
      try {
        importMibFile(library, file, ImportFolders{QFileInfo(file).absolutePath() + u'/', stdFolder, {}},
                      session);
      } catch (const std::exception &) {
        // Counted like a file the window's run skips.
      }
    }
    const double core = ms(t);
    mainWindow.document().library().clear();
    dialogs.files = files;
    const int reports = mainWindow.progressWindow()->reportCount();
    const int rounds = mainWindow.progressWindow()->eventRounds();
    t.restart();
    mainWindow.importMibFiles();
    const double window = ms(t);
    std::printf(
        "  run %d: window %8.1f ms, core %8.1f ms, ratio %.2f  (%d entries, %d reports, %d event rounds)\n",
        run, window, core, window / core, mainWindow.document().library().count(),
        mainWindow.progressWindow()->reportCount() - reports,
        mainWindow.progressWindow()->eventRounds() - rounds);
    mainWindow.document().setChanged(false);
  }

  // A large library: Find Next that finds nothing visits every node; Replace changes every name.
  const int entries = 50000;
  mainWindow.document().library().clear();
  for (int i = 0; i < entries; ++i) {
    auto entry = std::make_unique<OidEntry>();
    entry->name =
        QStringLiteral("VENDOR-MIB-%1|group %2|counter %3 in octets").arg(i / 500).arg(i / 25).arg(i);
    entry->description = QStringLiteral("The number of octets counted by counter %1.").arg(i);
    mainWindow.document().library().add(std::move(entry));
  }
  mainWindow.rebuildTree();
  SearchOptions options;
  options.findText = QStringLiteral("no such text");
  options.inDescription = true;
  mainWindow.searchDialog()->findEdit()->setText(options.findText);
  mainWindow.searchDialog()->descriptionBox()->setChecked(true);
  QElapsedTimer t;
  t.start();
  mainWindow.findNextEntry();
  const double find = ms(t);
  t.restart();
  int hits = 0;
  for (int i = 0; i < mainWindow.document().library().count(); ++i)
    hits += entrysearch::matches(*mainWindow.document().library().entry(i), options);
  const double findLoop = ms(t);
  std::printf(
      "find without a match over %d entries: window %.1f ms, loop %.1f ms, ratio %.2f (%d not found, %d "
      "hits)\n",
      entries, find, findLoop, find / findLoop, dialogs.notFound, hits);

  mainWindow.searchDialog()->findEdit()->setText(QStringLiteral("octets"));
  mainWindow.searchDialog()->replaceEdit()->setText(QStringLiteral("bytes"));
  options.findText = QStringLiteral("bytes");
  options.replaceText = QStringLiteral("octets");
  t.restart();
  mainWindow.search().replaceAll(mainWindow.document().library());
  mainWindow.rebuildTree();
  const double replace = ms(t);
  t.restart();
  for (int i = 0; i < mainWindow.document().library().count(); ++i)
    entrysearch::replaceIn(*mainWindow.document().library().entry(i), options);
  const double replaceLoop = ms(t);
  std::printf("replace over %d entries (with its tree rebuild): window %.1f ms, loop %.1f ms, ratio %.2f\n",
              entries, replace, replaceLoop, replace / replaceLoop);
  mainWindow.document().setChanged(false);
  return 0;
}

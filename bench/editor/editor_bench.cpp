// The editor's daily-work commands on large libraries (offscreen), each against a peer in the
// same run:
//  - the filter box over a generated library of 50,000 entries, typed key by key (and cleared
//    with Esc), against a plain rebuild of the whole tree; goal: under 50 ms per keystroke;
//  - undo and redo of an import through the window, against the import itself, for the largest
//    file of cisco/ and for the largest one whose imports cisco/ holds (AIRESPACE-WIRELESS-MIB),
//    into an empty library and into the 50,000 entries; goal: undo under 0.5 s;
//  - the filter box on the library made from every file of cisco/ (tolvane-cli import into a
//    temporary file; skipped without the files), typed and deleted key by key; goal: median under
//    50 ms and slowest under 100 ms per keystroke;
//  - Apply of one field on the 50,000 entries (two snapshots of the library for its undo step),
//    against the tree rebuild.
//   build/bin/bench_editor [ENTRIES | cisco]
#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QUndoStack>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "entryfilter.h"
#include "filterbox.h"
#include "librarydocument.h"
#include "libraryhistory.h"
#include "librarytreemodel.h"
#include "librarytreeview.h"
#include "mainwindow.h"
#include "oidlibrary.h"
#include "settingsstore.h"
#include "userdialogs.h"

namespace {

class BenchDialogs final : public UserDialogs {
public:
  QStringList files;
  QMessageBox::StandardButton message(QWidget *, QMessageBox::Icon, const QString &,
                                      QMessageBox::StandardButtons) override {
    return QMessageBox::No;
  }
  QString openFileName(QWidget *, const FileDialogRequest &) override { return {}; }
  QString saveFileName(QWidget *, const FileDialogRequest &) override { return {}; }
  QStringList openFileNames(QWidget *, const FileDialogRequest &) override { return files; }
  // Parse errors go on with the next file (Retry); the log window closes at once.
  void runModal(QDialog &dialog) override { dialog.done(dialog.objectName() == u"perror" ? 2 : 1); }
  bool openDocument(const QString &) override { return true; }
};

double ms(const QElapsedTimer &t) {
  return double(t.nsecsElapsed()) / 1e6;
}

// Agents of 20 groups, groups of 25 entries, descriptions of a few lines as MIB files have them.
void fill(OidLibrary &library, int entries) {
  library.clear();
  for (int i = 0; i < entries; ++i) {
    auto entry = std::make_unique<OidEntry>();
    entry->name =
        QStringLiteral("VENDOR-MIB-%1|group %2|counter %3 in octets").arg(i / 500).arg(i / 25).arg(i);
    entry->oid = QStringLiteral("1.3.6.1.4.1.9.%1.%2").arg(i / 25).arg(i % 25);
    entry->indicator = QStringLiteral("Counter %1").arg(i);
    entry->description =
        QStringLiteral(
            "The number of octets counted by counter %1 since the agent was last "
            "re-initialized.\r\nDiscontinuities in the value of this counter can occur at "
            "re-initialization of the management system, and at other times as indicated by the "
            "value of the discontinuity time.")
            .arg(i);
    library.add(std::move(entry));
  }
}

// Heap memory in use (glibc), which unlike the resident size does not hide reused blocks.
double heapMegabytes() {
  return double(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// A rebuild of the whole tree, painted.
double rebuildTime(MainWindow &window) {
  std::vector<double> times;
  for (int run = 0; run < 5; ++run) {
    QElapsedTimer t;
    t.start();
    window.rebuildTree();
    QApplication::processEvents();
    times.push_back(ms(t));
  }
  return median(times);
}

void benchFilter(MainWindow &window, int entries) {
  fill(window.document().library(), entries);
  window.document().history().reset();
  const double rebuild = rebuildTime(window);
  std::printf("filter over %d entries; peer: a rebuild of the whole tree, %.1f ms\n", entries, rebuild);
  // The box gets the focus first, as a click or Tab gives it; the entries' texts are read then.
  QElapsedTimer focus;
  focus.start();
  window.activateWindow();
  window.filterBox()->setFocus();
  QApplication::processEvents();
  std::printf("  focus into the box (the texts are read): %.1f ms\n", ms(focus));
  std::printf("  %-16s %8s %10s %8s\n", "text", "ms", "matches", "ratio");
  const QString text = QStringLiteral("counter 4999");
  std::vector<double> keystrokes;
  for (qsizetype typed = 1; typed <= text.size(); ++typed) {
    QElapsedTimer t;
    t.start();
    window.filterBox()->setText(text.left(typed));
    QApplication::processEvents();  // the tree painted with its matches
    const double time = ms(t);
    keystrokes.push_back(time);
    std::printf("  %-16s %8.1f %10d %8.2f\n", qPrintable(u'"' + text.left(typed) + u'"'), time,
                window.filter().matchCount(), time / rebuild);
  }
  // Backspace back to one letter, then Esc.
  for (qsizetype typed = text.size() - 1; typed >= 1; --typed) {
    QElapsedTimer t;
    t.start();
    window.filterBox()->setText(text.left(typed));
    QApplication::processEvents();
    keystrokes.push_back(ms(t));
  }
  QElapsedTimer t;
  t.start();
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(window.filterBox(), &escape);
  QApplication::processEvents();
  const double cleared = ms(t);
  std::printf(
      "  typing and deleting, %zu keystrokes: median %.1f ms, slowest %.1f ms (goal: under 50 ms); "
      "Esc %.1f ms\n",
      keystrokes.size(), median(keystrokes), *std::max_element(keystrokes.begin(), keystrokes.end()),
      cleared);
}

// Keys typed into the filter box one by one, each timed until the window has handled it and
// painted; then the time until the tree shows the matches of the last text.
struct TypingTimes {
  std::vector<double> keystrokes;
  std::vector<double> settled;  // per text: from its last key until the tree shows its matches
};

void typeInto(MainWindow &window, const QString &text, TypingTimes &times, bool print) {
  FilterBox *box = window.filterBox();
  for (qsizetype typed = 1; typed <= text.size(); ++typed) {
    QElapsedTimer t;
    t.start();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text.mid(typed - 1, 1));
    QApplication::sendEvent(box, &press);
    QApplication::processEvents();
    const double time = ms(t);
    times.keystrokes.push_back(time);
    if (print) std::printf("    key %-24s %8.1f ms\n", qPrintable(u'"' + text.left(typed) + u'"'), time);
  }
  QElapsedTimer t;
  t.start();
  while (window.filter().text() != box->text() && t.elapsed() < 5000) {
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  }
  QApplication::processEvents();
  times.settled.push_back(ms(t));
  if (print)
    std::printf("    tree shows %d matches %.1f ms after the last key\n", window.filter().matchCount(),
                ms(t));
}

void clearBox(MainWindow &window, TypingTimes &times) {
  FilterBox *box = window.filterBox();
  while (!box->text().isEmpty()) {
    QElapsedTimer t;
    t.start();
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(box, &backspace);
    QApplication::processEvents();
    times.keystrokes.push_back(ms(t));
  }
  QElapsedTimer t;
  t.start();
  while (window.filter().isActive() && t.elapsed() < 5000) {
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  }
  QApplication::processEvents();
  times.settled.push_back(ms(t));
}

// The filter on a real library: every file of cisco/ imported once with tolvane-cli into a
// temporary file, opened in the window, then texts typed and deleted key by key as a user does.
void benchRealLibrary(MainWindow &window, const QString &cisco) {
  QTemporaryDir folder;
  const QString library = folder.filePath(QStringLiteral("cisco.vqlib"));
  QStringList arguments = {QStringLiteral("import"), QStringLiteral("--program-dir"),
                           QStringLiteral(TOLVANE_SOURCE_DIR), QStringLiteral("-o"), library};
  for (QDirIterator it(cisco, QDir::Files); it.hasNext();) arguments << it.next();
  QProcess cli;
  cli.setStandardOutputFile(QProcess::nullDevice());
  cli.setStandardErrorFile(QProcess::nullDevice());
  QElapsedTimer t;
  t.start();
  cli.start(QStringLiteral(TOLVANE_BIN_DIR "/tolvane-cli"), arguments);
  if (!cli.waitForFinished(600000) || !QFileInfo::exists(library)) {
    std::printf("filter on the cisco library: tolvane-cli import failed, skipped\n");
    return;
  }
  const double imported = ms(t);
  t.restart();
  if (!window.document().open(library)) {
    std::printf("filter on the cisco library: the imported library does not open, skipped\n");
    return;
  }
  window.rebuildTree(MainWindow::TreePlacement::FirstNode);
  QApplication::processEvents();
  std::printf("filter on the cisco library (%d entries; imported in %.0f ms, opened in %.0f ms)\n",
              window.document().library().count(), imported, ms(t));
  t.restart();
  window.activateWindow();
  window.filterBox()->setFocus();
  QApplication::processEvents();
  std::printf("  focus into the box (the texts are read): %.1f ms\n", ms(t));
  TypingTimes times;
  for (const QString &text : {QStringLiteral("octets"), QStringLiteral("ifIndex"), QStringLiteral("cpmCPU"),
                              QStringLiteral("e"), QStringLiteral("1.3.6.1.4.1.9.9.109")}) {
    std::printf("  typing \"%s\", then deleting it\n", qPrintable(text));
    typeInto(window, text, times, true);
    clearBox(window, times);
  }
  std::printf(
      "  cisco library, %zu keystrokes: median %.1f ms, slowest %.1f ms (goal: median under 50 ms, slowest "
      "under 100 ms); the tree settles %.1f ms (median), %.1f ms (slowest) after the last key\n",
      times.keystrokes.size(), median(times.keystrokes),
      *std::max_element(times.keystrokes.begin(), times.keystrokes.end()), median(times.settled),
      *std::max_element(times.settled.begin(), times.settled.end()));
  window.document().reset();
  window.rebuildTree();
}

void benchApply(MainWindow &window) {
  // The shown entry's indicator, as the panel would store it; two snapshots go with the step.
  const double rebuild = rebuildTime(window);
  OidLibrary &library = window.document().library();
  std::vector<double> times;
  for (int run = 0; run < 5; ++run) {
    OidEntry *entry = library.entry(run * 997);
    QElapsedTimer t;
    t.start();
    window.document().history().record(QStringLiteral("Apply"), entry, [&] {
      entry->indicator += QStringLiteral(" changed");
      return entry;
    });
    times.push_back(ms(t));
  }
  std::printf("undo step of an Apply on %d entries: %.1f ms (peer: tree rebuild %.1f ms, ratio %.2f)\n",
              library.count(), median(times), rebuild, median(times) / rebuild);
  // What the history holds once it is full of such steps.
  const double before = heapMegabytes();
  for (int run = 0; run < LibraryHistory::kStepLimit; ++run) {
    OidEntry *entry = library.entry(run * 331);
    window.document().history().record(QStringLiteral("Apply"), entry, [&] {
      entry->indicator += QStringLiteral("+");
      return entry;
    });
  }
  std::printf("  %d more steps: heap %+.2f MB (%.3f MB a step)\n", LibraryHistory::kStepLimit,
              heapMegabytes() - before, (heapMegabytes() - before) / LibraryHistory::kStepLimit);
}

void benchImportUndo(MainWindow &window, BenchDialogs &dialogs, const QString &file, int entries) {
  fill(window.document().library(), entries);
  window.document().history().reset();
  window.rebuildTree();
  QApplication::processEvents();
  dialogs.files = {file};
  QElapsedTimer t;
  t.start();
  window.importMibFiles();
  QApplication::processEvents();
  const double import = ms(t);
  const int after = window.document().library().count();
  QUndoStack &history = window.document().history().stack();
  if (!history.canUndo()) {
    std::printf("  %-36s into %6d entries: import %7.1f ms, no entry imported: nothing to undo\n",
                qPrintable(QFileInfo(file).fileName()), entries, import);
    return;
  }
  std::vector<double> undos;
  std::vector<double> redos;
  for (int run = 0; run < 3; ++run) {
    t.restart();
    history.undo();
    QApplication::processEvents();
    undos.push_back(ms(t));
    t.restart();
    history.redo();
    QApplication::processEvents();
    redos.push_back(ms(t));
  }
  std::printf(
      "  %-36s into %6d entries: import %7.1f ms (%d entries after); undo %6.1f ms (ratio %.2f), redo "
      "%6.1f ms\n",
      qPrintable(QFileInfo(file).fileName()), entries, import, after, median(undos), median(undos) / import,
      median(redos));
}

}  // namespace

int main(int argc, char *argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // "cisco" runs the real-library case alone.
  const QString argument = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
  const bool ciscoOnly = argument == u"cisco";
  const int entries = !argument.isEmpty() && !ciscoOnly ? argument.toInt() : 50000;

  const ProgramFolder program(QStringLiteral(TOLVANE_BIN_DIR));
  QTemporaryDir folder;
  SettingsStore settings(folder.filePath(QStringLiteral("settings.ini")));
  BenchDialogs dialogs;
  MainWindow window(program, settings, dialogs, QString());
  window.resize(1200, 800);
  window.show();
  QApplication::processEvents();

  const QString cisco = QStringLiteral(TOLVANE_SHARED_DIR "/mibs/cisco");
  if (ciscoOnly) {
    if (QFileInfo(cisco).isDir()) benchRealLibrary(window, cisco);
    return 0;
  }
  benchFilter(window, entries);
  benchApply(window);

  QString largest;
  qint64 largestSize = -1;
  for (QDirIterator it(cisco, QDir::Files); it.hasNext();) {
    const QFileInfo info(it.next());
    if (info.size() > largestSize) {
      largestSize = info.size();
      largest = info.filePath();
    }
  }
  if (largest.isEmpty()) {
    std::printf("no cisco/ MIB files: import undo skipped\n");
    return 0;
  }
  benchRealLibrary(window, cisco);
  std::printf("undo and redo of an import through the window (goal: undo under 500 ms)\n");
  for (const QString &file : QStringList{largest, cisco + QStringLiteral("/AIRESPACE-WIRELESS-MIB.my")}) {
    for (const int base : {0, entries}) benchImportUndo(window, dialogs, file, base);
  }
  window.document().setChanged(false);
  return 0;
}

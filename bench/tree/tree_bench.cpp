// Times rebuildTree on generated libraries of 5,000 and 50,000 entries (offscreen) and reports
// the process's memory: resident before the first rebuild (library loaded) and at its peak.
//   build/bin/bench_tree [ENTRIES...]
//   build/bin/bench_tree --write FILE.vqlib ENTRIES   writes such a library to try the editor on
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

#include <sys/resource.h>

#include <cstdio>
#include <vector>

#include "librarydocument.h"
#include "librarytreemodel.h"
#include "librarytreeview.h"
#include "lookupstore.h"
#include "mainwindow.h"
#include "oidlibrary.h"
#include "settingsstore.h"
#include "userdialogs.h"

namespace {

// Answers every message box with Cancel, gives empty names from both file dialogs, returns from
// runModal without running the dialog and reports success for openDocument, so the window never
// waits for a user during the offscreen run.
class SilentDialogs final : public UserDialogs {
public:
  QMessageBox::StandardButton message(QWidget *, QMessageBox::Icon, const QString &,
                                      QMessageBox::StandardButtons) override {
    return QMessageBox::Cancel;
  }
  QString openFileName(QWidget *, const FileDialogRequest &) override { return {}; }
  QString saveFileName(QWidget *, const FileDialogRequest &) override { return {}; }
  void runModal(QDialog &) override {}
  bool openDocument(const QString &) override { return true; }
};

// Agents of 20 groups, groups of 25 entries: a shape like an import of many modules.
void fill(OidLibrary &library, int entries) {
  library.clear();
  for (int i = 0; i < entries; ++i) {
    auto entry = std::make_unique<OidEntry>();
    entry->name =
        QStringLiteral("VENDOR-MIB-%1|group %2|counter %3 in octets").arg(i / 500).arg(i / 25).arg(i);
    entry->oid = QStringLiteral("1.3.6.1.4.1.9.%1.%2").arg(i / 25).arg(i % 25);
    entry->indicator = QStringLiteral("Counter %1").arg(i);
    entry->units = QStringLiteral("bytes");
    entry->valueMode = i % 3 == 0 ? ValueMode::Difference : ValueMode::Absolute;
    entry->kind = i % 2 == 0 ? EntryKind::Table : EntryKind::Direct;
    entry->description =
        QStringLiteral("The number of octets counted by counter %1.\r\nSecond line of the description.")
            .arg(i);
    // Every tenth entry names one of five lookup tables, since i % 50 of a multiple of ten is 0,
    // 10, 20, 30 or 40.
    if (i % 10 == 0) {
      entry->lookupName = QStringLiteral("oid.vendor-mib.state%1").arg(i % 50);
      NamedLookup *table = library.lookups().lookup(entry->lookupName);
      // The table is filled only while it is still empty, so later entries that share its name
      // reuse the same four rows instead of adding more.
      if (table->rowCount() == 0) {
        const char *labels[] = {"up", "down", "testing", "unknown"};
        for (int row = 0; row < 4; ++row) {
          if (row > 0) table->addRow();
          table->setValue(row, QString::number(row + 1));
          table->setDescription(row, QString::fromLatin1(labels[row]));
        }
      }
    }
    library.add(std::move(entry));
  }
}

// Returns the current resident size in megabytes, read from the VmRSS line, or 0 when the status
// file cannot be opened or has no such line.
double residentMegabytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray &line : status.readAll().split('\n')) {
    // A line such as "VmRSS:   123456 kB" becomes "123456" after the prefix is cut, trimmed and
    // split, giving 123456 / 1024 = 120.6 MB.
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
  }
  return 0;
}

// ru_maxrss is the peak over the whole process, so each row reports the largest peak reached so
// far, not that size's own peak.
long peakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char *argv[]) {
  // Must be set before QApplication is constructed, because the platform plugin is chosen there.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc == 4 && qstrcmp(argv[1], "--write") == 0) {
    OidLibrary library;
    fill(library, QString::fromLocal8Bit(argv[3]).toInt());
    library.saveToFile(QString::fromLocal8Bit(argv[2]));
    return 0;
  }
  std::vector<int> sizes;
  // An argument that is not a number converts to 0 and runs as an empty library.
  for (int i = 1; i < argc; ++i) sizes.push_back(QString::fromLocal8Bit(argv[i]).toInt());
  if (sizes.empty()) sizes = {5000, 50000};

  QTemporaryDir folder;
  SettingsStore settings(folder.filePath(QStringLiteral("settings.ini")));
  SilentDialogs dialogs;
  MainWindow window(ProgramFolder(folder.path()), settings, dialogs, QString());
  window.resize(1200, 800);
  window.show();
  QApplication::processEvents();

  std::printf("%10s %12s %12s %16s %14s\n", "entries", "best ms", "median ms", "RSS before MB",
              "peak RSS MB");
  for (int size : sizes) {
    fill(window.document().library(), size);
    const double before = residentMegabytes();
    std::vector<double> times;
    // Seven runs are sorted, so times.front() is the best run and times[7 / 2] = times[3] is the
    // median.
    for (int run = 0; run < 7; ++run) {
      QElapsedTimer timer;
      timer.start();
      window.rebuildTree();
      QApplication::processEvents();  // includes the first paint of the new tree
      times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf("%10d %12.1f %12.1f %16.1f %14.1f   (%s)\n", size, times.front(), times[times.size() / 2],
                before, static_cast<double>(peakKilobytes()) / 1024.0, qPrintable(window.statusText()));
  }

  // Delete OID on an agent node that holds a tenth of the largest library.
  const int largest = sizes.back();
  // Refills with the last size given, which is the largest one with the default sizes.
  fill(window.document().library(), largest);
  for (int i = 0; i < largest; ++i) {
    OidEntry *entry = window.document().library().entry(i);
    // section(u'|', 1) keeps "group ...|counter ..." and swaps the agent, so a tenth of the
    // entries, 5,000 of 50,000, sit under one agent.
    if (i % 10 == 0) entry->name = QStringLiteral("BIG-MIB|") + entry->name.section(u'|', 1);
  }
  window.rebuildTree();
  QApplication::processEvents();
  // Only deleteSelected is timed; no event processing follows it inside the timed span.
  const QModelIndex agent = window.tree()->libraryModel()->index(0, 0);
  window.tree()->setCurrentIndex(agent);
  QElapsedTimer timer;
  timer.start();
  window.deleteSelected();
  std::printf("Delete OID on an agent of %d entries in %d: %.1f ms (%s)\n", largest / 10, largest,
              static_cast<double>(timer.nsecsElapsed()) / 1e6, qPrintable(window.statusText()));

  return 0;
}

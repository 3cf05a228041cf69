// The editor's check of a 50,000-entry library against the test agent (Debian's snmpd on
// 127.0.0.1): how long it takes through the window, and whether the window keeps repainting
// meanwhile (the longest gap between two repaints of the tree, which is asked to repaint every
// 10 ms, and between two ticks of a 5 ms timer).
//
//   build/bin/bench_device_check                  the measurement (offscreen unless QT_QPA_PLATFORM
//                                                 says otherwise)
//   build/bin/bench_device_check --screenshots DIR   a tour for a display (run under xvfb-run):
//                                                 a tested entry, a minute of watching a counter,
//                                                 the marked tree; each step grabbed from the
//                                                 screen as DIR/device-*.png
#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>

#include <cstdio>

#include "devicecommands.h"
#include "devicedialog.h"
#include "editorpanel.h"
#include "librarydocument.h"
#include "librarytreemodel.h"
#include "librarytreeview.h"
#include "mainwindow.h"
#include "oidlibrary.h"
#include "settingsstore.h"
#include "snmpsession.h"
#include "testagent.h"
#include "userdialogs.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kEntries = 50'000;
constexpr int kColumns = 20;

// Fills the Device dialog with the agent's target and accepts it; answers Ok to messages.
class BenchDialogs final : public UserDialogs {
public:
  SnmpTarget target;
  double interval = 5;
  QMessageBox::StandardButton message(QWidget *, QMessageBox::Icon, const QString &text,
                                      QMessageBox::StandardButtons) override {
    std::printf("message: %s\n", qPrintable(text));
    return QMessageBox::Ok;
  }
  QString openFileName(QWidget *, const FileDialogRequest &) override { return {}; }
  QString saveFileName(QWidget *, const FileDialogRequest &) override { return {}; }
  // dynamic_cast to a reference throws std::bad_cast for any other dialog, so only the Device
  // dialog may be run modally during the bench. The target and interval are copied in before
  // accept, so the window sees them as if typed by a user.
  void runModal(QDialog &dialog) override {
    auto &device = dynamic_cast<DeviceDialog &>(dialog);
    device.setTarget(target);
    device.setInterval(interval);
    device.accept();
  }
  bool openDocument(const QString &) override { return true; }
};

// Units are optional: an empty string leaves the entry's unit type and units at their defaults,
// and any other string makes them Custom with that text.
void addEntry(OidLibrary &library, const QString &name, const QString &oid, EntryKind kind, ValueMode mode,
              const QString &units = {}) {
  auto entry = std::make_unique<OidEntry>();
  entry->name = name;
  entry->oid = oid;
  entry->kind = kind;
  entry->valueMode = mode;
  if (!units.isEmpty()) {
    entry->unitType = UnitType::Custom;
    entry->units = units;
  }
  library.add(std::move(entry));
}

// As bench_probe builds it: every variable of the agent's MIB-2, then tables the agent lacks.
void buildLargeLibrary(OidLibrary &library, const SnmpTarget &target) {
  SnmpSession session(target);
  // At most half of kEntries rows come from the agent, so at least half the library is the
  // generated tables below.
  const WalkResult all = session.walk({1, 3, 6, 1, 2, 1}, kEntries / 2);
  // Each variable is filed under its parent OID. For example, 1.3.6.1.2.1.1.3.0 is named
  // "MIB-2|1.3.6.1.2.1.1.3|1.3.6.1.2.1.1.3.0".
  for (const VarBind &row : all.rows)
    addEntry(library,
             u"MIB-2|"_s + oidToString(row.oid.first(row.oid.size() - 1)) + u'|' + oidToString(row.oid),
             oidToString(row.oid), EntryKind::Direct, ValueMode::Absolute);
  // Tables of kColumns columns are added until the count reaches kEntries, and the inner test can
  // stop partway through a table. For example, 3,000 walked rows leave 47,000 entries, which is
  // 2,350 full tables.
  for (int t = 1; library.count() < kEntries; ++t)
    for (int c = 1; c <= kColumns && library.count() < kEntries; ++c)
      addEntry(library, u"BENCH-MIB|table "_s + QString::number(t) + u"|column "_s + QString::number(c),
               u"1.3.6.1.4.1.123456.%1.1.1.%2"_s.arg(t).arg(c), EntryKind::Table, ValueMode::Absolute);
}

// A few entries of the agent, a lookup table and loopback's octet counter (which the SNMP traffic
// itself makes grow), for the screenshots.
void buildTourLibrary(OidLibrary &library) {
  const QString root = oidToString(TestAgent::testRoot());
  addEntry(library, u"TEST-MIB|fixed|gauge"_s, root + u".1.3.0"_s, EntryKind::Direct, ValueMode::Absolute,
           u"k"_s);
  // The library is empty on entry, so index 0 is the gauge just added; its scale is set after
  // adding.
  library.entry(0)->scale = u"1000"_s;
  addEntry(library, u"TEST-MIB|fixed|description"_s, root + u".1.2.0"_s, EntryKind::Direct,
           ValueMode::String);
  addEntry(library, u"TEST-MIB|fixed|missing"_s, root + u".1.99.0"_s, EntryKind::Direct, ValueMode::Absolute);
  addEntry(library, u"TEST-MIB|table|name"_s, root + u".2.1.1.2"_s, EntryKind::Table, ValueMode::String);
  addEntry(library, u"TEST-MIB|table|load"_s, root + u".2.1.1.3"_s, EntryKind::Table, ValueMode::Absolute,
           u"%"_s);
  addEntry(library, u"TEST-MIB|counter|growing"_s, oidToString(TestAgent::growingCounter()),
           EntryKind::Direct, ValueMode::Difference, u"#"_s);
  addEntry(library, u"IF-MIB|ifTable|lo ifAdminStatus"_s, u"1.3.6.1.2.1.2.2.1.7.1"_s, EntryKind::Direct,
           ValueMode::Absolute);
  // The last entry added is ifAdminStatus. Its lookup name is set before the lookup table of that
  // name is fetched and filled.
  library.entry(library.count() - 1)->lookupName = u"ifadminstatus"_s;
  NamedLookup *table = library.lookups().lookup(u"ifadminstatus"_s);
  const char *const states[] = {"up", "down", "testing"};
  // Row 0 is written without addRow, so the table is taken to start with one row. Rows 1 and 2 are
  // added, giving values 1, 2 and 3 described as up, down and testing.
  for (int i = 0; i < 3; ++i) {
    if (i > 0) table->table().addRow();
    table->table().setValue(i, QString::number(i + 1));
    table->table().setDescription(i, QString::fromLatin1(states[i]));
  }
  addEntry(library, u"IF-MIB|ifTable|lo ifInOctets"_s, u"1.3.6.1.2.1.2.2.1.10.1"_s, EntryKind::Direct,
           ValueMode::Difference, u"bytes"_s);
}

// Polls the condition, then runs events for up to 20 ms a pass. A late pass can therefore overrun
// the timeout by about that much, and events keep flowing while waiting.
void waitFor(const std::function<bool()> &done, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Keeps the event loop running for the whole time, since the condition never holds.
void pause(int ms) {
  waitFor([] { return false; }, ms);
}

// Depth-first search over column 0 that returns the first node whose entry has this name. Nodes
// without an entry are only descended into, and an invalid index means no match.
QModelIndex findEntry(LibraryTreeModel &model, const QString &name, const QModelIndex &parent = {}) {
  for (int row = 0; row < model.rowCount(parent); ++row) {
    const QModelIndex index = model.index(row, 0, parent);
    if (model.entry(index) && model.entry(index)->name == name) return index;
    if (QModelIndex found = findEntry(model, name, index); found.isValid()) return found;
  }
  return {};
}

// Window id 0 grabs the whole screen, not just the main window, so tooltips and docks appear too;
// it needs a real display such as xvfb.
void grab(const QString &file) {
  QGuiApplication::primaryScreen()->grabWindow(0).save(file);
  std::printf("saved %s\n", qPrintable(file));
}

// Counts repaints of a widget and keeps the longest gap between two.
class PaintGaps final : public QObject {
public:
  QElapsedTimer clock;
  qint64 last = -1;
  qint64 longest = 0;
  qint64 longestEnd = 0;  // when the longest gap ended
  int paints = 0;
  // Gaps are measured between consecutive Paint events, and none is counted before the first (last
  // < 0). Returning false lets the paint go ahead.
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::Paint) {
      const qint64 now = clock.elapsed();
      if (last >= 0 && now - last > longest) {
        longest = now - last;
        longestEnd = now;
      }
      last = now;
      ++paints;
    }
    return false;
  }
};

int measure(MainWindow &window, BenchDialogs &dialogs) {
  DeviceCommands &device = window.deviceCommands();
  device.chooseDevice();
  PaintGaps gaps;
  QTimer repaint;
  // Asks for a repaint every 10 ms. While the event loop is blocked, no paints happen and the gap
  // grows.
  QObject::connect(&repaint, &QTimer::timeout, [&] { window.tree()->viewport()->update(); });
  qint64 lastTick = 0, longestTick = 0, longestTickEnd = 0;
  QTimer ticker;
  // The ticker measures how long the event loop went without running timers, independent of
  // painting. lastTick starts at 0, so the first gap counts from the clock's start.
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const qint64 now = gaps.clock.elapsed();
    if (now - lastTick > longestTick) {
      longestTick = now - lastTick;
      longestTickEnd = now;
    }
    lastTick = now;
  });
  window.tree()->viewport()->installEventFilter(&gaps);
  bool finished = false;
  QObject::connect(&device, &DeviceCommands::checkFinished, [&] { finished = true; });
  gaps.clock.start();
  gaps.last = 0;  // the gap before the first repaint counts too
  repaint.start(10);
  ticker.start(5);
  device.checkAgainstDevice();
  // Ten minutes at most; on timeout finished stays false and measure returns 1.
  waitFor([&] { return finished; }, 600'000);
  const qint64 total = gaps.clock.elapsed();
  // And the gap after the last one, until the check has ended and its marks are in the tree.
  gaps.eventFilter(nullptr, std::make_unique<QEvent>(QEvent::Paint).get());
  gaps.paints--;
  repaint.stop();
  ticker.stop();
  std::printf("check of %d entries through the window: %lld ms; %s\n", window.document().library().count(),
              total, qPrintable(window.statusBar()->currentMessage()));
  std::printf(
      "tree repaints: %d, longest gap %lld ms (ending %lld ms after the start); longest gap between 5 ms "
      "timer ticks: %lld ms (ending %lld ms after the start)\n",
      gaps.paints, gaps.longest, gaps.longestEnd, longestTick, longestTickEnd);
  std::printf("answering: %d of %d marked\n", device.marks().answeringCount(), device.marks().count());

  QElapsedTimer clock;
  clock.start();
  // Each clock.restart() returns the time since the previous step, so each print shows one
  // command's own cost.
  device.showAnsweringOnly(true);
  std::printf("show answering only: %lld ms, %d entry nodes\n", clock.restart(),
              window.tree()->libraryModel()->entryNodeCount());
  device.tickAnswering();
  std::printf("tick answering: %lld ms, %d ticked\n", clock.restart(),
              window.tree()->libraryModel()->checkedLeafCount());
  (void)dialogs;
  return finished ? 0 : 1;
}

int tour(MainWindow &window, const QString &folder) {
  DeviceCommands &device = window.deviceCommands();
  device.chooseDevice();
  LibraryTreeModel &model = *window.tree()->libraryModel();
  const auto select = [&](const QString &name) {
    window.tree()->setCurrentIndex(findEntry(model, name));
    pause(200);
  };
  // The connection is dropped after each test because the slot writes to done, a local that dies
  // when the lambda returns.
  const auto test = [&] {
    bool done = false;
    const QMetaObject::Connection c =
        QObject::connect(&device, &DeviceCommands::testFinished, [&] { done = true; });
    device.testEntry();
    waitFor([&] { return done; }, 20'000);
    QObject::disconnect(c);
    pause(300);
  };
  select(u"TEST-MIB|table|name"_s);
  test();
  grab(folder + u"/issue24-table.png"_s);
  select(u"IF-MIB|ifTable|lo ifAdminStatus"_s);
  test();
  grab(folder + u"/issue24-enumeration.png"_s);
  select(u"IF-MIB|ifTable|lo ifInOctets"_s);
  test();
  grab(folder + u"/issue24-counter.png"_s);
  device.startWatching();
  // A little over a minute of watching, so the counter's graph covers a full minute before the
  // grab.
  pause(62'000);
  grab(folder + u"/issue24-watch.png"_s);
  device.stopWatching();

  bool checked = false;
  QObject::connect(&device, &DeviceCommands::checkFinished, [&] { checked = true; });
  device.checkAgainstDevice();
  waitFor([&] { return checked; }, 30'000);
  window.tree()->expandAll();
  pause(300);
  const QModelIndex missing = findEntry(model, u"TEST-MIB|fixed|missing"_s);
  const QRect rect = window.tree()->visualRect(missing);
  // The tooltip is shown by hand at the centre of the missing entry's row, since no mouse hovers
  // there in the run.
  QToolTip::showText(window.tree()->viewport()->mapToGlobal(rect.center()),
                     model.data(missing, Qt::ToolTipRole).toString(), window.tree()->viewport());
  pause(500);
  grab(folder + u"/issue24-marks.png"_s);
  QToolTip::hideText();
  device.showAnsweringOnly(true);
  pause(300);
  grab(folder + u"/issue24-answering.png"_s);
  device.tickAnswering();
  pause(300);
  grab(folder + u"/issue24-ticked.png"_s);
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  // indexOf gives -1 when the option is absent, and index 0 is the program itself. Without a
  // following argument, folder stays empty and the measurement runs.
  const int shots = int(args.indexOf(u"--screenshots"_s));
  const QString folder = shots > 0 && shots + 1 < args.size() ? args[shots + 1] : QString();
  qputenv("TOLVANE_KEYCHAIN", "off");

  TestAgent agent;
  // An empty string means the agent started; any other text is the reason it did not.
  if (const QString why = agent.start(); !why.isEmpty()) {
    std::fprintf(stderr, "no test agent: %s\n", qPrintable(why));
    return 1;
  }
  initializeSnmpLibrary();
  BenchDialogs dialogs;
  dialogs.target = agent.target(SnmpTarget::Version::V2c);
  // A 2 s timeout with one retry bounds how long each unanswered entry can hold up the check.
  dialogs.target.timeoutSeconds = 2;
  dialogs.target.retries = 1;
  // 0 for the measurement, 1 for the tour's watching; passed to the dialog's setInterval
  // unchanged.
  dialogs.interval = folder.isEmpty() ? 0 : 1;

  QTemporaryDir dir;
  OidLibrary library;
  QElapsedTimer clock;
  clock.start();
  if (folder.isEmpty()) {
    buildLargeLibrary(library, dialogs.target);
  } else {
    buildTourLibrary(library);
  }
  const QString file = dir.filePath(u"device.vqlib"_s);
  // The library is written to a file and opened by the window, so loading is part of the timed
  // path.
  library.saveToFile(file);
  std::printf("library of %d entries generated in %lld ms\n", library.count(), clock.restart());

  SettingsStore settings(dir.filePath(u"settings.ini"_s));
  MainWindow window(ProgramFolder(dir.filePath(u"program"_s)), settings, dialogs, file);
  window.resize(1280, 760);
  window.show();
  // Waits until the window's library has as many entries as the generated one, giving up after 60
  // s.
  waitFor([&] { return window.document().library().count() == library.count(); }, 60'000);
  std::printf("window open with the library in %lld ms\n", clock.restart());
  return folder.isEmpty() ? measure(window, dialogs) : tour(window, folder);
}

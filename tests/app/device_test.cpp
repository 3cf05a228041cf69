// The Device menu against the test agent (Debian's snmpd on 127.0.0.1): the device dialog and
// its settings, testing and watching an entry, checking the library and what the check leaves in
// the tree.
#include <QAbstractButton>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>

#include "devicecommands.h"
#include "devicedialog.h"
#include "devicesecrets.h"
#include "devicesettings.h"
#include "entrytestpanel.h"
#include "filterbox.h"
#include "silentport.h"
#include "snmptestsupport.h"
#include "testapplication.h"
#include "valuechart.h"
#include "windowtestfixture.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const auto *const kApp = ::testing::AddGlobalTestEnvironment(new TestApplication);

// The agent's values as library entries.
struct AgentEntry {
  const char *name;
  QString oid;
  EntryKind kind = EntryKind::Direct;
  ValueMode mode = ValueMode::Absolute;
  const char *units = "#";
  const char *scale = "1";
  const char *lookup = "";
};

std::vector<AgentEntry> agentEntries() {
  const QString root = oidToString(TestAgent::testRoot());
  return {
      {"T|fixed|gauge", root + u".1.3.0"_s, EntryKind::Direct, ValueMode::Absolute, "k", "1000"},
      {"T|fixed|text", root + u".1.2.0"_s, EntryKind::Direct, ValueMode::String},
      {"T|fixed|missing", root + u".1.99.0"_s},
      {"T|counter|growing", oidToString(TestAgent::growingCounter()), EntryKind::Direct,
       ValueMode::Difference},
      {"T|table|first status", root + u".2.1.1.1.1"_s, EntryKind::Direct, ValueMode::Absolute, "#", "1",
       "status"},
      {"T|table|name", root + u".2.1.1.2"_s, EntryKind::Table, ValueMode::String},
  };
}

// Every text the window and its docks show to a reader, tooltips included.
QStringList windowTexts(QWidget &window) {
  QStringList texts{window.windowTitle()};
  for (QWidget *w : window.findChildren<QWidget *>()) {
    texts << w->windowTitle() << w->toolTip() << w->statusTip();
    if (auto *label = qobject_cast<QLabel *>(w)) texts << label->text();
    if (auto *edit = qobject_cast<QLineEdit *>(w)) texts << edit->displayText();
    if (auto *button = qobject_cast<QAbstractButton *>(w)) texts << button->text();
    if (auto *combo = qobject_cast<QComboBox *>(w)) texts << combo->currentText();
    // The import log window among them.
    if (auto *text = qobject_cast<QPlainTextEdit *>(w)) texts << text->toPlainText();
    if (auto *list = qobject_cast<QTreeWidget *>(w)) {
      for (QTreeWidgetItemIterator it(list); *it; ++it)
        for (int c = 0; c < list->columnCount(); ++c) texts << (*it)->text(c) << (*it)->toolTip(c);
    }
  }
  return texts;
}

class DeviceTest : public WindowTest {
protected:
  DeviceTest() : WindowTest(StandardModules::LeftOut) {}

  void SetUp() override {
    REQUIRE_TEST_AGENT(agent);
    // Secrets stay in memory, as where no keychain answers: a test never writes to the user's.
    qputenv("TOLVANE_KEYCHAIN", "off");
    WindowTest::SetUp();
    // Short pauses between the two readings of a difference entry.
    devicesettings::setTestInterval(*settings, 0.3);
    startWithAgentLibrary();
  }

  void startWithAgentLibrary() {
    OidLibrary library;
    for (const AgentEntry &a : agentEntries()) {
      auto entry = std::make_unique<OidEntry>();
      entry->name = QString::fromLatin1(a.name);
      entry->oid = a.oid;
      entry->kind = a.kind;
      entry->valueMode = a.mode;
      entry->unitType = UnitType::Custom;
      entry->units = QString::fromLatin1(a.units);
      entry->scale = QString::fromLatin1(a.scale);
      entry->lookupName = QString::fromLatin1(a.lookup);
      library.add(std::move(entry));
      if (*a.lookup) addLookupTable(library, QString::fromLatin1(a.lookup));
    }
    const QString file = path(u"agent.vqlib"_s);
    library.saveToFile(file);
    start(file);
  }

  DeviceCommands &device() { return window().deviceCommands(); }
  EntryTestPanel &panel() { return *device().testPanel(); }

  // The next Device dialog is filled with `target` through its fields and accepted.
  void answerDeviceDialog(const SnmpTarget &target) {
    dialogs.onModal = [target](QDialog &dialog) {
      auto field = [&](const char *name) { return dialog.findChild<QLineEdit *>(QString::fromLatin1(name)); };
      field("host")->setText(target.host);
      dialog.findChild<QSpinBox *>(u"port"_s)->setValue(target.port);
      dialog.findChild<QComboBox *>(u"version"_s)->setCurrentIndex(int(target.version));
      dialog.findChild<QDoubleSpinBox *>(u"timeout"_s)->setValue(target.timeoutSeconds);
      dialog.findChild<QSpinBox *>(u"retries"_s)->setValue(target.retries);
      if (target.version == SnmpTarget::Version::V3) {
        field("user")->setText(target.user);
        dialog.findChild<QComboBox *>(u"securityLevel"_s)->setCurrentIndex(2);
        dialog.findChild<QComboBox *>(u"authProtocol"_s)->setCurrentIndex(int(target.authProtocol) - 1);
        field("authPassphrase")->setText(target.authPassphrase);
        dialog.findChild<QComboBox *>(u"privProtocol"_s)->setCurrentIndex(int(target.privProtocol) - 1);
        field("privPassphrase")->setText(target.privPassphrase);
      } else {
        field("community")->setText(target.community);
      }
      dialog.accept();
    };
  }

  void useDevice(const SnmpTarget &target) {
    answerDeviceDialog(target);
    trigger("chooseDeviceAction");
    dialogs.onModal = nullptr;
  }

  void select(const char *name) {
    const QString path = QString::fromLatin1(name).replace(u'|', u'/');
    const QModelIndex node = find(path);
    ASSERT_TRUE(node.isValid()) << name;
    tree()->setCurrentIndex(node);
    idle();
    ASSERT_NE(window().panel().entry(), nullptr);
    ASSERT_EQ(window().panel().entry()->name, QString::fromLatin1(name));
  }

  // Tests the selected entry and waits for the result.
  void testSelected() {
    QSignalSpy finished(&device(), &DeviceCommands::testFinished);
    trigger("testEntryAction");
    ASSERT_TRUE(finished.count() > 0 || finished.wait(10'000)) << "the test did not end";
  }

  void checkLibrary() {
    QSignalSpy finished(&device(), &DeviceCommands::checkFinished);
    trigger("checkDeviceAction");
    ASSERT_TRUE(finished.count() > 0 || finished.wait(20'000)) << "the check did not end";
    idle();
  }

  QStringList rowTexts(int column) {
    QStringList texts;
    QTreeWidget *rows = panel().rows();
    for (int i = 0; i < rows->topLevelItemCount(); ++i) texts << rows->topLevelItem(i)->text(column);
    return texts;
  }

  TestAgent *agent = nullptr;
};

}  // namespace

// One case per kind of entry: what the panel shows in its rows.
TEST_F(DeviceTest, TestsTheSelectedEntry) {
  useDevice(agent->target(SnmpTarget::Version::V2c));
  struct Case {
    const char *entry;
    QStringList indexes;  // empty: the index column is hidden
    QStringList shown;
  };
  const Case cases[] = {
      {"T|fixed|gauge", {}, {u"4000000 k"_s}},
      {"T|fixed|text", {}, {u"Tolvane test agent"_s}},
      {"T|table|first status", {}, {u"up (1)"_s}},
      {"T|table|name", {u"1"_s, u"2"_s, u"3"_s}, {u"row 1"_s, u"row 2"_s, u"row 3"_s}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.entry);
    select(c.entry);
    testSelected();
    EXPECT_TRUE(device().testDock()->isVisible());
    EXPECT_EQ(panel().errorText(), QString());
    EXPECT_EQ(rowTexts(3), c.shown);
    EXPECT_EQ(panel().rows()->isColumnHidden(0), c.indexes.isEmpty());
    if (!c.indexes.isEmpty()) {
      EXPECT_EQ(rowTexts(0), c.indexes);
    }
    EXPECT_TRUE(panel().timingText().contains(u" ms"_s)) << panel().timingText();
  }

  select("T|fixed|missing");
  testSelected();
  EXPECT_EQ(panel().rows()->topLevelItemCount(), 0);
  EXPECT_TRUE(panel().errorText().contains(u"no object"_s)) << panel().errorText();
}

// A difference entry is read twice, the interval apart; the panel says it waits, then shows
// both raw readings and the change per second.
TEST_F(DeviceTest, TestsACounterWithTwoReadings) {
  useDevice(agent->target(SnmpTarget::Version::V2c));
  select("T|counter|growing");
  QStringList states;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    if (states.isEmpty() || states.back() != panel().stateText()) states << panel().stateText();
  });
  watcher.start(10);
  testSelected();
  EXPECT_TRUE(states.filter(u"Waiting 0.3 s for the second reading"_s).size() == 1)
      << states.join(u" | "_s).toStdString();
  const QStringList raw = rowTexts(2);
  ASSERT_EQ(raw.size(), 1);
  const QStringList readings = raw.front().split(u" \u2192 "_s);
  ASSERT_EQ(readings.size(), 2) << raw.front().toStdString();
  EXPECT_EQ(readings[1].toULongLong() - readings[0].toULongLong(), TestAgent::counterStep());
  const QString shown = rowTexts(3).front();
  EXPECT_TRUE(shown.endsWith(u" #/s"_s)) << shown.toStdString();
  // 100 in about 0.3 s: a rate between 100/s and the 100/0.3 s at most.
  const double rate = shown.section(u' ', 0, 0).toDouble();
  EXPECT_GT(rate, 100.0);
  EXPECT_LE(rate, 100.0 / 0.3 + 1);
}

// The test reads the editor's fields as they stand: a scale typed but not applied shows at once.
TEST_F(DeviceTest, TestsEditsNotAppliedYet) {
  useDevice(agent->target(SnmpTarget::Version::V2c));
  select("T|fixed|gauge");
  type(edit("ScaleEdit"), u"1"_s);
  type(edit("UnitsEdit"), u"B"_s);
  ASSERT_TRUE(window().panel().isEdited());
  testSelected();
  EXPECT_EQ(rowTexts(3), QStringList{u"4000000000 B"_s});
  // The library holds the entry as it was.
  EXPECT_EQ(window().panel().entry()->scale, u"1000"_s);
  EXPECT_TRUE(window().panel().isEdited());
}

// v3: a wrong passphrase is told in words; the right one then works in the same run. Neither
// passphrase reaches the settings file or any text of the window.
TEST_F(DeviceTest, KeepsV3SecretsOutOfSettingsAndWindow) {
  const TestAgent::User &user = TestAgent::users().front();
  SnmpTarget wrong = agent->target(user);
  wrong.authPassphrase = u"not the passphrase"_s;
  useDevice(wrong);
  select("T|fixed|text");
  testSelected();
  EXPECT_TRUE(panel().errorText().contains(u"authentication failure for user "_s + user.name))
      << panel().errorText().toStdString();

  useDevice(agent->target(user));
  testSelected();
  EXPECT_EQ(rowTexts(3), QStringList{u"Tolvane test agent"_s});
  checkLibrary();

  const QByteArray stored = fileBytes(path(u"settings.ini"_s));
  EXPECT_TRUE(stored.contains(user.name.toUtf8())) << "the device is remembered";
  QStringList texts = windowTexts(window());
  texts << window().statusBar()->currentMessage();
  for (const QString &secret : {user.authPassphrase, user.privPassphrase, wrong.authPassphrase}) {
    EXPECT_FALSE(stored.contains(secret.toUtf8())) << secret.toStdString();
    for (const QString &text : texts) EXPECT_FALSE(text.contains(secret)) << text.toStdString();
  }
  for (int row = 0; row < model()->rowCount(); ++row)
    for (const QString &secret : {user.authPassphrase, user.privPassphrase})
      EXPECT_FALSE(model()->data(model()->index(row, 0), Qt::ToolTipRole).toString().contains(secret));
}

// The device and the interval are remembered; secrets only for the run: after a restart (no
// keychain in the tests) the dialog opens once, with the device filled in, to ask for them.
TEST_F(DeviceTest, RemembersDevicesAndAsksForSecretsOncePerRun) {
  const SnmpTarget target = agent->target(SnmpTarget::Version::V2c);
  useDevice(target);
  select("T|fixed|text");
  testSelected();
  const int runs = dialogs.modalRuns;
  testSelected();
  EXPECT_EQ(dialogs.modalRuns, runs) << "no question while the run knows the secret";

  restart(path(u"agent.vqlib"_s));
  select("T|fixed|text");
  QString shownHost;
  QString shownCommunity = u"?"_s;
  double shownInterval = 0;
  dialogs.onModal = [&](QDialog &dialog) {
    shownHost = dialog.findChild<QLineEdit *>(u"host"_s)->text();
    shownInterval = dialog.findChild<QDoubleSpinBox *>(u"interval"_s)->value();
    auto *community = dialog.findChild<QLineEdit *>(u"community"_s);
    shownCommunity = community->text();
    community->setText(TestAgent::community());
    dialog.accept();
  };
  testSelected();
  dialogs.onModal = nullptr;
  EXPECT_EQ(shownHost, target.host);
  EXPECT_EQ(shownCommunity, QString()) << "no secret survives the run";
  EXPECT_DOUBLE_EQ(shownInterval, 0.3);
  EXPECT_EQ(rowTexts(3), QStringList{u"Tolvane test agent"_s});
  const int runs2 = dialogs.modalRuns;
  testSelected();
  EXPECT_EQ(dialogs.modalRuns, runs2);
}

// Watching reads the entry at the interval into the chart; another selection, the Stop button
// and closing the panel each stop it.
TEST_F(DeviceTest, WatchesACounterUntilStopped) {
  useDevice(agent->target(SnmpTarget::Version::V2c));
  enum class StopBy { Selection, Button, ClosedPanel };
  for (StopBy stop : {StopBy::Selection, StopBy::Button, StopBy::ClosedPanel}) {
    SCOPED_TRACE(int(stop));
    select("T|counter|growing");
    testSelected();
    trigger("watchEntryAction");
    ASSERT_TRUE(device().isWatching());
    ASSERT_TRUE(QTest::qWaitFor([&] { return device().testPanel()->chart()->points().size() >= 3; }, 10'000));
    for (const ValueChart::Point &p : device().testPanel()->chart()->points()) EXPECT_GT(p.value, 0);
    switch (stop) {
      case StopBy::Selection:
        select("T|fixed|gauge");
        break;
      case StopBy::Button:
        QTest::mouseClick(panel().stopButton(), Qt::LeftButton);
        break;
      case StopBy::ClosedPanel:
        device().testDock()->close();
        break;
    }
    idle();
    EXPECT_FALSE(device().isWatching());
    const size_t points = device().testPanel()->chart()->points().size();
    QTest::qWait(800);
    EXPECT_EQ(device().testPanel()->chart()->points().size(), points) << "no reading after the stop";
  }
}

// The check marks each entry; the filter shows the answering ones; one command ticks them for
// the partial save.
TEST_F(DeviceTest, ChecksTheLibraryMarksFiltersAndTicks) {
  useDevice(agent->target(SnmpTarget::Version::V2c));
  checkLibrary();
  const QStringList answering = {u"T|fixed|gauge"_s, u"T|fixed|text"_s, u"T|counter|growing"_s,
                                 u"T|table|first status"_s, u"T|table|name"_s};
  for (const AgentEntry &a : agentEntries()) {
    const QString name = QString::fromLatin1(a.name);
    SCOPED_TRACE(a.name);
    const QModelIndex node = find(QString(name).replace(u'|', u'/'));
    ASSERT_TRUE(node.isValid());
    const QString tip = model()->data(node, Qt::ToolTipRole).toString();
    EXPECT_FALSE(model()->data(node, Qt::DecorationRole).value<QIcon>().isNull());
    if (answering.contains(name)) {
      EXPECT_TRUE(tip.contains(u" answers: "_s)) << tip.toStdString();
    } else {
      EXPECT_TRUE(tip.contains(u"does not answer: the device has no object"_s)) << tip.toStdString();
    }
  }
  EXPECT_TRUE(
      model()->data(find(u"T/table/name"_s), Qt::ToolTipRole).toString().contains(u"3 rows: row 1"_s));
  EXPECT_TRUE(window().statusBar()->currentMessage().startsWith(u"5 of 6 entries answer"_s))
      << window().statusBar()->currentMessage().toStdString();

  trigger("answeringOnlyAction");
  EXPECT_EQ(model()->entryNodeCount(), 5);
  EXPECT_FALSE(find(u"T/fixed/missing"_s).isValid());
  type(window().filterBox(), u"table"_s);
  EXPECT_EQ(model()->entryNodeCount(), 2) << "the text and the marks filter together";
  window().filterBox()->selectAll();
  QTest::keyClick(window().filterBox(), Qt::Key_Backspace);
  idle();
  EXPECT_EQ(model()->entryNodeCount(), 5);
  trigger("answeringOnlyAction");
  EXPECT_EQ(model()->entryNodeCount(), 6);

  trigger("tickAnsweringAction");
  ASSERT_TRUE(window().panel().isPartialActive());
  QStringList ticked;
  for (OidEntry *entry : model()->checkedEntries()) ticked << entry->name;
  ticked.sort();
  QStringList expected = answering;
  expected.sort();
  EXPECT_EQ(ticked, expected);

  const QString saved = path(u"for device.vqlib"_s);
  dialogs.files.push_back(saved);
  trigger("savePartialAction");
  OidLibrary written;
  written.loadFile(saved);
  QStringList names;
  for (int i = 0; i < written.count(); ++i) names << written.entry(i)->name;
  names.sort();
  EXPECT_EQ(names, expected);

  // The marks belong to this library: a new one starts without them.
  trigger("newAction");
  EXPECT_TRUE(device().marks().isEmpty());
  EXPECT_FALSE(action("tickAnsweringAction")->isEnabled());
}

// The same check against a saved walk: marks from the file, nothing sent anywhere.
TEST_F(DeviceTest, ChecksTheLibraryAgainstASavedWalk) {
  const QString root = oidToString(TestAgent::testRoot());
  const QString walk = writeFile(u"device.walk"_s, (u"." + root + u".1.2.0 = STRING: \"saved text\"\n." +
                                                    root + u".1.3.0 = Gauge32: 5000\nnot a walk line\n")
                                                       .toUtf8());
  dialogs.files.push_back(walk);
  QSignalSpy finished(&device(), &DeviceCommands::checkFinished);
  trigger("checkWalkFileAction");
  ASSERT_TRUE(finished.count() > 0 || finished.wait(10'000));
  idle();
  EXPECT_EQ(device().marks().answeringCount(), 2);
  EXPECT_TRUE(model()->data(find(u"T/fixed/text"_s), Qt::ToolTipRole).toString().contains(u"saved text"_s));
  EXPECT_TRUE(model()->data(find(u"T/fixed/gauge"_s), Qt::ToolTipRole).toString().contains(u"5 k"_s));
  EXPECT_TRUE(
      model()->data(find(u"T/table/name"_s), Qt::ToolTipRole).toString().contains(u"does not answer"_s));
}

// A check the device refuses as a whole ends with the reason in a message box; the tree keeps
// no marks.
TEST_F(DeviceTest, ReportsARefusedCheck) {
  const TestAgent::User &user = TestAgent::users().front();
  SnmpTarget wrong = agent->target(user);
  wrong.authPassphrase = u"not the passphrase"_s;
  useDevice(wrong);
  checkLibrary();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages.front().icon, QMessageBox::Warning);
  EXPECT_EQ(dialogs.lastMessage(), u"authentication failure for user "_s + user.name);
  EXPECT_TRUE(device().marks().isEmpty());
  EXPECT_FALSE(model()->data(find(u"T/fixed/text"_s), Qt::DecorationRole).isValid());
}

// Against an agent that never answers: the progress window's Cancel ends the check at once, and
// meanwhile the window repaints and takes input.
TEST_F(DeviceTest, CancelsACheckAgainstASilentAgent) {
  SilentPort silent;
  SnmpTarget target = agent->target(SnmpTarget::Version::V2c);
  target.port = silent.port();
  target.timeoutSeconds = 5;
  target.retries = 1;
  useDevice(target);
  QSignalSpy finished(&device(), &DeviceCommands::checkFinished);
  trigger("checkDeviceAction");
  ASSERT_TRUE(device().isChecking());
  QProgressDialog *progress = device().progressDialog();
  ASSERT_NE(progress, nullptr);
  EXPECT_TRUE(progress->isVisible());

  // The window keeps working: timers fire, the tree repaints, typing reaches the filter.
  QElapsedTimer clock;
  clock.start();
  qint64 longestGap = 0;
  qint64 last = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    longestGap = std::max(longestGap, clock.elapsed() - last);
    last = clock.elapsed();
  });
  ticker.start(10);
  QTest::qWait(600);
  type(window().filterBox(), u"fixed"_s);
  EXPECT_EQ(model()->entryNodeCount(), 3);
  tree()->viewport()->repaint();
  EXPECT_LT(longestGap, 200) << "the window stalled";
  EXPECT_TRUE(finished.isEmpty()) << "the silent agent cannot have answered";

  clock.restart();
  QPushButton *cancel = progress->findChild<QPushButton *>();
  ASSERT_NE(cancel, nullptr);
  QTest::mouseClick(cancel, Qt::LeftButton);
  ASSERT_TRUE(finished.count() > 0 || finished.wait(3000));
  EXPECT_LT(clock.elapsed(), 1000) << "cancel waits for no timeout";
  EXPECT_FALSE(device().isChecking());
  EXPECT_TRUE(device().marks().isEmpty());
  EXPECT_TRUE(window().statusBar()->currentMessage().contains(u"cancelled"_s));
}

// The recent devices as the settings keep them: most recent first, one entry per device (the same
// address, version and user replace it), at most kRecentCount, never a secret; a stored line
// that is not a device is left out.
TEST(DeviceSettings, KeepsRecentDevicesWithoutSecrets) {
  QTemporaryDir dir;
  SettingsStore store(dir.filePath(u"settings.ini"_s));
  const auto device = [](const QString &host, quint16 port, SnmpTarget::Version version,
                         const QString &user) {
    SnmpTarget t;
    t.host = host;
    t.port = port;
    t.version = version;
    t.user = user;
    t.community = u"community-secret"_s;
    t.authProtocol = SnmpTarget::AuthProtocol::SHA256;
    t.authPassphrase = u"auth-secret-1"_s;
    t.privProtocol = SnmpTarget::PrivProtocol::AES;
    t.privPassphrase = u"priv-secret-1"_s;
    t.timeoutSeconds = 2.5;
    t.retries = 3;
    return t;
  };
  using V = SnmpTarget::Version;
  for (int i = 0; i < devicesettings::kRecentCount + 2; ++i)
    ASSERT_TRUE(
        devicesettings::rememberDevice(store, device(u"127.0.0.1"_s, quint16(16100 + i), V::V2c, {})));
  ASSERT_TRUE(devicesettings::rememberDevice(store, device(u"::1"_s, 161, V::V3, u"admin"_s)));
  // The same device again moves to the front instead of being listed twice.
  ASSERT_TRUE(devicesettings::rememberDevice(store, device(u"127.0.0.1"_s, 16105, V::V2c, {})));

  std::vector<SnmpTarget> recent = devicesettings::recentDevices(store);
  ASSERT_EQ(recent.size(), size_t(devicesettings::kRecentCount));
  EXPECT_EQ(devicesettings::deviceLabel(recent[0]), u"v2c 127.0.0.1:16105"_s);
  EXPECT_EQ(devicesettings::deviceLabel(recent[1]), u"v3 admin@[::1]:161"_s);
  EXPECT_EQ(recent[1].authProtocol, SnmpTarget::AuthProtocol::SHA256);
  EXPECT_EQ(recent[1].privProtocol, SnmpTarget::PrivProtocol::AES);
  EXPECT_DOUBLE_EQ(recent[1].timeoutSeconds, 2.5);
  EXPECT_EQ(recent[1].retries, 3);
  for (const SnmpTarget &t : recent) {
    EXPECT_TRUE(t.community.isEmpty() && t.authPassphrase.isEmpty() && t.privPassphrase.isEmpty());
    EXPECT_NE(t.port, 16100) << "the oldest fell off the list";
  }
  QFile ini(dir.filePath(u"settings.ini"_s));
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  const QByteArray stored = ini.readAll();
  for (const char *secret : {"community-secret", "auth-secret-1", "priv-secret-1"})
    EXPECT_FALSE(stored.contains(secret)) << secret;

  // Lines that are no device (hand-edited, or from another version) are skipped.
  const QString key = u"\\software\\quandrel\\Tolvane\\Devices"_s;
  ASSERT_TRUE(store.writeValue(key, u"recent1"_s, u"not json"_s));
  ASSERT_TRUE(store.writeValue(key, u"recent2"_s, u"{\"host\":\"h\",\"port\":70000}"_s));
  recent = devicesettings::recentDevices(store);
  EXPECT_EQ(recent.size(), size_t(devicesettings::kRecentCount - 2));

  EXPECT_DOUBLE_EQ(devicesettings::testInterval(store), devicesettings::kDefaultInterval);
  ASSERT_TRUE(devicesettings::setTestInterval(store, 0.25));
  EXPECT_DOUBLE_EQ(devicesettings::testInterval(store), 0.25);
}

// Without a keychain to reach (no D-Bus session, as in CI), secrets live in memory for the run:
// the keychain is asked once, then no more.
TEST(DeviceSecrets, FallsBackToMemoryWithoutAKeychain) {
  if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
    GTEST_SKIP() << "a D-Bus session is there: the test would write to the user's keychain";
  DeviceSecrets secrets(true);
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(secrets.secret(u"community 127.0.0.1:161"_s), std::nullopt);
  EXPECT_FALSE(secrets.keychainReachable());
  secrets.setSecret(u"community 127.0.0.1:161"_s, u"kept"_s);
  EXPECT_EQ(secrets.secret(u"community 127.0.0.1:161"_s), u"kept"_s);
  EXPECT_EQ(secrets.secret(u"auth u@127.0.0.1:161"_s), std::nullopt);
  EXPECT_LT(clock.elapsed(), 5000) << "an unreachable keychain is given up quickly";
}

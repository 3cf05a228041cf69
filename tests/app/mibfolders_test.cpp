/*
 * Tests the MIB folder list: a modal dialog edits the list kept in settings, and a MIB import
 * searches folders in a fixed order, which the import log reports when a module is missing. Each
 * test writes the stored list and MIBDIRS before start(), then drives the window through scripted
 * dialogs. dialogs.onModal receives each modal dialog, and the queued folders and file lists
 * answer the chooser calls in order. The fixture saves MIBDIRS in SetUp and restores or unsets it
 * in TearDown, so the environment seen by later tests stays as it was.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "importlogwindow.h"
#include "mibfoldersdialog.h"
#include "mibfoldersettings.h"
#include "parseerrordialog.h"
#include "testapplication.h"
#include "windowtestfixture.h"

namespace {

const auto *const kApp = ::testing::AddGlobalTestEnvironment(new TestApplication);

// The main window with MIBDIRS set by the test (restored afterwards), so that the folders of the
// machine's own net-snmp do not take part.
class MibFoldersTest : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    // Whether the variable was set is kept apart from its value because an empty value and an
    // unset variable differ, and TearDown must bring back the exact state.
    m_mibdirsWasSet = qEnvironmentVariableIsSet("MIBDIRS");
    m_savedMibdirs = qgetenv("MIBDIRS");
    // Runs after the base SetUp, so a test can still set its own folders before calling start().
    setMibDirs({});
  }
  void TearDown() override {
    WindowTest::TearDown();
    if (m_mibdirsWasSet)
      qputenv("MIBDIRS", m_savedMibdirs);
    else
      qunsetenv("MIBDIRS");
  }

  static void setMibDirs(const QStringList &folders) {
    // Joined with the platform list separator and encoded as a file name; for example {"/a", "/b"}
    // becomes "/a:/b" on Unix.
    qputenv("MIBDIRS", QFile::encodeName(folders.join(QDir::listSeparator())));
  }
  // A folder as the dialog keeps it.
  QString kept(const QString &name) const { return QDir::toNativeSeparators(path(name)) + QDir::separator(); }

  // Asserts that the button exists and is enabled, so a failure names the button instead of a
  // click on a disabled button passing unnoticed.
  static void click(QWidget *owner, const char *button) {
    auto *b = owner->findChild<QPushButton *>(QString::fromLatin1(button));
    ASSERT_NE(b, nullptr) << button;
    ASSERT_TRUE(b->isEnabled()) << button;
    QTest::mouseClick(b, Qt::LeftButton);
  }
  static bool enabled(QWidget *owner, const char *button) {
    return owner->findChild<QPushButton *>(QString::fromLatin1(button))->isEnabled();
  }

  // Runs "MIB Folders..." with `script` acting on the dialog shown.
  void editFolders(const std::function<void(MibFoldersDialog &)> &script) {
    bool shown = false;
    // The window hands its modal dialog here instead of running it; the lambda shows it so the
    // script works on a visible window, and it returns once the script closes it.
    dialogs.onModal = [&](QDialog &dialog) {
      auto *folders = qobject_cast<MibFoldersDialog *>(&dialog);
      ASSERT_NE(folders, nullptr) << dialog.objectName().toStdString();
      dialog.setWindowModality(Qt::ApplicationModal);
      dialog.show();
      idle();
      shown = true;
      script(*folders);
      // The script must end with Ok or Cancel, which hides the dialog.
      EXPECT_FALSE(dialog.isVisible());
    };
    trigger("mibFoldersAction");
    // Cleared because the lambda captures `shown` and `script` by reference, and both end when
    // this call returns.
    dialogs.onModal = nullptr;
    // Stays false if the action opened no modal dialog.
    EXPECT_TRUE(shown);
  }

private:
  bool m_mibdirsWasSet = false;
  QByteArray m_savedMibdirs;
};

QStringList listed(const MibFoldersDialog &dialog) {
  return dialog.folders();
}

TEST_F(MibFoldersTest, TheDialogEditsTheStoredList) {
  // Two stored folders; the two MIBDIRS folders only appear in the read-only label.
  ASSERT_TRUE(writeMibFolders(*settings, {QStringLiteral("/first/"), QStringLiteral("/second/")}));
  setMibDirs({path(QStringLiteral("ns1")), path(QStringLiteral("ns2"))});
  QDir().mkpath(path(QStringLiteral("added")));
  start();

  // Add a folder (the chooser starts at the selected one), move it up, remove the first; Ok.
  dialogs.folders = {path(QStringLiteral("added")), path(QStringLiteral("added/"))};
  editFolders([&](MibFoldersDialog &dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("MIB Folders"));
    EXPECT_EQ(listed(dialog), (QStringList{QStringLiteral("/first/"), QStringLiteral("/second/")}));
    // The net-snmp folders are shown one per line, each with a trailing separator, in native form.
    EXPECT_EQ(dialog.netSnmpLabel()->text(),
              QDir::toNativeSeparators(path(QStringLiteral("ns1/")) + u'\n' + path(QStringLiteral("ns2/"))));
    EXPECT_FALSE(enabled(&dialog, "MibFolderUpButton"));
    // Answered with the first queued folder; the request shows that the chooser starts at the
    // selected row, "/first/".
    click(&dialog, "MibFolderAddButton");
    EXPECT_EQ(dialogs.fileRequests.back().caption, QStringLiteral("Add MIB Folder"));
    EXPECT_EQ(dialogs.fileRequests.back().folder, QStringLiteral("/first/"));
    // The same folder once more is only selected.
    click(&dialog, "MibFolderAddButton");
    // "added/" names the same folder as "added". Both become the kept form, the native path plus a
    // separator, so the list stays at three entries.
    EXPECT_EQ(listed(dialog), (QStringList{QStringLiteral("/first/"), QStringLiteral("/second/"),
                                           kept(QStringLiteral("added"))}));
    // The existing row, not a new one, becomes current.
    EXPECT_EQ(dialog.list()->currentRow(), 2);
    EXPECT_FALSE(enabled(&dialog, "MibFolderDownButton"));
    // Moves "added" to row 1; removing row 0 then leaves it first.
    click(&dialog, "MibFolderUpButton");
    dialog.list()->setCurrentRow(0);
    click(&dialog, "MibFolderRemoveButton");
    EXPECT_EQ(listed(dialog), (QStringList{kept(QStringLiteral("added")), QStringLiteral("/second/")}));
    click(&dialog, "MibFoldersOkButton");
  });
  // Settings hold the kept form, not the path as the chooser returned it.
  const QStringList stored{kept(QStringLiteral("added")), QStringLiteral("/second/")};
  EXPECT_EQ(readMibFolders(*settings), stored);

  // Cancel keeps the stored list; a folder whose name holds ";" is refused with a message.
  dialogs.folders = {path(QStringLiteral("a;b"))};
  editFolders([&](MibFoldersDialog &dialog) {
    EXPECT_EQ(listed(dialog), stored);
    click(&dialog, "MibFolderAddButton");
    // The refused folder is reported in its kept form, and the list stays unchanged.
    EXPECT_EQ(dialogs.lastMessage(),
              QStringLiteral("A folder whose name holds \";\" cannot be kept in the list: ") +
                  kept(QStringLiteral("a;b")));
    EXPECT_EQ(listed(dialog), stored);
    // Changes made before Cancel are dropped, as the check after the dialog shows.
    click(&dialog, "MibFolderRemoveButton");
    click(&dialog, "MibFoldersCancelButton");
  });
  EXPECT_EQ(readMibFolders(*settings), stored);
}

TEST_F(MibFoldersTest, AnImportSearchesTheListedFoldersThenMibDirsAndLogsThemWhenAModuleIsMissing) {
  // Builds a module that defines one node under enterprises; node("X-MIB", 99981) defines n99981
  // ::= { enterprises 99981 }.
  const auto node = [](const QByteArray &name, int number) -> QByteArray {
    return name + " DEFINITIONS ::= BEGIN\nIMPORTS enterprises FROM SNMPv2-SMI;\nn" +
           QByteArray::number(number) + " OBJECT IDENTIFIER ::= { enterprises " + QByteArray::number(number) +
           " }\nEND\n";
  };
  // MAIN-MIB imports from X-MIB and N-MIB, neither of which is in its own folder.
  const QString main = writeFile(
      QStringLiteral("mibs/MAIN-MIB.mib"),
      "MAIN-MIB DEFINITIONS ::= BEGIN\nIMPORTS OBJECT-TYPE, Integer32 FROM SNMPv2-SMI n99981 FROM X-MIB "
      "n99982 FROM N-MIB;\n"
      "mainValue OBJECT-TYPE SYNTAX Integer32 MAX-ACCESS read-only STATUS current DESCRIPTION \"v\"\n"
      "  ::= { n99981 1 }\nEND\n");
  // X-MIB is in both folders, but the MIBDIRS copy does not parse, so the import succeeds only if
  // the listed folder comes first.
  writeFile(QStringLiteral("extra/X-MIB.mib"), node("X-MIB", 99981));
  writeFile(QStringLiteral("netsnmp/X-MIB.mib"), "broken {");
  // N-MIB exists only under MIBDIRS, so that folder is searched too.
  writeFile(QStringLiteral("netsnmp/N-MIB.mib"), node("N-MIB", 99982));
  // NOPE-MIB exists nowhere, which raises the missing-module error and the folder listing in the
  // log.
  const QString needsMore = writeFile(QStringLiteral("mibs/MORE-MIB.mib"),
                                      "MORE-MIB DEFINITIONS ::= BEGIN\nIMPORTS x FROM NOPE-MIB;\nEND\n");
  ASSERT_TRUE(writeMibFolders(*settings, {kept(QStringLiteral("extra"))}));
  setMibDirs({path(QStringLiteral("netsnmp"))});
  start();

  QStringList logs;
  // Parse errors are answered with Retry, log windows have their text collected, and any other
  // dialog fails the test.
  dialogs.onModal = [&](QDialog &dialog) {
    if (auto *error = qobject_cast<ParseErrorDialog *>(&dialog)) {
      EXPECT_EQ(error->errorText(), QStringLiteral("Missing import module: NOPE-MIB"));
      error->done(ParseErrorDialog::Retry);
    } else if (auto *log = qobject_cast<ImportLogWindow *>(&dialog)) {
      logs << log->text();
    } else {
      ADD_FAILURE() << "unexpected dialog " << dialog.objectName().toStdString();
    }
  };
  // Both files come from one multi-file dialog, so one import produces a single log.
  dialogs.fileLists.push_back({main, needsMore});
  trigger("importMibAction");

  ASSERT_EQ(logs.size(), 1);
  const QStringList log = logs[0].split(u'\n');
  EXPECT_TRUE(
      log.contains(QStringLiteral("Load: ") + kept(QStringLiteral("extra")) + QStringLiteral("X-MIB.mib")));
  EXPECT_TRUE(log.contains(QStringLiteral("Load: ") + path(QStringLiteral("netsnmp/N-MIB.mib"))));
  EXPECT_EQ(names(), QStringList{QStringLiteral("MAIN-MIB|n99981|main value")}) << logs[0].toStdString();
  const qsizetype searched = log.indexOf(QStringLiteral("Folders searched for NOPE-MIB:"));
  ASSERT_GE(searched, 0) << logs[0].toStdString();
  // The search order: the importing file's folder, the program's stdmib folder, the listed
  // folders, then MIBDIRS.
  EXPECT_EQ(log.mid(searched + 1, 4),
            (QStringList{QStringLiteral("  ") + kept(QStringLiteral("mibs")),
                         QStringLiteral("  ") + programPath(QStringLiteral("stdmib/")),
                         QStringLiteral("  ") + kept(QStringLiteral("extra")),
                         QStringLiteral("  ") + path(QStringLiteral("netsnmp/"))}));
}

}  // namespace

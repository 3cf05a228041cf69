/*
 * Tests of the settings the main window keeps between runs and of its keyboard and dialog
 * behaviour, on a program folder without the standard modules. A restart makes a new settings
 * store on the same settings file, so whatever the checks see after it came from that file.
 * Keyboard tests make the window active and send real key clicks, and dialog tests check the modal
 * dialog through a script.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTest>

#include "mibfoldersdialog.h"
#include "recentfiles.h"
#include "testapplication.h"
#include "windowtestfixture.h"

// What the window remembers between runs, and how it behaves at the keyboard.

namespace {

// Registered during static initialisation, so the application environment exists before any test
// runs.
const auto *const kApp = ::testing::AddGlobalTestEnvironment(new TestApplication);

class WindowStateTest : public WindowTest {
protected:
  // These tests import nothing, so copying the standard modules is skipped.
  WindowStateTest() : WindowTest(StandardModules::LeftOut) {}

  QSplitter *splitter() { return widget<QSplitter>("mainSplitter"); }
};

TEST_F(WindowStateTest, SizePlaceSplitterAndColumnsAreRememberedAfterExit) {
  start();
  window().setGeometry(QRect(QPoint(40, 60), QSize(900, 640)));
  // Lets the window take the new geometry before the splitter sizes are set and read.
  idle();
  splitter()->setSizes({520, 360});
  idle();
  const QList<int> sizes = splitter()->sizes();
  const QRect geometry = window().geometry();
  const QByteArray columns = tree()->header()->saveState();
  // A close that is not refused stores the window state that the restart checks.
  ASSERT_TRUE(window().close());

  // A restart without Exit (a crash) keeps what the last Exit stored; folders stay right.
  restart();
  EXPECT_EQ(window().geometry().size(), geometry.size());
  EXPECT_EQ(window().geometry().topLeft(), geometry.topLeft());
  EXPECT_EQ(splitter()->sizes(), sizes);
  EXPECT_EQ(tree()->header()->saveState(), columns);
  // Unset folders default to the program folder, in native separators.
  EXPECT_EQ(window().fileChooser().mibFolder(), QDir::toNativeSeparators(programFolder()));
  EXPECT_EQ(window().fileChooser().libraryFolder(), QDir::toNativeSeparators(programFolder()));
}

TEST_F(WindowStateTest, ALibraryOpenedFromTheCommandLineGoesOnTheRecentList) {
  const QString file = writeLibrary({{"a|g|x"}});
  start(file);
  idle();
  EXPECT_EQ(window().document().fileName(), file);
  EXPECT_EQ(window().fileChooser().recentFiles().files(), QStringList{file});
  // Started with no file, the recent list must come from the settings alone.
  restart();
  EXPECT_EQ(window().fileChooser().recentFiles().files(), QStringList{file});
}

TEST_F(WindowStateTest, FieldLabelsTakeTheFocusToTheirFieldsWithAltAndALetter) {
  start();
  trigger("addAction");
  // The Alt shortcuts of the labels reach the window only while it is active.
  QApplication::setActiveWindow(&window());
  const struct {
    Qt::Key key;
    const char *field;
  } cases[] = {{Qt::Key_A, "AgentEdit"},      {Qt::Key_G, "GroupEdit"},     {Qt::Key_N, "NameEdit"},
               {Qt::Key_O, "OidEdit"},        {Qt::Key_I, "IndicatorEdit"}, {Qt::Key_S, "ScaleEdit"},
               {Qt::Key_K, "KindCombo"},      {Qt::Key_T, "TypeCombo"},     {Qt::Key_U, "UnitCombo"},
               {Qt::Key_D, "DescriptionMemo"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.field);
    // Focus goes back to the tree for each case, so a case cannot pass on the focus left by the
    // one before it.
    window().tree()->setFocus();
    idle();
    QTest::keyClick(&window(), c.key, Qt::AltModifier);
    idle();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(c.field));
  }
  // The lookup box takes the focus from the mouse only (it draws no focus frame).
  EXPECT_EQ(widget<QPlainTextEdit>("LookupMemo")->focusPolicy(), Qt::ClickFocus);
}

TEST_F(WindowStateTest, TheMibFoldersDialogHasThePlatformsButtonsAndGoesOnFromTheAddedFolder) {
  start();
  QDir().mkpath(path(QStringLiteral("added")));
  // The folder exists, and the scripted folder choice returns it when Add is clicked.
  dialogs.folders = {path(QStringLiteral("added"))};
  bool checked = false;
  dialogs.onModal = [&](QDialog &dialog) {
    dialog.show();
    idle();
    auto *box = dialog.findChild<QDialogButtonBox *>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->button(QDialogButtonBox::Ok)->objectName(), QStringLiteral("MibFoldersOkButton"));
    auto *add = dialog.findChild<QPushButton *>(QStringLiteral("MibFolderAddButton"));
    EXPECT_TRUE(add->text().contains(u'&'));
    add->setFocus();
    QTest::mouseClick(add, Qt::LeftButton);
    idle();
    auto *list = dialog.findChild<QListWidget *>(QStringLiteral("MibFolderList"));
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(dialog.focusWidget(), list) << "Enter now means OK, not Add... again";
    // Shows that the script ran and that its checks were made.
    checked = true;
    dialog.reject();
  };
  trigger("mibFoldersAction");
  EXPECT_TRUE(checked);
}

TEST_F(WindowStateTest, HelpWithoutADocumentViewerSaysSo) {
  start();
  // Without a viewer, Help shows one message that names the help file.
  dialogs.documentViewerFound = false;
  trigger("helpAction");
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_TRUE(dialogs.lastMessage().contains(QStringLiteral("no program to view")));
  EXPECT_TRUE(dialogs.lastMessage().contains(QStringLiteral("QuandrelTolvane.htm")));
  dialogs.documentViewerFound = true;
  trigger("helpAction");
  // With a viewer, no further message is shown.
  EXPECT_EQ(dialogs.messages.size(), 1u);
}

}  // namespace

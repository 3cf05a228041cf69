/*
 * Exercises the main window's desktop behaviour end to end: files dropped onto the tree, the
 * recent-libraries list kept in settings under the program's key, the commands' shortcuts and
 * mnemonics, the editor panel's width and the empty tree's placeholder. Each test writes its files
 * in the fixture's folder and opens the window with start() or restart(). Answers to questions and
 * file dialogs are queued in `dialogs` before the command that asks for them. idle() lets the
 * window finish its pending work before the checks read it.
 */
#include <gtest/gtest.h>

#include <QDropEvent>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QUrl>

#include <set>

#include "entryeditor.h"
#include "filedrophandler.h"
#include "recentfiles.h"
#include "recentfilesmenu.h"
#include "testapplication.h"
#include "windowtestfixture.h"

namespace {

const auto *const kApp = ::testing::AddGlobalTestEnvironment(new TestApplication);

// The settings key that the program's folders and recent files are stored under; the tests read it
// back to see what was kept.
const QString kOwnKey = QStringLiteral("\\SOFTWARE\\Quandrel\\Tolvane");

// Builds a small module that imports from SNMPv2-SMI and defines one read-only Integer32 under
// enterprises.<number>. Every module gets the same object names, so two of them differ only in
// module name and number, and both show as "dstats|din octets".
QByteArray module(const QByteArray &name, int number) {
  return name + " DEFINITIONS ::= BEGIN\nIMPORTS\n  OBJECT-TYPE, Integer32, enterprises FROM SNMPv2-SMI;\n" +
         "dMib OBJECT IDENTIFIER ::= { enterprises " + QByteArray::number(number) +
         " }\ndStats OBJECT IDENTIFIER ::= { dMib 1 }\ndInOctets OBJECT-TYPE\n  SYNTAX Integer32\n"
         "  MAX-ACCESS read-only\n  STATUS current\n  DESCRIPTION \"in\"\n  ::= { dStats 1 }\nEND\n";
}

class DesktopTest : public WindowTest {
protected:
  // Drags files over the tree and drops them, as a file manager does; returns whether the
  // window took the drag.
  bool drop(const QStringList &files) {
    QMimeData data;
    QList<QUrl> urls;
    // Anything holding a colon is passed on as a URL as it stands, so the remote URL reaches the
    // window unchanged; other names become file URLs.
    for (const QString &file : files) urls << (file.contains(u':') ? QUrl(file) : QUrl::fromLocalFile(file));
    data.setUrls(urls);
    const QPointF at = tree()->viewport()->rect().center();
    // Both events go to the window at the centre of the tree's viewport, and the drop is only sent
    // once the enter event was accepted, as in a real drag.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window(), &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window(), &dropped);
    idle();
    return dropped.isAccepted();
  }

  QMenu *fileMenu() { return menuBar()->actions().at(0)->menu(); }
  QMenuBar *menuBar() { return window().findChild<QMenuBar *>(); }
  // The recent libraries as the File menu lists them.
  QStringList recentMenu() {
    // Emitting aboutToShow lets the menu fill its recent-file items before they are read, as
    // opening the menu would.
    Q_EMIT fileMenu()->aboutToShow();
    QStringList items;
    for (QAction *item : window().findChild<RecentFilesMenu *>()->actions()) items << item->text();
    return items;
  }
  void chooseRecent(int index) {
    Q_EMIT fileMenu()->aboutToShow();
    // Index 0 is the newest library in the list.
    window().findChild<RecentFilesMenu *>()->actions().at(index)->trigger();
    idle();
  }
};

TEST_F(DesktopTest, DroppedMibFilesImportAndADroppedLibraryOpensAfterTheQuestion) {
  const QString first = writeFile(QStringLiteral("drop/D1-MIB.mib"), module("D1-MIB", 99961));
  const QString second = writeFile(QStringLiteral("drop/D2-MIB.my"), module("D2-MIB", 99962));
  start();
  // A remote URL and a folder are both refused at the enter event, so nothing is imported.
  EXPECT_FALSE(drop({QStringLiteral("https://example.com/X-MIB.mib")})) << "only local files";
  EXPECT_FALSE(drop({path(QStringLiteral("drop"))})) << "not a folder";

  ASSERT_TRUE(drop({first, second}));
  EXPECT_EQ(names(), (QStringList{"D1-MIB|dstats|din octets", "D2-MIB|dstats|din octets"}));
  EXPECT_EQ(dialogs.modalRuns, 1) << "the import log, as after the menu command";
  EXPECT_TRUE(window().document().isChanged());
  // The dropped files' folder is where the next import dialog starts.
  const QString folder = QDir::toNativeSeparators(QFileInfo(first).absolutePath()) + QDir::separator();
  EXPECT_EQ(window().fileChooser().mibFolder(), folder);
  EXPECT_EQ(settings->readValue(kOwnKey, QStringLiteral("mibpath")), folder);

  // A library among the files opens alone, after the question about unsaved changes.
  const QString library = writeLibrary({{QStringLiteral("a|g|x")}});
  // Cancel at the unsaved-changes question keeps the two imported modules. No then discards them,
  // and the library opens while the MIB file dropped beside it is not imported.
  dialogs.answers.push_back(QMessageBox::Cancel);
  ASSERT_TRUE(drop({second, library}));
  EXPECT_EQ(names().size(), 2) << "cancelled";
  dialogs.answers.push_back(QMessageBox::No);
  ASSERT_TRUE(drop({second, library}));
  EXPECT_EQ(names(), QStringList{"a|g|x"});
  EXPECT_EQ(window().document().fileName(), library);
  EXPECT_FALSE(window().document().isChanged());
  // Only the opened library is remembered; the dropped MIB files never enter the recent list.
  EXPECT_EQ(window().fileChooser().recentFiles().files(), QStringList{RecentFiles::normalized(library)});
}

TEST_F(DesktopTest, RecentLibrariesSurviveARestartAndAMissingOneIsTakenOff) {
  QStringList files;
  for (const char *name : {"one", "two", "three"}) {
    // Each file is written empty only to get its path, then overwritten by the saved one-entry
    // library.
    files << writeFile(QStringLiteral("libs/%1.vqlib").arg(QString::fromLatin1(name)), {});
    OidLibrary library;
    auto *entry = new OidEntry;
    entry->name = QStringLiteral("a|g|") + QString::fromLatin1(name);
    library.add(std::unique_ptr<OidEntry>(entry));
    library.saveToFile(files.last());
  }
  // Opened from the command line (as a file manager opens it): the library is remembered.
  start(files[0]);
  // Opening a library named on the command line is enough to create the program's key.
  EXPECT_TRUE(settings->keyExists(kOwnKey));
  EXPECT_EQ(recentMenu(), QStringList{QStringLiteral("&1 ") + files[0]});
  EXPECT_TRUE(window().findChild<RecentFilesMenu *>()->menuAction()->isEnabled());

  for (const QString &file : files) {
    dialogs.files.push_back(file);
    trigger("openAction");
  }
  // Saved under a new name: the new file comes first.
  const QString copy = path(QStringLiteral("libs/copy.vqlib"));
  dialogs.files.push_back(copy);
  trigger("saveAsAction");
  dialogs.files.push_back(files[1]);
  trigger("openAction");  // opened again: moves to the front, once
  // Opening one, two and three gives three, two, one. The save puts copy first, and reopening two
  // moves it ahead without a second entry: two, copy, three, one.
  const QStringList expected{files[1], copy, files[2], files[0]};
  EXPECT_EQ(window().fileChooser().recentFiles().files(), expected);

  restart();
  QStringList menu;
  // Items are numbered from 1 with an ampersand for the mnemonic, e.g. "&1 " before the newest
  // path.
  for (int i = 0; i < expected.size(); ++i) menu << QStringLiteral("&%1 %2").arg(i + 1).arg(expected[i]);
  EXPECT_EQ(recentMenu(), menu);
  // Index 2 of {two, copy, three, one} is three.
  chooseRecent(2);
  EXPECT_EQ(window().document().fileName(), files[2]);
  EXPECT_EQ(names(), QStringList{"a|g|three"});

  // A file that is gone: a message, and off the list; the document stays.
  ASSERT_TRUE(QFile::remove(copy));
  // Opening three moved it to the front, giving {three, two, copy, one}, so index 2 is now the
  // deleted copy. The message starts with its path and a CRLF.
  chooseRecent(2);
  EXPECT_EQ(dialogs.messages.back().icon, QMessageBox::Information);
  EXPECT_TRUE(dialogs.lastMessage().startsWith(copy + QStringLiteral("\r\n")));
  EXPECT_EQ(window().document().fileName(), files[2]);
  restart();
  // The missing file stays off the list across a restart; the others keep their order.
  EXPECT_EQ(window().fileChooser().recentFiles().files(), (QStringList{files[2], files[1], files[0]}));

  // Unsaved changes are asked about before a recent library replaces them.
  chooseRecent(0);
  // Deleting the only node is an unsaved change, so choosing a recent library asks first. Cancel
  // keeps the emptied document under its old name.
  click(node({0}));
  trigger("deleteAction");
  dialogs.answers.push_back(QMessageBox::Cancel);
  chooseRecent(1);
  EXPECT_TRUE(names().isEmpty());
  EXPECT_EQ(window().document().fileName(), files[2]);
  EXPECT_EQ(dialogs.messages.back().icon, QMessageBox::Warning);
}

TEST_F(DesktopTest, TheListKeepsTheLastEightAndTheFoldersOfANewKey) {
  start();
  RecentFiles recent(*settings, kOwnKey);
  // Ten adds keep the last eight, l9 down to l2. "./l5" normalizes to l5 and moves it to the front
  // instead of adding a second entry, so l2 stays last.
  for (int i = 0; i < 10; ++i) recent.add(path(QStringLiteral("l%1.vqlib").arg(i)));
  recent.add(path(QStringLiteral("./l5.vqlib")));
  ASSERT_EQ(recent.files().size(), RecentFiles::kMaximum);
  EXPECT_EQ(recent.files().first(), QDir::toNativeSeparators(path(QStringLiteral("l5.vqlib"))));
  EXPECT_EQ(recent.files().last(), QDir::toNativeSeparators(path(QStringLiteral("l2.vqlib"))));
  // A second RecentFiles on the same key reads the same list back from settings.
  EXPECT_EQ(RecentFiles(*settings, kOwnKey).files(), recent.files());

  // A library saved under the name it was started with is the first file remembered: it creates
  // the program's key, and with it go the folders the missing key stood for, so that the next
  // start still opens the dialogs beside the program.
  QFile::remove(path(QStringLiteral("settings.ini")));
  const QString saved = writeLibrary({{QStringLiteral("a|g|x")}});
  restart(saved);
  ASSERT_TRUE(settings->keyExists(kOwnKey)) << "the library named on the command line is remembered";
  trigger("saveAction");
  restart();
  // programPath(QString()) is the program's own folder, in native separators.
  const QString beside = QDir::toNativeSeparators(programPath(QString()));
  EXPECT_EQ(window().fileChooser().mibFolder(), beside);
  EXPECT_EQ(window().fileChooser().libraryFolder(), beside);
  EXPECT_EQ(window().fileChooser().recentFiles().files(), QStringList{saved});
}

TEST_F(DesktopTest, StandardShortcutsAndMnemonicsKeepTheCommandsNames) {
  start(writeLibrary({{QStringLiteral("a|g|x")}, {QStringLiteral("a|g|y")}}));
  // Each row gives an action's object name, its menu text without the ampersand, and its primary
  // shortcut; an empty key means none.
  const struct {
    const char *action;
    const char *name;  // the command's name as menus show it
    QKeySequence key;
  } commands[] = {
      {"newAction", "New...", QKeySequence(Qt::CTRL | Qt::Key_N)},
      {"openAction", "Open...", QKeySequence(Qt::CTRL | Qt::Key_O)},
      {"saveAction", "Save Complete Library", QKeySequence(Qt::CTRL | Qt::Key_S)},
      {"saveAsAction", "Save Complete Library As...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
      {"saveForMonitorAction", "Save for Volq Network Monitor", {}},
      {"startPartialAction", "Enable Partial Selection", {}},
      {"savePartialMenuAction", "Save Partial Selection As...", {}},
      {"importMibAction", "Import MIB File...", {}},
      {"unitsFromClauseAction", "Units from the MIB's UNITS Clause", {}},
      {"showLogAction", "Show Import Log...", {}},
      {"mibFoldersAction", "MIB Folders...", {}},
      {"exitAction", "Exit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
      {"undoAction", "Undo", QKeySequence(Qt::CTRL | Qt::Key_Z)},
      {"redoAction", "Redo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
      {"addAction", "Add OID...", {}},
      {"deleteAction", "Delete OID", QKeySequence(Qt::CTRL | Qt::Key_X)},
      {"findAction", "Find...", QKeySequence(Qt::CTRL | Qt::Key_F)},
      {"findNextAction", "Find Next", QKeySequence(Qt::Key_F3)},
      {"findPreviousAction", "Find Previous", QKeySequence(Qt::SHIFT | Qt::Key_F3)},
      {"replaceAction", "Replace...", {}},
      {"helpAction", "Help...", QKeySequence(Qt::Key_F1)},
      {"aboutAction", "About", {}},
  };
  std::set<QString> mnemonics[3];  // per menu: the letters after "&"
  for (const auto &c : commands) {
    SCOPED_TRACE(c.action);
    QAction *command = action(c.action);
    QString text = command->text();
    // The first ampersand marks the mnemonic; removing it must leave exactly the listed name.
    const qsizetype amp = text.indexOf(u'&');
    ASSERT_GE(amp, 0) << "a mnemonic";
    text.remove(amp, 1);
    EXPECT_EQ(text, QString::fromLatin1(c.name));
    EXPECT_EQ(command->shortcut(), c.key);
    // Only the three first menus are checked. A letter may repeat across menus but not within one,
    // compared without case.
    for (int menu = 0; menu < 3; ++menu) {
      if (!menuBar()->actions().at(menu)->menu()->actions().contains(command)) continue;
      EXPECT_TRUE(mnemonics[menu].insert(command->text().mid(amp + 1, 1).toLower()).second) << "used twice";
    }
  }
  // Redo and Delete carry a second shortcut after the standard one; value(1) yields an empty
  // sequence when there is none, which fails the check.
  EXPECT_EQ(action("redoAction")->shortcuts().value(1), QKeySequence(Qt::CTRL | Qt::Key_Y));
  EXPECT_EQ(action("deleteAction")->shortcuts().value(1), QKeySequence(Qt::Key_Delete));

  // No key starts two commands of the window.
  std::set<QKeySequence> keys;
  // Every shortcut of every action, primary and alternative, must be unique in the whole window.
  for (QAction *command : window().findChildren<QAction *>()) {
    for (const QKeySequence &key : command->shortcuts())
      EXPECT_TRUE(keys.insert(key).second) << key.toString().toStdString();
  }

  // Del deletes in the tree only; in a text field it deletes a character.
  click(node({0, 0, 0}));
  QLineEdit *name = edit("NameEdit");
  name->setFocus();
  name->setCursorPosition(0);
  // With the cursor at 0, Delete removes a character in the name edit and leaves both entries in
  // the tree.
  QTest::keyClick(name, Qt::Key_Delete);
  idle();
  EXPECT_EQ(name->text(), QString());
  EXPECT_EQ(names().size(), 2);
  // Cancel discards the edit, so the next Delete, pressed in the tree, removes the selected entry
  // x.
  trigger("cancelAction");
  treeKey(Qt::Key_Delete);
  EXPECT_EQ(names(), QStringList{"a|g|y"});
  // Ctrl+N runs New from anywhere in the window.
  dialogs.answers.push_back(QMessageBox::No);
  // Pressed in the tree; No answers the unsaved-changes question raised by the deletion.
  treeKey(Qt::Key_N, Qt::ControlModifier);
  EXPECT_TRUE(names().isEmpty());
}

TEST_F(DesktopTest, ThePanelStartsAtItsDesignWidthAndTheLookupBoxFitsItsLabels) {
  OidLibrary library;
  auto *entry = new OidEntry;
  entry->name = QStringLiteral("IF-MIB|ifTable|ifType");
  entry->lookupName = QStringLiteral("oid.if-mib.iftype");
  library.add(std::unique_ptr<OidEntry>(entry));
  // The library creates the table for the entry's lookup name; rows after the first are added,
  // valued 1 to 3.
  NamedLookup *table = library.lookups().lookup(entry->lookupName);
  const QStringList labels{QStringLiteral("other"), QStringLiteral("iso88024TokenBus"),
                           QStringLiteral("propPointToPointSerial")};
  for (int row = 0; row < labels.size(); ++row) {
    if (row > 0) table->addRow();
    table->setValue(row, QString::number(row + 1));
    table->setDescription(row, labels[row]);
  }
  library.saveToFile(path(QStringLiteral("types.vqlib")));
  start(path(QStringLiteral("types.vqlib")));
  EXPECT_EQ(window().editor()->width(), EntryEditor::kDesignWidth);

  click(node({0, 0, 0}));
  auto *lookup = window().findChild<QPlainTextEdit *>(QStringLiteral("LookupMemo"));
  ASSERT_NE(lookup, nullptr);
  idle();
  // The widest label with its value in brackets must fit in the viewport with no horizontal scroll
  // bar.
  const int needed = lookup->fontMetrics().horizontalAdvance(QStringLiteral("propPointToPointSerial(3)"));
  EXPECT_GE(lookup->viewport()->width(), needed);
  EXPECT_FALSE(lookup->horizontalScrollBar()->isVisible());

  // The splitter gives the panel more room, and the tree what the window gains.
  auto *splitter = window().findChild<QSplitter *>(QStringLiteral("mainSplitter"));
  ASSERT_NE(splitter, nullptr);
  // Giving the panel 600 of 1000 makes it wider than its design width. Widening the window by 200
  // then leaves the panel at that width, so the tree takes the gain.
  splitter->setSizes({400, 600});
  idle();
  EXPECT_GT(window().editor()->width(), EntryEditor::kDesignWidth);
  const int panel = window().editor()->width();
  window().resize(window().width() + 200, window().height());
  idle();
  EXPECT_EQ(window().editor()->width(), panel);
}

TEST_F(DesktopTest, AnEmptyTreeShowsHowToFillIt) {
  start();
  EXPECT_TRUE(tree()->placeholderText().contains(QStringLiteral("drop them here")));
  // Drawn where the nodes would be: the empty view is not a blank area.
  const QImage empty = tree()->viewport()->grab().toImage();
  // The pixel at (2, 2) is taken as the background; more than 100 pixels of another colour show
  // that the placeholder was drawn.
  const QRgb background = empty.pixel(2, 2);
  int drawn = 0;
  for (int y = 0; y < empty.height(); ++y)
    for (int x = 0; x < empty.width(); ++x) drawn += empty.pixel(x, y) != background ? 1 : 0;
  EXPECT_GT(drawn, 100);

  start(writeLibrary({{QStringLiteral("a|g|x")}}));
  const QImage filled = tree()->viewport()->grab().toImage();
  // With a library loaded, the view must differ from the empty one.
  EXPECT_NE(filled, empty);
}

}  // namespace

/*
 * Drives the main window end to end through the WindowTest fixture: each test starts the window,
 * often with a library written into a temporary folder, then clicks tree nodes, types into editor
 * fields found by object name and triggers actions by object name. It then checks the tree, the
 * editor panel, the document, the status text and the settings file. No dialog is shown: answers,
 * file names and file lists are queued on the fixture's dialogs object before the command that
 * uses them, and its message list, file requests and hooks record what was asked. A queued empty
 * file name makes a file dialog return nothing, so the command goes no further. Some case loops
 * call TearDown at the end of each case so the next start begins from a fresh window.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <string_view>

#include "aboutbox.h"
#include "editorpanel.h"
#include "entryeditor.h"
#include "filechooser.h"
#include "filterbox.h"
#include "libraryhistory.h"
#include "partialselectionbox.h"
#include "testapplication.h"
#include "windowtestfixture.h"

namespace {

// Registers the application environment while statics are initialised, so it exists before any
// test runs; googletest takes ownership of the environment object.
const auto *const kApp = ::testing::AddGlobalTestEnvironment(new TestApplication);

// Settings keys as the program reads them; tests write to them or read them back through a
// SettingsStore on the fixture's settings.ini.
const QString kOwnKey = QStringLiteral("\\software\\quandrel\\Tolvane");
const QString kMonitorKey = QStringLiteral("\\software\\quandrel\\Volq Network Monitor\\Setup");
// Question texts are compared exactly, so their line breaks must match as written: the two
// unsaved-changes texts use "\n\r", while the edited-data text uses "\r\n".
const QString kUnsavedBeforeProceeding = QStringLiteral(
    "Your latest changes have not been saved yet.\n\rDo you want to save them before proceeding?");
const QString kUnsavedBeforeExiting = QStringLiteral(
    "Your latest changes have not been saved yet.\n\rDo you want to save them before exiting?");
const QString kDataWasEdited = QStringLiteral("Data was edited.\r\nApply the changes?");

// The window fixture, with what these tests need besides. Nothing here imports.
class MainWindowTest : public WindowTest {
protected:
  MainWindowTest() : WindowTest(StandardModules::LeftOut) {}

  // Clicks the check box of a node, where the tree's style draws it.
  void clickCheckBox(const QModelIndex &index) {
    // Scrolls first so that visualRect returns the node's rectangle inside the visible viewport;
    // an off-screen node would give a rectangle the click cannot reach.
    tree()->scrollTo(index);
    // Builds an item option close to the one the view draws with, because the style places the
    // check indicator from the rectangle, the features and the text; a different option could put
    // the click beside the box.
    QStyleOptionViewItem option;
    option.initFrom(tree()->viewport());
    option.rect = tree()->visualRect(index);
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = model()->caption(index);
    option.showDecorationSelected = true;
    const QRect box = tree()->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree());
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, box.center());
    // Lets the events the click queued run, so model and panel updates are done before the caller
    // checks anything.
    idle();
  }

  // The names of the entries a library file holds, in its order.
  static QStringList namesIn(const QString &file) {
    OidLibrary library;
    // An empty returned string means the file loaded; EXPECT rather than ASSERT lets the test go
    // on and compare whatever names were read.
    EXPECT_EQ(library.loadFile(file), QString());
    QStringList result;
    // Walks the entries by index, so the list keeps the library's stored order rather than the
    // tree's.
    for (int i = 0; i < library.count(); ++i) result << library.entry(i)->name;
    return result;
  }
};

// ---------------------------------------------------------------------------------------------
// Start-up

TEST_F(MainWindowTest, StartsEmptyWithoutArguments) {
  start();
  // With no file, the caption is the caption prefix alone, ending in " - ".
  EXPECT_EQ(caption(), QStringLiteral("Quandrel Tolvane V3.5.6 for Volq 12 and later - "));
  EXPECT_EQ(model()->rowCount(), 0);
  EXPECT_FALSE(tree()->selectedNode().isValid());
  // Counts read as entries and group nodes; with no library both are 0.
  EXPECT_EQ(window().statusText(), QStringLiteral("0 OIDs in 0 Groups"));
  EXPECT_EQ(window().panel().mode(), EditorPanel::Mode::Empty);
  EXPECT_FALSE(edit("AgentEdit")->isEnabled());
  // The scale field starts at 1 even with no entry shown.
  EXPECT_EQ(widget<QLineEdit>("ScaleEdit")->text(), QStringLiteral("1"));
  // No monitor installed: the command is not there at all; no own key: dialogs start beside the program.
  EXPECT_FALSE(action("saveForMonitorAction")->isVisible());
  // With no stored folder, the MIB and library dialogs start in the program folder, in native
  // separators.
  EXPECT_EQ(window().fileChooser().mibFolder(), QDir::toNativeSeparators(programFolder()));
  EXPECT_EQ(window().fileChooser().libraryFolder(), QDir::toNativeSeparators(programFolder()));
}

TEST_F(MainWindowTest, StartsWithTheLibraryNamedOnTheCommandLine) {
  // Four entries where agent a appears again after b; the tree below keeps a separate a node for
  // each run of equal agents instead of merging them.
  const QString file =
      writeLibrary(QStringLiteral("lib.vqlib"), {{"a|g|x"}, {"b|g|y"}, {"a|g|z"}, {"a|h|w"}});
  // The caption shows the path exactly as it was passed.
  const QString asPassed = QDir(path(QString())).path() + QStringLiteral("/./lib.vqlib");
  start(asPassed);
  EXPECT_EQ(caption(), window().captionPrefix() + asPassed);
  EXPECT_EQ(window().document().fileName(), asPassed);
  EXPECT_FALSE(window().document().isChanged());
  // Worked example: the runs are a(g), b(g) and a(g, h), giving four group nodes, which matches "4
  // OIDs in 4 Groups" below.
  EXPECT_EQ(dumpTree(), QStringLiteral("a(g(x)) b(g(y)) a(g(z) h(w))"));
  EXPECT_EQ(window().statusText(), QStringLiteral("4 OIDs in 4 Groups"));
  // The first agent is selected and expanded one level, the panel stays empty.
  EXPECT_EQ(tree()->selectedNode(), node({0}));
  EXPECT_TRUE(tree()->isExpanded(node({0})));
  EXPECT_FALSE(tree()->isExpanded(node({0, 0})));
  EXPECT_FALSE(tree()->isExpanded(node({2})));
  EXPECT_EQ(window().panel().mode(), EditorPanel::Mode::Empty);

  // The command-line open leaves the dialogs' folder alone.
  dialogs.files.push_back(QString());
  trigger("openAction");
  ASSERT_EQ(dialogs.fileRequests.size(), 1u);
  EXPECT_EQ(dialogs.fileRequests[0].folder, QDir::toNativeSeparators(programFolder()));
  EXPECT_EQ(window().document().fileName(), asPassed);
  (void)file;
}

TEST_F(MainWindowTest, ReadsStoredFoldersWhateverTheirKeysLetterCase) {
  // Key and value name are written in upper case; reading them back after the restart shows that
  // the lookup ignores letter case.
  ASSERT_TRUE(SettingsStore(path(QStringLiteral("settings.ini")))
                  .writeValue(QStringLiteral("\\SOFTWARE\\QUANDREL\\TOLVANE"), QStringLiteral("MIBPATH"),
                              QStringLiteral("/srv/mibs")));
  // Creates the monitor's key with an unrelated value only; that is enough for the monitor command
  // to appear.
  ASSERT_TRUE(SettingsStore(path(QStringLiteral("settings.ini")))
                  .writeValue(kMonitorKey, QStringLiteral("other"), QStringLiteral("1")));
  restart();
  // A stored folder comes back with a trailing separator added: "/srv/mibs" becomes "/srv/mibs/".
  EXPECT_EQ(window().fileChooser().mibFolder(), QStringLiteral("/srv/mibs/"));
  // The key holds no "libraryFolder": the library dialogs start in the folder named by one separator.
  EXPECT_EQ(window().fileChooser().libraryFolder(), QStringLiteral("/"));
  // The monitor's key without "installpath" still shows the command, aimed at the root folder.
  EXPECT_EQ(window().fileChooser().monitorFolder(), QStringLiteral("/"));
  EXPECT_TRUE(action("saveForMonitorAction")->isVisible());
}

TEST_F(MainWindowTest, OpenRemembersItsFolderAcrossARestart) {
  const QString file = writeLibrary(QStringLiteral("sub/lib.vqlib"), {{"a|g|x"}});
  start();
  dialogs.files.push_back(file);
  trigger("openAction");
  EXPECT_EQ(window().document().fileName(), file);
  // Expected form of a remembered folder: native separators, then a '/' appended.
  const QString folder = QDir::toNativeSeparators(QFileInfo(file).absolutePath()) + u'/';
  EXPECT_EQ(window().fileChooser().libraryFolder(), folder);

  // Restart reads the folder back from the settings file, so the open dialog starts there without
  // another open.
  restart();
  EXPECT_EQ(window().fileChooser().libraryFolder(), folder);
  dialogs.files.push_back(QString());
  trigger("openAction");
  EXPECT_EQ(dialogs.fileRequests.back().folder, folder);
}

TEST_F(MainWindowTest, HelpOpensOurPageAndAboutShowsTheVersion) {
  start();
  trigger("helpAction");
  ASSERT_EQ(dialogs.openedDocuments.size(), 1u);
  // Help opens the page in the doc folder next to the program.
  EXPECT_EQ(dialogs.openedDocuments[0], programFolder() + QStringLiteral("doc/QuandrelTolvane.htm"));
  // Checks that the page the command names also exists in the source tree.
  EXPECT_TRUE(QFile::exists(QStringLiteral(TOLVANE_SOURCE_DIR "/doc/QuandrelTolvane.htm")));

  QString shown;
  QString title;
  // The hook runs when a modal dialog would run, so its title and label can be read; the cast
  // relies on the about command showing an AboutBox.
  dialogs.onModal = [&](QDialog &dialog) {
    title = dialog.windowTitle();
    shown = static_cast<AboutBox &>(dialog).labelText();
  };
  trigger("aboutAction");
  EXPECT_EQ(dialogs.modalRuns, 1);
  EXPECT_EQ(title, QStringLiteral("About Tolvane for Volq Network Monitor"));
  EXPECT_TRUE(shown.contains(window().aboutText()));
  // The version placeholder must be gone from the shown text, in any letter case.
  EXPECT_FALSE(shown.contains(QStringLiteral("*version*"), Qt::CaseInsensitive));

  AboutBox box;
  // Worked example: setVersion replaces every "*version*" whatever its case, both inside markup
  // and in plain text, giving "<b>T 1</b> and T 1".
  box.setLabelText(QStringLiteral("<b>*Version*</b> and *VERSION*"));
  box.setVersion(QStringLiteral("T 1"));
  EXPECT_EQ(box.labelText(), QStringLiteral("<b>T 1</b> and T 1"));
}

// ---------------------------------------------------------------------------------------------
// Tree and editor panel

TEST_F(MainWindowTest, ClickingAnEntryShowsItAndApplyStoresIt) {
  // Designated initialisers give the first entry a lookup name, which the panel's lookup memo
  // shows.
  startWith({{.name = "IF-MIB|if|in octets", .lookupName = "oid.if"}, {"IF-MIB|if|out octets"}});
  click(node({0, 0, 0}));
  EXPECT_EQ(window().panel().mode(), EditorPanel::Mode::Entry);
  EXPECT_EQ(edit("AgentEdit")->text(), QStringLiteral("IF-MIB"));
  EXPECT_EQ(edit("GroupEdit")->text(), QStringLiteral("if"));
  EXPECT_EQ(edit("NameEdit")->text(), QStringLiteral("in octets"));
  EXPECT_EQ(edit("OidEdit")->text(), QStringLiteral("1.3.6.1.4.1.99990.1"));
  EXPECT_EQ(widget<QPlainTextEdit>("LookupMemo")->toPlainText(), QStringLiteral("up(1)\ndown(2)"));
  // Showing an entry is not an edit, so Apply starts disabled.
  EXPECT_FALSE(action("applyAction")->isEnabled());

  type(edit("IndicatorEdit"), QStringLiteral("Traffic"));
  // Set directly, without key events; idle lets the memo's change signal reach the panel before
  // isEdited is checked.
  widget<QPlainTextEdit>("DescriptionMemo")->setPlainText(QStringLiteral("line one\nline two"));
  idle();
  EXPECT_TRUE(window().panel().isEdited());
  EXPECT_TRUE(widget<QPushButton>("ApplyButton")->isEnabled());
  QTest::mouseClick(widget<QPushButton>("ApplyButton"), Qt::LeftButton);
  idle();
  OidEntry *entry = window().document().library().entry(0);
  EXPECT_EQ(entry->indicator, QStringLiteral("Traffic"));
  // Line breaks typed as "\n" in the memo are stored as "\r\n" in the entry.
  EXPECT_EQ(entry->description, QStringLiteral("line one\r\nline two"));
  // Apply keeps a field that has no editor of its own unchanged.
  EXPECT_EQ(entry->lookupName, QStringLiteral("oid.if"));
  EXPECT_TRUE(window().document().isChanged());
  EXPECT_FALSE(window().panel().isEdited());
  EXPECT_FALSE(widget<QPushButton>("ApplyButton")->isEnabled());
  // After Apply the same node stays selected and the tree takes the focus back from the panel.
  EXPECT_EQ(tree()->selectedNode(), node({0, 0, 0}));
  EXPECT_TRUE(tree()->hasFocus());
}

TEST_F(MainWindowTest, ApplyingANewNameRebuildsAndSelectsTheEntry) {
  startWith({{"a|g|x"}, {"a|g|y"}});
  click(node({0, 0, 1}));
  // Changing the group changes the entry's full name, so Apply must rebuild the tree.
  type(edit("GroupEdit"), QStringLiteral("h"));
  trigger("applyAction");
  // The library keeps its order; only entry 1's name changed.
  EXPECT_EQ(names(), (QStringList{"a|g|x", "a|h|y"}));
  EXPECT_EQ(dumpTree(), QStringLiteral("a(g(x) h(y))"));
  // The entry now sits under the new group node h, at {0, 1, 0}, and the selection follows it
  // there.
  EXPECT_EQ(tree()->selectedNode(), node({0, 1, 0}));
  // The panel still points at the library's entry object, not a copy taken before the rebuild.
  EXPECT_EQ(window().panel().entry(), window().document().library().entry(1));
  EXPECT_EQ(window().panel().mode(), EditorPanel::Mode::Entry);
}

TEST_F(MainWindowTest, NameWithoutBarsIsStoredAsThreeParts) {
  startWith({{"solo"}});
  // A name with no '|' is shown with the same text on all three levels.
  EXPECT_EQ(dumpTree(), QStringLiteral("solo(solo(solo))"));
  click(node({0, 0, 0}));
  type(edit("OidEdit"), QStringLiteral("1.2"));
  trigger("applyAction");
  // On Apply the three shown parts are joined, so "solo" is stored as "solo|solo|solo".
  EXPECT_EQ(names(), QStringList{"solo|solo|solo"});
}

TEST_F(MainWindowTest, TrapEntriesKeepTheirValueModeAndUnknownLookupsShowNothing) {
  // Writes the library directly, since the panel offers no way to create a trap entry or a lookup
  // name the library lacks.
  const QString file = path(QStringLiteral("trap.vqlib"));
  {
    OidLibrary library;
    auto *entry = new OidEntry;
    entry->name = QStringLiteral("a|g|trap");
    entry->valueMode = ValueMode::Trap;
    entry->lookupName = QStringLiteral("oid.missing");
    library.add(std::unique_ptr<OidEntry>(entry));
    library.saveToFile(file);
  }
  start(file);
  click(node({0, 0, 0}));
  // A trap entry has no item in the type combo, so nothing is selected there.
  EXPECT_EQ(widget<QComboBox>("TypeCombo")->currentIndex(), -1);
  EXPECT_TRUE(widget<QPlainTextEdit>("LookupMemo")->toPlainText().isEmpty());
  type(edit("IndicatorEdit"), QStringLiteral("i"));
  trigger("applyAction");
  // Apply keeps the trap value mode instead of taking one from the empty combo.
  EXPECT_EQ(window().document().library().entry(0)->valueMode, ValueMode::Trap);
}

// One answer to the edited-data question and what it must lead to: whether the selection moved,
// whether the edit reached the library, and whether it is still pending in the panel.
struct QuestionCase {
  QMessageBox::StandardButton answer;
  bool selectionMoves;
  bool stored;
  bool stillPending;
};

TEST_F(MainWindowTest, UnappliedEditsAreAskedAboutBeforeTheSelectionMoves) {
  const QuestionCase cases[] = {
      {QMessageBox::Yes, false, true, false},
      {QMessageBox::No, true, false, false},
      {QMessageBox::Cancel, false, false, true},
  };
  for (const QuestionCase &c : cases) {
    // Marks failures with the answer's value, since all three cases run in one test.
    SCOPED_TRACE(c.answer);
    startWith({{"a|g|x"}, {"a|g|y"}});
    click(node({0, 0, 0}));
    type(edit("IndicatorEdit"), QStringLiteral("edited"));
    // Queued before the click, because the question is asked while the click is handled.
    dialogs.answers.push_back(c.answer);
    click(node({0, 0, 1}));
    ASSERT_EQ(dialogs.lastMessage(), kDataWasEdited);
    // One click must raise the question once, not again for a second selection signal.
    EXPECT_EQ(dialogs.messages.size(), 1u) << "one click asks once";
    EXPECT_EQ(tree()->selectedNode(), c.selectionMoves ? node({0, 0, 1}) : node({0, 0, 0}));
    EXPECT_EQ(window().document().library().entry(0)->indicator,
              c.stored ? QStringLiteral("edited") : QString());
    EXPECT_EQ(window().panel().isEdited(), c.stillPending);
    EXPECT_EQ(window().document().isChanged(), c.stored);
    // Worked example: with No the panel shows y, whose indicator is empty; with Yes or Cancel the
    // field still reads "edited".
    EXPECT_EQ(edit("IndicatorEdit")->text(),
              c.stillPending || c.stored ? QStringLiteral("edited") : QString());
    dialogs.messages.clear();
    // Ends this case's window so the next startWith opens a fresh one.
    TearDown();
  }
}

TEST_F(MainWindowTest, YesWithANewNameRebuildsAndKeepsTheAppliedEntryShown) {
  // By key and by click: the tree is rebuilt inside the selection change it refuses.
  for (const bool byKey : {true, false}) {
    // Up from the entry b/g/y moves the selection by keyboard; the click case moves it with the
    // mouse, and both must end the same way.
    SCOPED_TRACE(byKey ? "key" : "click");
    startWith({{"a|g|x"}, {"b|g|y"}});
    tree()->expandAll();
    click(node({1, 0, 0}));
    type(edit("AgentEdit"), QStringLiteral("c"));
    dialogs.answers.push_back(QMessageBox::Yes);
    if (byKey) {
      QTest::keyClick(tree(), Qt::Key_Up);
      idle();
    } else {
      click(node({0, 0, 0}));
    }
    EXPECT_EQ(dialogs.messages.size(), 1u);
    // Yes applied the agent change: b|g|y became c|g|y and kept its place in the library.
    EXPECT_EQ(names(), (QStringList{"a|g|x", "c|g|y"}));
    // The selection stays on the applied entry, under its new agent.
    EXPECT_EQ(pathOf(tree()->selectedNode()), QStringLiteral("c/g/y"));
    EXPECT_EQ(window().panel().entry(), window().document().library().entry(1));
    EXPECT_EQ(edit("AgentEdit")->text(), QStringLiteral("c"));
    EXPECT_FALSE(window().panel().isEdited());
    EXPECT_TRUE(window().document().isChanged());
    dialogs.messages.clear();
  }
}

TEST_F(MainWindowTest, YesForANewEntryStoresNothingAndKeepsItsEdits) {
  startWith({{"a|g|x"}});
  // Add starts an entry that exists only in the panel until it is applied.
  trigger("addAction");
  type(edit("NameEdit"), QStringLiteral("draft"));
  dialogs.answers.push_back(QMessageBox::Yes);
  // Worked case: Yes on a new entry neither stores it nor lets the selection move, and the draft
  // stays in the panel.
  click(node({0}));
  EXPECT_EQ(names(), QStringList{"a|g|x"});
  EXPECT_FALSE(tree()->selectedNode().isValid());
  EXPECT_EQ(window().panel().mode(), EditorPanel::Mode::NewEntry);
  EXPECT_TRUE(window().panel().isEdited());
  EXPECT_EQ(edit("NameEdit")->text(), QStringLiteral("draft"));
}

TEST_F(MainWindowTest, EscapeCancelsEditsInTheMode) {
  startWith({{"a|g|x"}});
  click(node({0, 0, 0}));
  type(edit("NameEdit"), QStringLiteral("renamed"));
  // Escape inside the name field reverts all the panel's fields to the shown entry.
  QTest::keyClick(edit("NameEdit"), Qt::Key_Escape);
  idle();
  EXPECT_EQ(edit("NameEdit")->text(), QStringLiteral("x"));
  EXPECT_FALSE(window().panel().isEdited());
  EXPECT_EQ(names(), QStringList{"a|g|x"});
}

TEST_F(MainWindowTest, AddOidPrefillsFromTheSelectedNode) {
  // Nothing selected: nothing typed yet, so nothing to apply.
  start();
  // With nothing selected, Add opens an empty new entry; Apply becomes enabled only once something
  // is typed.
  trigger("addAction");
  EXPECT_EQ(window().panel().mode(), EditorPanel::Mode::NewEntry);
  EXPECT_FALSE(action("applyAction")->isEnabled());
  type(edit("NameEdit"), QStringLiteral("n"));
  EXPECT_TRUE(action("applyAction")->isEnabled());

  startWith({{"a|g|x"}});
  // startWith leaves the first agent selected, so only the agent field is filled in and focus goes
  // to it.
  trigger("addAction");  // the agent node is selected
  EXPECT_EQ(edit("AgentEdit")->text(), QStringLiteral("a"));
  EXPECT_EQ(edit("GroupEdit")->text(), QString());
  EXPECT_TRUE(edit("AgentEdit")->hasFocus());
  // A prefilled new entry can be applied at once.
  EXPECT_TRUE(action("applyAction")->isEnabled());

  // Queued before typing; the question comes from the click two lines below, which leaves the
  // unapplied new entry, and No drops it.
  dialogs.answers.push_back(QMessageBox::No);  // moving away from the new entry asks
  type(edit("AgentEdit"), QStringLiteral("z"));
  click(node({0, 0}));
  trigger("addAction");
  // With the group node selected, Add fills in both agent and group.
  EXPECT_EQ(edit("AgentEdit")->text(), QStringLiteral("a"));
  EXPECT_EQ(edit("GroupEdit")->text(), QStringLiteral("g"));
  EXPECT_TRUE(action("applyAction")->isEnabled());
  type(edit("NameEdit"), QStringLiteral("new"));
  trigger("applyAction");
  EXPECT_EQ(names(), (QStringList{"a|g|x", "a|g|new"}));
  // After Apply, the new entry is selected at its place in the tree and the panel switches to the
  // stored entry.
  EXPECT_EQ(tree()->selectedNode(), node({0, 0, 1}));
  EXPECT_EQ(window().panel().mode(), EditorPanel::Mode::Entry);
}

// One delete: the node clicked, the names expected to remain in library order, and the path of the
// node selected afterwards.
struct DeleteCase {
  std::initializer_list<int> node;
  QStringList left;
  QString selected;  // the node selected afterwards: the same one, or its nearest neighbour
};

TEST_F(MainWindowTest, DeleteOidRemovesTheEntryGroupOrAgentOfTheNode) {
  // Top-level nodes, in order: a (groups g and gx), b, solo, one (a two-part name shown as
  // one/two/two), then a second a node for a|g|z.
  const std::vector<Entry> library = {{"a|g|x"}, {"a|g|xy"},  {"a|gx|1"}, {"b|b|b"},
                                      {"solo"},  {"one|two"}, {"a|g|z"}};
  const DeleteCase cases[] = {
      {{0, 0, 0}, {"a|g|xy", "a|gx|1", "b|b|b", "solo", "one|two", "a|g|z"}, "a/g/xy"},
      {{0, 0}, {"a|gx|1", "b|b|b", "solo", "one|two"}, "a/gx"},
      {{0}, {"b|b|b", "solo", "one|two"}, "b"},
      {{2, 0, 0}, {"a|g|x", "a|g|xy", "a|gx|1", "b|b|b", "solo", "one|two", "a|g|z"}, "solo/solo/solo"},
      {{2}, {"a|g|x", "a|g|xy", "a|gx|1", "b|b|b", "solo", "one|two", "a|g|z"}, "solo"},
      {{3, 0, 0}, {"a|g|x", "a|g|xy", "a|gx|1", "b|b|b", "solo", "one|two", "a|g|z"}, "one/two/two"},
      {{3}, {"a|g|x", "a|g|xy", "a|gx|1", "b|b|b", "solo", "a|g|z"}, "a"},
  };
  for (const DeleteCase &c : cases) {
    startWith(library);
    tree()->expandAll();
    // The trace is built after startWith, since pathOf needs the tree to exist.
    SCOPED_TRACE("delete " + pathOf(node(c.node)).toStdString());
    click(node(c.node));
    trigger("deleteAction");
    EXPECT_EQ(names(), c.left) << dumpTree().toStdString();
    EXPECT_TRUE(window().document().isChanged());
    const QModelIndex selected = tree()->selectedNode();
    EXPECT_EQ(pathOf(selected), c.selected);
    // The panel shows what is selected: an entry node's entry, nothing for other nodes.
    EXPECT_EQ(window().panel().entry(), model()->entry(selected));
    EXPECT_EQ(window().panel().mode(),
              model()->entry(selected) ? EditorPanel::Mode::Entry : EditorPanel::Mode::Empty);
    // Ends this case's window so each case starts from the full seven-entry library.
    TearDown();
  }
}

TEST_F(MainWindowTest, CtrlXDeletesInTheTreeButCutsInTextFields) {
  startWith({{"a|g|x"}, {"a|g|y"}});
  click(node({0, 0, 0}));
  QLineEdit *name = edit("NameEdit");
  name->setFocus();
  name->selectAll();
  // Ctrl+X in a text field is the field's cut: the text goes to the clipboard and the library is
  // left alone.
  QTest::keyClick(name, Qt::Key_X, Qt::ControlModifier);
  idle();
  EXPECT_EQ(name->text(), QString());
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("x"));
  EXPECT_EQ(names(), (QStringList{"a|g|x", "a|g|y"}));

  // Cancel also reverts the cut name, so the tree deletes the original x entry below.
  trigger("cancelAction");  // gives the tree the focus again
  ASSERT_TRUE(tree()->hasFocus());
  // The same keys with the tree focused run the delete command.
  QTest::keyClick(tree(), Qt::Key_X, Qt::ControlModifier);
  idle();
  EXPECT_EQ(names(), QStringList{"a|g|y"});
  EXPECT_EQ(action("deleteAction")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_X));
}

// ---------------------------------------------------------------------------------------------
// File commands

TEST_F(MainWindowTest, SaveWithoutANameSavesAsAndAddsTheExtension) {
  start();
  // Builds a changed document that has no file name yet.
  trigger("addAction");
  type(edit("AgentEdit"), QStringLiteral("a"));
  type(edit("NameEdit"), QStringLiteral("x"));
  trigger("applyAction");
  ASSERT_TRUE(window().document().isChanged());
  // The typed name has no extension.
  dialogs.files.push_back(path(QStringLiteral("typed")));
  trigger("saveAction");
  const QString saved = path(QStringLiteral("typed.vqlib"));
  EXPECT_EQ(window().document().fileName(), saved);
  EXPECT_EQ(caption(), window().captionPrefix() + saved);
  EXPECT_FALSE(window().document().isChanged());
  // The empty group stays as an empty middle part: "a||x".
  EXPECT_EQ(namesIn(saved), QStringList{"a||x"});
  // Saving stores the file's folder under "oidpath", with native separators and a trailing '/'.
  EXPECT_EQ(SettingsStore(path(QStringLiteral("settings.ini"))).readValue(kOwnKey, QStringLiteral("oidpath")),
            QDir::toNativeSeparators(path(QString())) + u'/');
}

TEST_F(MainWindowTest, AFailedSaveReportsAndKeepsTheChangedFlag) {
  startWith({{"a|g|x"}, {"a|g|y"}});
  click(node({0, 0, 0}));
  trigger("deleteAction");
  // The folder does not exist, so writing the file fails.
  dialogs.files.push_back(path(QStringLiteral("missing-folder/lib.vqlib")));
  trigger("saveAsAction");
  ASSERT_FALSE(dialogs.messages.empty());
  // The failure is reported with a critical message.
  EXPECT_EQ(dialogs.messages.back().icon, QMessageBox::Critical);
  EXPECT_TRUE(window().document().isChanged());
  // "Saving..." is over: the status bar shows the tree's counts again.
  EXPECT_EQ(window().statusText(), QStringLiteral("1 OIDs in 1 Groups"));
}

TEST_F(MainWindowTest, SaveAsAppliesPendingEditsOfTheShownEntry) {
  startWith({{"a|g|x"}});
  click(node({0, 0, 0}));
  type(edit("NameEdit"), QStringLiteral("y"));
  // Queued for the edited-data question Save As asks first; Yes applies the new name before the
  // file is written.
  dialogs.answers.push_back(QMessageBox::Yes);  // apply the changes
  dialogs.files.push_back(path(QStringLiteral("copy.vqlib")));
  trigger("saveAsAction");
  EXPECT_EQ(namesIn(path(QStringLiteral("copy.vqlib"))), QStringList{"a|g|y"});
  EXPECT_FALSE(window().panel().isEdited());
}

TEST_F(MainWindowTest, NoThenCancelledOpenKeepsTheLibraryAndTheChange) {
  startWith({{"a|g|x"}});
  // startWith selects the only agent, so the delete empties the library.
  trigger("deleteAction");  // the agent node is selected
  ASSERT_TRUE(window().document().isChanged());
  dialogs.answers.push_back(QMessageBox::No);
  dialogs.files.push_back(QString());
  trigger("openAction");
  // The question text for commands other than exit ends in "proceeding".
  EXPECT_EQ(dialogs.messages.at(0).text, kUnsavedBeforeProceeding);
  // No drops nothing and the cancelled open loads nothing, so the emptied library remains.
  EXPECT_EQ(window().document().library().count(), 0);
  EXPECT_TRUE(window().document().isChanged()) << "nothing was saved";
  dialogs.answers.push_back(QMessageBox::No);
  // No at the exit question lets the window close without saving.
  EXPECT_TRUE(window().close());
  EXPECT_EQ(dialogs.messages.back().text, kUnsavedBeforeExiting);
}

TEST_F(MainWindowTest, ClosingAsksAndACancelledSaveKeepsTheWindowOpen) {
  start();
  trigger("addAction");
  type(edit("AgentEdit"), QStringLiteral("a"));
  trigger("applyAction");
  // Yes asks where to save, and the empty file name cancels that dialog, so close is refused.
  dialogs.answers.push_back(QMessageBox::Yes);
  dialogs.files.push_back(QString());
  EXPECT_FALSE(window().close());
  EXPECT_EQ(dialogs.messages.at(0).text, kUnsavedBeforeExiting);
  EXPECT_TRUE(window().isVisible());

  // Cancel at the question stops the exit.
  dialogs.answers.push_back(QMessageBox::Cancel);
  trigger("exitAction");
  EXPECT_TRUE(window().isVisible());
  dialogs.answers.push_back(QMessageBox::No);
  trigger("exitAction");
  EXPECT_FALSE(window().isVisible());
}

TEST_F(MainWindowTest, NewAsksAndEmptiesTheDocument) {
  startWith({{"a|g|x"}});
  click(node({0, 0, 0}));
  trigger("deleteAction");
  dialogs.answers.push_back(QMessageBox::Cancel);
  trigger("newAction");
  // Cancel keeps the current document and its file name.
  EXPECT_FALSE(window().document().fileName().isEmpty());
  dialogs.answers.push_back(QMessageBox::No);
  trigger("newAction");
  // No drops the changes: the document has no file name and the caption is the prefix alone.
  EXPECT_TRUE(window().document().fileName().isEmpty());
  EXPECT_EQ(caption(), window().captionPrefix());
  EXPECT_EQ(window().statusText(), QStringLiteral("0 OIDs in 0 Groups"));
}

TEST_F(MainWindowTest, RefusedOrBrokenFilesLeaveANewDocument) {
  QFile refused(path(QStringLiteral("refused.vqlib")));
  ASSERT_TRUE(refused.open(QIODevice::WriteOnly));
  // Content with spaces before the XML declaration gets the informational refusal below.
  refused.write("  <?xml version=\"1.0\"?><oidlist/>");
  refused.close();
  QFile broken(path(QStringLiteral("broken.vqlib")));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  // Elements left unclosed make this file fail to load, reported as a critical error.
  broken.write("<?xml version=\"1.0\"?>\r\n<oidlist><list><entry><name>a|g|x</name></entry>");
  broken.close();

  const QString good = writeLibrary(QStringLiteral("good.vqlib"), {{"a|g|x"}});
  start(good);
  click(node({0, 0, 0}));
  dialogs.files.push_back(refused.fileName());
  trigger("openAction");
  // Opening a refused file still replaces the current document with a new, empty one.
  EXPECT_EQ(dialogs.lastMessage(), QStringLiteral("Can not open encrypted oid file."));
  EXPECT_EQ(dialogs.messages.back().icon, QMessageBox::Information);
  EXPECT_TRUE(window().document().fileName().isEmpty());
  EXPECT_EQ(window().document().library().count(), 0);
  EXPECT_EQ(model()->rowCount(), 0);
  // The previously shown entry was discarded with the library, so the panel must not keep it.
  EXPECT_EQ(window().panel().entry(), nullptr);
  EXPECT_EQ(caption(), window().captionPrefix());

  // Starts again from the good file so the broken file also replaces a loaded library.
  start(good);
  dialogs.files.push_back(broken.fileName());
  trigger("openAction");
  EXPECT_EQ(dialogs.messages.back().icon, QMessageBox::Critical);
  EXPECT_FALSE(dialogs.lastMessage().isEmpty());
  EXPECT_TRUE(window().document().fileName().isEmpty()) << "a later Save must not overwrite the old file";
  EXPECT_EQ(model()->rowCount(), 0);
  EXPECT_EQ(window().document().library().count(), 0);
}

// A message about the file named on the command line shows over the main window, not on an
// empty screen before it.
TEST_F(MainWindowTest, AFileNamedOnTheCommandLineIsOpenedOnceTheWindowShows) {
  QFile refused(path(QStringLiteral("refused.vqlib")));
  ASSERT_TRUE(refused.open(QIODevice::WriteOnly));
  refused.write("not a library");
  refused.close();
  std::vector<bool> windowShownAtMessage;
  // Called for every message; it looks among the top-level widgets for a visible main window.
  dialogs.onMessage = [&](const ScriptedDialogs::Message &) {
    // The window under construction is not reachable through the fixture yet.
    bool shown = false;
    // The qobject_cast skips top-level widgets that are not main windows.
    for (QWidget *w : QApplication::topLevelWidgets())
      if (qobject_cast<MainWindow *>(w)) shown = shown || w->isVisible();
    windowShownAtMessage.push_back(shown);
  };
  start(refused.fileName());
  // Exactly one message, raised after the window was shown.
  EXPECT_EQ(windowShownAtMessage, std::vector<bool>{true});
  EXPECT_EQ(dialogs.lastMessage(), QStringLiteral("Can not open encrypted oid file."));
  EXPECT_TRUE(window().document().fileName().isEmpty());
}

TEST_F(MainWindowTest, OpenPutsThePanelIntoEmptyMode) {
  const QString other = writeLibrary(QStringLiteral("other.vqlib"), {{"a|g|x"}});
  startWith({{"a|g|x"}});
  click(node({0, 0, 0}));
  // A pending edit, so Open asks about it before anything else.
  type(edit("IndicatorEdit"), QStringLiteral("pending"));
  dialogs.answers.push_back(QMessageBox::No);  // drop the pending edit
  dialogs.files.push_back(other);
  trigger("openAction");
  // Open asks the edited-data question first; No drops the edit before the open goes ahead.
  EXPECT_TRUE(dialogs.messages.at(0).text.startsWith(QStringLiteral("Data was edited")));
  EXPECT_EQ(window().panel().mode(), EditorPanel::Mode::Empty);
  EXPECT_EQ(window().panel().entry(), nullptr);
  EXPECT_FALSE(window().panel().isEdited());
  EXPECT_EQ(window().document().fileName(), other);
}

// Every command that empties the panel asks about its unapplied edits first, as moving the
// selection does: Yes applies them, No drops them, Cancel stops the command.
TEST_F(MainWindowTest, CommandsThatEmptyThePanelAskAboutUnappliedEdits) {
  // One command, the answer given to the edited-data question, and whether the command goes on.
  struct Case {
    const char *command;
    QMessageBox::StandardButton answer;
    bool commandRuns;
  };
  const Case cases[] = {
      {"newAction", QMessageBox::Cancel, false},       {"newAction", QMessageBox::Yes, true},
      {"openAction", QMessageBox::Cancel, false},      {"openAction", QMessageBox::Yes, true},
      {"importMibAction", QMessageBox::Cancel, false}, {"importMibAction", QMessageBox::Yes, true},
      {"exitAction", QMessageBox::Cancel, false},      {"exitAction", QMessageBox::Yes, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.command) + (c.answer == QMessageBox::Yes ? " Yes" : " Cancel"));
    const QString file = writeLibrary(QStringLiteral("lib.vqlib"), {{"a|g|x"}});
    start(file);
    click(node({0, 0, 0}));
    type(edit("IndicatorEdit"), QStringLiteral("pending"));
    dialogs.messages.clear();
    dialogs.answers.push_back(c.answer);
    // Import has its own question and does no save, so several checks depend on it.
    const bool import = std::string_view(c.command) == "importMibAction";
    if (c.commandRuns) {
      // Yes leads on to the command's own file dialog; an empty file name or an empty file list
      // lets it end without loading anything new.
      if (std::string_view(c.command) == "openAction") dialogs.files.push_back(QString());
      if (import) dialogs.fileLists.push_back({});
    }
    trigger(c.command);
    ASSERT_FALSE(dialogs.messages.empty());
    // New, Open and Exit would ask to save the applied edit as well: one question asks both.
    EXPECT_EQ(dialogs.messages[0].text,
              import ? kDataWasEdited
                     : QStringLiteral("Data was edited and your latest changes have not been saved yet.\n\r"
                                      "Do you want to apply and save them before ") +
                           (std::string_view(c.command) == "exitAction" ? QStringLiteral("exiting?")
                                                                        : QStringLiteral("proceeding?")));
    if (!c.commandRuns) {
      // Cancel stops everything: no further question, the edit stays pending and nothing is
      // applied.
      EXPECT_EQ(dialogs.messages.size(), 1u) << "Cancel stops the command";
      EXPECT_TRUE(window().panel().isEdited()) << "the edit stays pending";
      EXPECT_TRUE(window().isVisible());
      EXPECT_FALSE(window().document().isChanged());
      continue;
    }
    EXPECT_FALSE(window().panel().isEdited());
    if (import) {
      // Yes before an import applies the edit to the library without saving it.
      ASSERT_EQ(window().document().library().count(), 1);
      EXPECT_EQ(window().document().library().entry(0)->indicator, QStringLiteral("pending"));
    } else {
      ASSERT_EQ(dialogs.messages.size(), 1u);
      // Yes applied and saved: the edit is in the file.
      OidLibrary saved;
      ASSERT_EQ(saved.loadFile(file), QString());
      EXPECT_EQ(saved.entry(0)->indicator, QStringLiteral("pending"));
    }
    // The import case leaves the document changed; clearing the flag ends each case with nothing
    // unsaved.
    window().document().setChanged(false);
  }
}

TEST_F(MainWindowTest, ANewEntryWithUnappliedEditsIsStoredByYesBeforeExit) {
  start();
  trigger("addAction");
  type(edit("AgentEdit"), QStringLiteral("a"));
  type(edit("NameEdit"), QStringLiteral("x"));
  ASSERT_TRUE(window().panel().isEdited());
  // Yes applies the new entry and saves; since there is no file name yet, the queued name answers
  // the Save As dialog.
  dialogs.answers.push_back(QMessageBox::Yes);  // apply and save
  dialogs.files.push_back(path(QStringLiteral("new.vqlib")));
  trigger("exitAction");
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("Data was edited and")));
  EXPECT_EQ(names(), QStringList{"a||x"});
  // The exit wrote the applied entry to the new file before the window closed.
  EXPECT_EQ(namesIn(path(QStringLiteral("new.vqlib"))), QStringList{"a||x"});
  EXPECT_FALSE(window().isVisible());
}

// A Save As that fails leaves the document as it was: its file, its caption, the folder the
// dialogs start in; a later Save writes to the old file.
TEST_F(MainWindowTest, AFailedSaveAsChangesNeitherTheFileNameNorTheStoredFolder) {
  const QString file = writeLibrary(QStringLiteral("lib.vqlib"), {{"a|g|x"}, {"a|g|y"}});
  start(file);
  // Caption and folder are read before the failing Save As so they can be compared afterwards.
  const QString caption = window().windowTitle();
  const QString folderBefore = window().fileChooser().libraryFolder();
  click(node({0, 0, 0}));
  trigger("deleteAction");
  // The folder does not exist, so the write fails.
  dialogs.files.push_back(path(QStringLiteral("missing-folder/other.vqlib")));
  trigger("saveAsAction");
  ASSERT_FALSE(dialogs.messages.empty());
  EXPECT_EQ(dialogs.messages.back().icon, QMessageBox::Critical);
  EXPECT_EQ(window().document().fileName(), file);
  EXPECT_EQ(window().windowTitle(), caption);
  EXPECT_EQ(window().fileChooser().libraryFolder(), folderBefore);
  // The folder stored when the library was opened, not the one of the failed save.
  EXPECT_EQ(SettingsStore(path(QStringLiteral("settings.ini")))
                .readValue(kOwnKey, QStringLiteral("oidpath"))
                .value_or(QString()),
            folderBefore);
  // Save after the failure writes to the file opened at the start.
  trigger("saveAction");
  EXPECT_FALSE(window().document().isChanged());
  EXPECT_EQ(namesIn(file), QStringList{"a|g|y"});
  // The failed save did not create the missing folder.
  EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("missing-folder"))));
}

TEST_F(MainWindowTest, SaveForTheMonitorWritesACopyIntoItsLibraryFolder) {
  const QString monitor = path(QStringLiteral("Volq"));
  // The stored install path makes the monitor command visible and decides where the copy is
  // written.
  ASSERT_TRUE(SettingsStore(path(QStringLiteral("settings.ini")))
                  .writeValue(kMonitorKey, QStringLiteral("installpath"), monitor));
  startWith({{"a|g|x"}, {"a|g|y"}});
  ASSERT_TRUE(action("saveForMonitorAction")->isVisible());
  click(node({0, 0, 0}));
  trigger("deleteAction");
  const QString shownCaption = caption();
  trigger("saveForMonitorAction");
  // A second run replaces the copy without a question; the message check below proves it.
  trigger("saveForMonitorAction");  // a second run replaces the copy without a question
  // The copy goes into the monitor's "volqlibs" folder under the library's own file name.
  const QString copy = monitor + QStringLiteral("/volqlibs/lib.vqlib");
  EXPECT_TRUE(QFile::exists(copy));
  EXPECT_EQ(namesIn(copy), QStringList{"a|g|y"});
  EXPECT_EQ(caption(), shownCaption);
  // The trailing '*' in the caption marks unsaved changes: writing the copy leaves the document
  // changed.
  EXPECT_TRUE(caption().endsWith(QStringLiteral("lib.vqlib*"))) << "still unsaved";
  EXPECT_TRUE(window().document().isChanged());
  EXPECT_TRUE(dialogs.messages.empty());
}

// ---------------------------------------------------------------------------------------------
// Partial selection and command enabling

TEST_F(MainWindowTest, PartialSelectionSavesExactlyTheTickedEntriesWithTheirLookups) {
  startWith({{.name = "a|g|x", .lookupName = "oid.x"},
             {.name = "a|g|y", .lookupName = "oid.y"},
             {.name = "a|h|z", .lookupName = "oid.z"},
             {.name = "b|g|w"},
             {.name = "b|g|x", .lookupName = "oid.x"}});
  // Partial selection adds check boxes to the tree and disables the editor.
  trigger("startPartialAction");
  PartialSelectionBox *box = window().partialSelectionBox();
  EXPECT_TRUE(box->isVisible());
  EXPECT_FALSE(window().editor()->isEnabled());
  // The counter reads ticked entries over all entries.
  EXPECT_EQ(box->counterText(), QStringLiteral("0 / 5"));

  // Space toggles the selected node's check box, as a click on the box does.
  click(node({0, 0}));
  QTest::keyClick(tree(), Qt::Key_Space);
  idle();
  // Worked example: ticking group a/g ticks its two entries, x and y, so 2 / 5.
  EXPECT_EQ(box->counterText(), QStringLiteral("2 / 5"));
  tree()->expandAll();
  click(node({0, 0, 1}));
  // After y is unticked and b/g/x is ticked, the count is back to 2 / 5, and group a/g stays
  // ticked because x still is.
  QTest::keyClick(tree(), Qt::Key_Space);  // unticks y; its group stays ticked
  clickCheckBox(node({1, 0, 1}));
  EXPECT_TRUE(model()->isChecked(node({1, 0, 1})));
  EXPECT_TRUE(model()->isChecked(node({0, 0})));
  EXPECT_EQ(box->counterText(), QStringLiteral("2 / 5"));

  dialogs.files.push_back(path(QStringLiteral("part")));
  QTest::mouseClick(box->saveButton(), Qt::LeftButton);
  idle();
  ASSERT_EQ(dialogs.fileRequests.size(), 1u);
  // The suggested name is "Partial " followed by the library's file name.
  EXPECT_EQ(dialogs.fileRequests[0].fileName, QStringLiteral("Partial lib.vqlib"));
  OidLibrary saved;
  ASSERT_EQ(saved.loadFile(path(QStringLiteral("part.vqlib"))), QString());
  ASSERT_EQ(saved.count(), 2);
  EXPECT_EQ(saved.entry(0)->name, QStringLiteral("a|g|x"));
  EXPECT_EQ(saved.entry(1)->name, QStringLiteral("b|g|x"));
  // Only lookups the saved entries use are written; x and b|g|x share "oid.x", so it appears once.
  EXPECT_EQ(saved.lookups().count(), 1);
  EXPECT_EQ(saved.lookups().keyAt(0), QStringLiteral("oid.x"));
  // Saving ends partial mode: the box hides and the editor is enabled again.
  EXPECT_FALSE(window().panel().isPartialActive());
  EXPECT_FALSE(box->isVisible());
  EXPECT_TRUE(window().editor()->isEnabled());
  // The folder of the partial save is remembered separately, with native separators and a trailing
  // '/'.
  EXPECT_EQ(window().fileChooser().partialFolder(), QDir::toNativeSeparators(path(QString())) + u'/');
}

TEST_F(MainWindowTest, PartialSelectionAllNoneCancelAndDuplicates) {
  startWith({{"a|g|x"}, {"b|g|x"}});
  // Rename b|g|x to a|g|x without a rebuild of the library order: two entries of one name.
  window().document().library().entry(1)->name = QStringLiteral("a|g|x");
  window().document().library().entry(1)->oid = QStringLiteral("9.9");
  // Rebuilds the tree from the library as it now stands, without the resorting an Apply does.
  window().rebuildTree();
  trigger("startPartialAction");
  trigger("checkAllAction");
  EXPECT_EQ(window().partialSelectionBox()->counterText(), QStringLiteral("2 / 2"));
  dialogs.files.push_back(path(QStringLiteral("dup.vqlib")));
  trigger("savePartialAction");
  OidLibrary saved;
  ASSERT_EQ(saved.loadFile(path(QStringLiteral("dup.vqlib"))), QString());
  // Two ticked entries of one name are saved as one.
  ASSERT_EQ(saved.count(), 1);
  EXPECT_EQ(saved.entry(0)->oid, QStringLiteral("9.9")) << "the one lower in the tree";

  trigger("startPartialAction");
  trigger("checkNoneAction");
  EXPECT_EQ(window().partialSelectionBox()->counterText(), QStringLiteral("0 / 2"));
  dialogs.files.push_back(path(QStringLiteral("none.vqlib")));
  trigger("savePartialMenuAction");
  // An empty selection still writes a file that loads with no entries.
  EXPECT_EQ(namesIn(path(QStringLiteral("none.vqlib"))), QStringList());

  trigger("startPartialAction");
  trigger("cancelPartialAction");
  EXPECT_FALSE(window().panel().isPartialActive());
  // Cancel removes the check boxes from the tree.
  EXPECT_FALSE(model()->hasCheckBox(node({0})));
}

TEST_F(MainWindowTest, CommandsAreEnabledByTreeAndPartialState) {
  // Commands that need a non-empty tree.
  const char *whenNodes[] = {"startPartialAction", "saveAction",         "saveAsAction", "findAction",
                             "findNextAction",     "findPreviousAction", "replaceAction"};
  // Commands only usable in partial mode.
  const char *whenPartial[] = {"checkAllAction", "checkNoneAction", "cancelPartialAction",
                               "savePartialAction", "savePartialMenuAction"};
  const char *always[] = {"newAction", "openAction",   "importMibAction", "showLogAction", "exitAction",
                          "addAction", "deleteAction", "helpAction",      "aboutAction"};
  // A monitor install path makes the monitor command visible, so its enabling can be checked too.
  ASSERT_TRUE(SettingsStore(path(QStringLiteral("settings.ini")))
                  .writeValue(kMonitorKey, QStringLiteral("installpath"), path(QStringLiteral("Volq"))));
  start();
  for (const char *name : whenNodes) EXPECT_FALSE(action(name)->isEnabled()) << name;
  for (const char *name : whenPartial) EXPECT_FALSE(action(name)->isEnabled()) << name;
  for (const char *name : always) EXPECT_TRUE(action(name)->isEnabled()) << name;
  // Visible, but disabled while the tree is empty.
  EXPECT_FALSE(action("saveForMonitorAction")->isEnabled());

  startWith({{"a|g|x"}});
  for (const char *name : whenNodes) EXPECT_TRUE(action(name)->isEnabled()) << name;
  EXPECT_TRUE(action("saveForMonitorAction")->isEnabled());
  trigger("startPartialAction");
  for (const char *name : whenPartial) EXPECT_TRUE(action(name)->isEnabled()) << name;
  // The monitor copy is disabled while partial mode is active.
  EXPECT_FALSE(action("saveForMonitorAction")->isEnabled());
  EXPECT_FALSE(window().editor()->isEnabled());
  for (const char *name : always) EXPECT_TRUE(action(name)->isEnabled()) << name;

  // Menu shortcuts as users know them.
  EXPECT_EQ(action("findAction")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
  EXPECT_EQ(action("findNextAction")->shortcut(), QKeySequence(Qt::Key_F3));
  EXPECT_EQ(action("findPreviousAction")->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F3));
  QStringList menus;
  for (QAction *menu : window().menuBar()->actions()) menus << menu->text();
  // Menu titles with their mnemonic ampersands, in menu bar order.
  EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "De&vice", "&Help"}));
}

// Commands follow the state they depend on as it changes, whatever changes it: no key, click or
// focus change has to come first. Each step below is a call, checked before any event is handled.
TEST_F(MainWindowTest, CommandsFollowTheirStateWithoutInput) {
  startWith({{"a|g|x"}, {"a|g|y"}});
  click(node({0, 0, 0}));
  // Reads an action's state at the moment of the call, with no event handled in between.
  const auto enabled = [this](const char *name) { return action(name)->isEnabled(); };
  ASSERT_FALSE(enabled("undoAction"));

  // A step recorded into the history.
  window().document().history().record(QStringLiteral("Apply"), nullptr, [this] {
    window().document().library().entry(1)->indicator = QStringLiteral("recorded");
    return nullptr;
  });
  EXPECT_TRUE(enabled("undoAction"));

  // A field changed without a key: the edit is pending, the history waits for it.
  edit("IndicatorEdit")->setText(QStringLiteral("set"));
  // setText raises no key event, yet the panel counts the edit as pending.
  EXPECT_TRUE(window().panel().isEdited());
  EXPECT_TRUE(enabled("applyAction"));
  EXPECT_TRUE(enabled("cancelAction"));
  EXPECT_TRUE(widget<QPushButton>("ApplyButton")->isEnabled());
  // Undo is disabled while an edit is pending in the panel.
  EXPECT_FALSE(enabled("undoAction"));
  // Cancelling the edit makes Undo available again and disables Apply and the Cancel button.
  action("cancelAction")->trigger();
  EXPECT_FALSE(enabled("applyAction"));
  EXPECT_FALSE(widget<QPushButton>("CancelButton")->isEnabled());
  EXPECT_TRUE(enabled("undoAction"));

  // Undoing the only step disables Undo and enables Redo.
  window().document().history().stack().undo();
  EXPECT_FALSE(enabled("undoAction"));
  EXPECT_TRUE(enabled("redoAction"));

  // Partial selection: its own commands on, the panel and the monitor's copy off.
  action("startPartialAction")->trigger();
  EXPECT_TRUE(enabled("checkAllAction"));
  EXPECT_TRUE(enabled("savePartialMenuAction"));
  EXPECT_FALSE(enabled("saveForMonitorAction"));
  EXPECT_FALSE(window().editor()->isEnabled());
  // The filter box is disabled along with the editor in partial mode.
  EXPECT_FALSE(window().filterBox()->isEnabled());
  EXPECT_FALSE(window().partialSelectionBox()->isHidden());
  action("cancelPartialAction")->trigger();
  EXPECT_FALSE(enabled("checkAllAction"));
  EXPECT_TRUE(window().editor()->isEnabled());
  EXPECT_TRUE(window().partialSelectionBox()->isHidden());

  // A library emptied and shown again: nothing to save or search.
  window().document().library().clear();
  window().rebuildTree();
  EXPECT_EQ(window().panel().entry(), nullptr) << "the panel lets a discarded entry go";
  // With an empty tree, saving, searching and partial selection are all disabled.
  for (const char *name : {"saveAction", "saveAsAction", "findAction", "replaceAction", "startPartialAction"})
    EXPECT_FALSE(enabled(name)) << name;
  // Marks the document as saved, so the test ends with no changes pending.
  window().document().setChanged(false);
}

}  // namespace

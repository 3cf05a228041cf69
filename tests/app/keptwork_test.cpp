/*
 * Checks that the main window keeps the user's work intact. Deleting under a filter removes only
 * the entries the tree shows, and the editor panel follows the tree selection. Save, Save As,
 * Open, New and Exit ask about unapplied edits and unsaved changes before acting. Undo restores
 * deleted nodes as they were, and the import log cannot be edited. Each test builds a library with
 * startWith and drives it by keys, clicks and triggered actions, while message and file dialogs
 * take their answers from queued lists. Looped cases call TearDown at the end so the next
 * startWith begins from a new window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <string>
#include <string_view>

#include "editorpanel.h"
#include "entryeditor.h"
#include "filterbox.h"
#include "importlogwindow.h"
#include "testapplication.h"
#include "windowtestfixture.h"

// Work the user has done is neither lost nor altered behind a filter, a question or a dialog.

namespace {

const auto *const kApp = ::testing::AddGlobalTestEnvironment(new TestApplication);

// The exact question Save asks when the panel holds an edit not yet applied, including its CRLF
// line break.
const QString kDataWasEdited = QStringLiteral("Data was edited.\r\nApply the changes?");

class KeptWorkTest : public WindowTest {
protected:
  KeptWorkTest() : WindowTest(StandardModules::LeftOut) {}

  // The panel shows what the tree selects: an entry node's entry, nothing for other nodes.
  void expectPanelFollowsTree() {
    // Nothing selected fails at once, since every check below needs a node.
    const QModelIndex selected = tree()->selectedNode();
    ASSERT_TRUE(selected.isValid()) << dumpTree().toStdString();
    // Null for agent and group nodes, and the panel must then be Empty with no entry.
    OidEntry *entry = model()->entry(selected);
    EXPECT_EQ(window().panel().entry(), entry) << pathOf(selected).toStdString();
    EXPECT_EQ(window().panel().mode(), entry ? EditorPanel::Mode::Entry : EditorPanel::Mode::Empty)
        << pathOf(selected).toStdString();
    if (entry) {
      // The name edit must show the selected node's caption, which would catch a panel still
      // holding an entry from before a delete.
      EXPECT_EQ(edit("NameEdit")->text(), model()->caption(selected));
    }
  }

  // Loads a library file from disk into a separate OidLibrary and lists its entry names in file
  // order. A non-empty load error fails the calling test.
  static QStringList namesIn(const QString &file) {
    OidLibrary library;
    EXPECT_EQ(library.loadFile(file), QString());
    QStringList result;
    for (int i = 0; i < library.count(); ++i) result << library.entry(i)->name;
    return result;
  }

  // Exactly three entries match "octets", in name or description: ifInOctets, ifOutOctets and
  // ifHCInOctets, all under if/traffic. ifInErrors, ifSpeed and ifOperStatus do not match.
  const std::vector<Entry> m_interfaces = {
      {"if|traffic|ifInOctets", "The total number of octets received."},
      {"if|traffic|ifInErrors", "Inbound packets with errors."},
      {"if|traffic|ifOutOctets", "The total number of octets sent."},
      {"if|traffic|ifSpeed", "An estimate of the bandwidth."},
      {"if|traffic|ifHCInOctets", "Octets received, 64 bits."},
      {"if|state|ifOperStatus", "The current state."},
  };
};

TEST_F(KeptWorkTest, DeleteUnderAFilterRemovesOnlyTheEntriesTheTreeShows) {
  struct Case {
    const char *node;  // the node deleted while "octets" filters the tree
    QStringList left;
    bool hiddenKept;  // whether entries of the node were kept because the filter hid them
  };
  // Deleting if/traffic or all of if removes only the three matching entries and keeps the three
  // hidden ones, with a status note. Deleting the leaf ifOutOctets removes just that entry, so
  // nothing hidden is involved and no note appears.
  const Case cases[] = {
      {"if/traffic", {"if|traffic|ifInErrors", "if|traffic|ifSpeed", "if|state|ifOperStatus"}, true},
      {"if", {"if|traffic|ifInErrors", "if|traffic|ifSpeed", "if|state|ifOperStatus"}, true},
      {"if/traffic/ifOutOctets",
       {"if|traffic|ifInOctets", "if|traffic|ifInErrors", "if|traffic|ifSpeed", "if|traffic|ifHCInOctets",
        "if|state|ifOperStatus"},
       false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.node);
    // Each case starts again from all six entries, so earlier deletes do not carry over.
    startWith(m_interfaces);
    type(window().filterBox(), QStringLiteral("octets"));
    ASSERT_EQ(model()->entryNodeCount(), 3) << dumpTree().toStdString();
    click(find(QString::fromLatin1(c.node)));
    treeKey(Qt::Key_Delete);
    EXPECT_EQ(names(), c.left);
    EXPECT_EQ(window().statusText().contains(QStringLiteral("hidden by the filter were kept")), c.hiddenKept)
        << window().statusText().toStdString();

    // Undo brings every deleted entry back.
    trigger("undoAction");
    // Back to six entries, whichever node was deleted.
    EXPECT_EQ(window().document().library().count(), static_cast<int>(m_interfaces.size()));
    // Closes this window so the next case's startWith begins afresh.
    TearDown();
  }
}

TEST_F(KeptWorkTest, ThePanelShowsWhatTheTreeSelectsAfterADeleteAndAClearedFilter) {
  startWith(m_interfaces);
  type(window().filterBox(), QStringLiteral("octets"));
  click(find(QStringLiteral("if/traffic")));
  treeKey(Qt::Key_Delete);
  ASSERT_EQ(names().size(), 3);
  EXPECT_NE(window().panel().mode(), EditorPanel::Mode::NewEntry) << "no new entry the user did not ask for";

  // Escape in the filter box clears it and the whole tree returns. The selection left by the
  // delete must still agree with the panel.
  QTest::keyClick(window().filterBox(), Qt::Key_Escape);
  idle();
  ASSERT_TRUE(window().filterBox()->text().isEmpty());
  expectPanelFollowsTree();

  // Typing into the panel edits what the tree selects, never a new entry beside it.
  click(find(QStringLiteral("if/traffic/ifSpeed")));
  expectPanelFollowsTree();
  type(edit("IndicatorEdit"), QStringLiteral("SAVEME"));
  QTest::keyClick(edit("IndicatorEdit"), Qt::Key_Return);
  idle();
  EXPECT_EQ(names().size(), 3);
  // After the delete the library holds ifInErrors, ifSpeed and ifOperStatus, so ifSpeed sits at
  // index 1. Return applied the typed text to it rather than adding a fourth entry.
  const OidEntry *speed = window().document().library().entry(1);
  EXPECT_EQ(speed->name, QStringLiteral("if|traffic|ifSpeed"));
  EXPECT_EQ(speed->indicator, QStringLiteral("SAVEME"));
}

TEST_F(KeptWorkTest, SaveAsksAboutAnEditNotAppliedYet) {
  struct Case {
    QMessageBox::StandardButton answer;
    bool saved;         // whether Save wrote the file
    bool editInFile;    // whether the file holds the edit
    bool stillPending;  // whether the panel still holds the edit
  };
  // Yes applies the edit and then saves. No saves without the edit, which stays pending in the
  // panel. Cancel writes nothing and also keeps the edit.
  const Case cases[] = {
      {QMessageBox::Yes, true, true, false},
      {QMessageBox::No, true, false, true},
      {QMessageBox::Cancel, false, false, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.answer);
    startWith({{"if|traffic|ifIndex"}, {"if|traffic|ifSpeed"}});
    const QString file = window().document().fileName();
    // Delete followed by undo leaves both entries but marks the document changed, so Save has a
    // reason to write.
    trigger("deleteAction");  // the agent: the library is changed, so Save writes
    trigger("undoAction");
    click(find(QStringLiteral("if/traffic/ifIndex")));
    type(edit("IndicatorEdit"), QStringLiteral("SAVEME"));
    EXPECT_TRUE(caption().endsWith(u'*')) << "an edit not applied is work not saved";
    // Kept to prove that the Cancel case leaves the file byte for byte as it was.
    const QByteArray before = fileBytes(file);
    dialogs.messages.clear();
    dialogs.answers.push_back(c.answer);
    QApplication::setActiveWindow(&window());
    // The window is made active just before, so Ctrl+S sent to the focused edit reaches the Save
    // shortcut.
    QTest::keyClick(edit("IndicatorEdit"), Qt::Key_S, Qt::ControlModifier);
    idle();
    ASSERT_FALSE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.messages[0].text, kDataWasEdited);
    if (!c.saved) {
      EXPECT_EQ(fileBytes(file), before) << "Cancel writes nothing";
    }
    OidLibrary onDisk;
    ASSERT_EQ(onDisk.loadFile(file), QString());
    // Entry 0 is ifIndex, the entry that was edited.
    EXPECT_EQ(onDisk.entry(0)->indicator == QStringLiteral("SAVEME"), c.editInFile);
    EXPECT_EQ(window().panel().isEdited(), c.stillPending);
    EXPECT_EQ(caption().endsWith(u'*'), c.stillPending);
    // The status bar shows the counts again, never a stale "Saving...".
    EXPECT_EQ(window().statusText(), QStringLiteral("2 OIDs in 1 Groups"));
    TearDown();
  }
}

TEST_F(KeptWorkTest, SaveAsOffersTheNameAndAsksBeforeReplacingAFile) {
  startWith({{"a|g|x"}, {"b|g|y"}});
  const QString current = window().document().fileName();
  const QString existing = writeLibrary(QStringLiteral("other.vqlib"), {{"keep|me|please"}});
  const QByteArray existingBytes = fileBytes(existing);
  trigger("deleteAction");

  // No: the dialog comes back with the chosen name; a new name is written without a question.
  dialogs.files = {existing, path(QStringLiteral("fresh.vqlib"))};
  dialogs.answers.push_back(QMessageBox::No);
  trigger("saveAsAction");
  ASSERT_EQ(dialogs.fileRequests.size(), 2u);
  // The first request offers the current name. After No, the second offers the name chosen just
  // before.
  EXPECT_EQ(dialogs.fileRequests[0].fileName, current);
  EXPECT_EQ(dialogs.fileRequests[1].fileName, existing);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("already exists")))
      << dialogs.lastMessage().toStdString();
  EXPECT_TRUE(dialogs.messages[0].text.contains(QDir::toNativeSeparators(existing)));
  EXPECT_EQ(fileBytes(existing), existingBytes);
  EXPECT_EQ(window().document().fileName(), path(QStringLiteral("fresh.vqlib")));

  // Yes replaces the file; Cancel writes nothing.
  dialogs.files = {existing};
  dialogs.answers.push_back(QMessageBox::Cancel);
  trigger("saveAsAction");
  EXPECT_EQ(fileBytes(existing), existingBytes);
  EXPECT_EQ(dialogs.fileRequests.back().fileName, path(QStringLiteral("fresh.vqlib")));
  dialogs.files = {existing};
  dialogs.answers.push_back(QMessageBox::Yes);
  trigger("saveAsAction");
  // Yes replaces the file with the library, which lost a|g|x to the delete.
  EXPECT_EQ(namesIn(existing), QStringList{"b|g|y"});
  EXPECT_EQ(window().document().fileName(), existing);
}

TEST_F(KeptWorkTest, NoThenACancelledOpenKeepsTheChangeToBeAskedAboutAgain) {
  startWith({{"a|g|x"}, {"b|g|y"}});
  trigger("deleteAction");  // the first agent node is selected
  ASSERT_TRUE(window().document().isChanged());
  dialogs.answers.push_back(QMessageBox::No);
  // The queued empty file answers the Open dialog, and nothing is opened.
  dialogs.files.push_back(QString());
  trigger("openAction");
  EXPECT_EQ(names(), QStringList{"b|g|y"});
  // Answering No did not discard the change, so the document stays changed and Exit must ask
  // again.
  EXPECT_TRUE(window().document().isChanged());
  EXPECT_TRUE(caption().endsWith(u'*'));

  // Exit asks again; Cancel keeps the window.
  dialogs.messages.clear();
  dialogs.answers.push_back(QMessageBox::Cancel);
  // close returns false because Cancel was answered, and the window stays.
  EXPECT_FALSE(window().close());
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("Your latest changes have not been saved")));
}

TEST_F(KeptWorkTest, TheImportLogIsReadOnlyAndEnterPressesClose) {
  start();
  ImportLogWindow *log = window().logWindow();
  const QStringList lines = {QStringLiteral("Import successful!"), QString(), QStringLiteral("IF-MIB")};
  log->setLines(lines);
  trigger("showLogAction");
  ASSERT_TRUE(log->isVisible());
  QApplication::setActiveWindow(log);
  idle();
  auto *close = log->findChild<QPushButton *>(QStringLiteral("LogCloseButton"));
  ASSERT_NE(close, nullptr);
  // When the log is activated the focus is on the close button.
  EXPECT_EQ(log->focusWidget(), close);
  EXPECT_TRUE(log->memo()->isReadOnly());

  // Keys typed into the text change nothing; Enter closes the window.
  QTest::keyClicks(log->memo(), QStringLiteral("stray"));
  // Typed letters and Alt+E must leave the read-only text unchanged; Return then closes the
  // window.
  QTest::keyClick(log->memo(), Qt::Key_E, Qt::AltModifier);
  QTest::keyClick(log->memo(), Qt::Key_Return);
  idle();
  EXPECT_EQ(log->text(), lines.join(u'\n'));
  EXPECT_FALSE(log->isVisible());
}

TEST_F(KeptWorkTest, TheMibFolderSurvivesARestartAfterOpenCreatedTheKey) {
  const QString file = writeLibrary(QStringLiteral("libs/lib.vqlib"), {{"a|g|x"}});
  start();
  const QString mibFolder = window().fileChooser().mibFolder();
  // With nothing stored yet, the MIB folder starts as the program folder.
  ASSERT_EQ(mibFolder, QDir::toNativeSeparators(programFolder()));
  dialogs.files.push_back(file);
  // Opening a library creates the settings key; the MIB folder must still be there after the
  // restart.
  trigger("openAction");

  restart();
  EXPECT_EQ(window().fileChooser().mibFolder(), mibFolder);
  // The empty file list ends the import dialog at once; only its starting folder is checked.
  dialogs.fileLists.push_back({});
  trigger("importMibAction");
  EXPECT_EQ(dialogs.fileRequests.back().folder, mibFolder);
  EXPECT_EQ(window().fileChooser().libraryFolder(),
            QDir::toNativeSeparators(QFileInfo(file).absolutePath()) + u'/');
}

TEST_F(KeptWorkTest, AnEditNotAppliedAndChangesNotSavedAreOneQuestion) {
  struct Case {
    const char *command;
    QMessageBox::StandardButton answer;
    bool editInFile;   // Yes applies and saves
    bool commandRuns;  // Cancel stops the command
  };
  // Yes applies the edit and saves before the command runs. No runs the command without saving.
  // Cancel stops the command and keeps the pending edit.
  const Case cases[] = {
      {"newAction", QMessageBox::Yes, true, true},      {"newAction", QMessageBox::No, false, true},
      {"newAction", QMessageBox::Cancel, false, false}, {"exitAction", QMessageBox::Yes, true, true},
      {"exitAction", QMessageBox::No, false, true},     {"openAction", QMessageBox::No, false, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + std::to_string(c.answer));
    startWith({{"a|g|x"}, {"a|g|y"}});
    const QString file = window().document().fileName();
    click(find(QStringLiteral("a/g/y")));
    // Deleting y gives a change not saved; the edit to x below is pending on top of it.
    trigger("deleteAction");  // a change not saved
    click(find(QStringLiteral("a/g/x")));
    type(edit("IndicatorEdit"), QStringLiteral("pending"));  // and an edit not applied
    dialogs.messages.clear();
    dialogs.answers.push_back(c.answer);
    // Open also asks for a file; the queued empty answer opens nothing.
    if (std::string_view(c.command) == "openAction") dialogs.files.push_back(QString());
    trigger(c.command);
    ASSERT_EQ(dialogs.messages.size(), 1u) << "one question for both";
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("apply and save")));
    // After Yes the file holds only x, with the edit applied. After No or Cancel it still holds
    // both entries as started.
    EXPECT_EQ(namesIn(file).size(), c.editInFile ? 1 : 2);
    if (c.editInFile) {
      OidLibrary saved;
      ASSERT_EQ(saved.loadFile(file), QString());
      EXPECT_EQ(saved.entry(0)->indicator, QStringLiteral("pending"));
    }
    // The window is hidden only when Exit actually went ahead.
    EXPECT_EQ(window().isVisible(), !(c.commandRuns && std::string_view(c.command) == "exitAction"));
    if (!c.commandRuns) {
      EXPECT_TRUE(window().panel().isEdited());
    }
    TearDown();
  }
}

TEST_F(KeptWorkTest, UndoOfADeletedAgentOrGroupSelectsItAgainAsItWas) {
  struct Case {
    const char *node;
    bool expanded;
  };
  // An agent and a group, each deleted both collapsed and expanded.
  const Case cases[] = {{"a", false}, {"a", true}, {"a/g", false}, {"a/g", true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.node) + (c.expanded ? " expanded" : " collapsed"));
    startWith({{"a|g|x"}, {"a|g|y"}, {"a|h|z"}, {"b|k|w"}});
    // The whole tree is expanded, then only the deleted node gets the case's expansion state,
    // which undo must restore.
    tree()->expandAll();
    const QModelIndex deleted = find(QString::fromLatin1(c.node));
    click(deleted);
    tree()->setExpanded(deleted, c.expanded);
    idle();
    treeKey(Qt::Key_Delete);
    // Deleting a removes three entries and deleting a/g removes two, so fewer than four remain
    // either way.
    ASSERT_LT(names().size(), 4);
    treeKey(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(names().size(), 4);
    const QModelIndex selected = tree()->selectedNode();
    EXPECT_EQ(pathOf(selected), QString::fromLatin1(c.node));
    EXPECT_EQ(tree()->isExpanded(selected), c.expanded);
    EXPECT_EQ(window().panel().mode(), EditorPanel::Mode::Empty);
    TearDown();
  }
}

TEST_F(KeptWorkTest, AnEditTakenBackLeavesNothingToApply) {
  startWith({{"a|g|x", "", "", ""}});
  click(find(QStringLiteral("a/g/x")));
  QLineEdit *indicator = edit("IndicatorEdit");
  indicator->setFocus();
  QTest::keyClicks(indicator, QStringLiteral("ab"));
  idle();
  EXPECT_TRUE(action("applyAction")->isEnabled());
  EXPECT_TRUE(caption().endsWith(u'*'));
  // Two undo steps in the line edit take back "ab". Once back at the stored empty text, the panel
  // must not count as edited.
  QTest::keyClick(indicator, Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(indicator, Qt::Key_Z, Qt::ControlModifier);
  idle();
  ASSERT_TRUE(indicator->text().isEmpty());
  EXPECT_FALSE(window().panel().isEdited());
  EXPECT_FALSE(action("applyAction")->isEnabled());
  EXPECT_FALSE(caption().endsWith(u'*'));

  // Applied, the new text is what an edit is measured against.
  type(indicator, QStringLiteral("new"));
  trigger("applyAction");
  type(indicator, QStringLiteral("newer"));
  EXPECT_TRUE(window().panel().isEdited());
  type(indicator, QStringLiteral("new"));
  EXPECT_FALSE(window().panel().isEdited());
}

}  // namespace

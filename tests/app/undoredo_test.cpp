/*
 * Tests of the main window's undo history, driven through its actions, keys and scripted dialogs
 * on a five-entry library that SetUp writes. The main test runs each editing command in a fresh
 * window. It then checks that undo gives back the library's bytes exactly, that redo gives back
 * the changed bytes, and that a save after either reaches the file. The other tests check that the
 * caption and changed flag follow the saved state, that undo and redo reselect the affected node,
 * that pending panel edits hold back the window's undo, and that a large import is one step.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include <functional>

#include "editorpanel.h"
#include "entryeditor.h"
#include "libraryhistory.h"
#include "searchdialog.h"
#include "testapplication.h"
#include "windowtestfixture.h"

namespace {

// Registered during static initialisation, so the application environment exists before any test
// of this file runs.
const auto *const kApp = ::testing::AddGlobalTestEnvironment(new TestApplication);

// A module with two polled objects under enterprises.<number>; `description` goes into both.
QByteArray module(const QByteArray &name, int number, const QByteArray &description) {
  // Each object's name is put in front of this text, giving "vInOctets OBJECT-TYPE ..." and
  // "vOutOctets OBJECT-TYPE ...", both with the same description.
  const QByteArray object =
      " OBJECT-TYPE\n  SYNTAX Integer32\n  MAX-ACCESS read-only\n  STATUS current\n"
      "  DESCRIPTION \"" +
      description + "\"\n";
  // For module("V-MIB", 99981, "new"), vMib sits at enterprises.99981, so vInOctets is
  // enterprises.99981.1.1 and vOutOctets is enterprises.99981.1.2.
  return name + " DEFINITIONS ::= BEGIN\nIMPORTS\n  OBJECT-TYPE, Integer32, enterprises FROM SNMPv2-SMI;\n" +
         "vMib OBJECT IDENTIFIER ::= { enterprises " + QByteArray::number(number) + " }\n" +
         "vStats OBJECT IDENTIFIER ::= { vMib 1 }\n" + "vInOctets" + object + "  ::= { vStats 1 }\n" +
         "vOutOctets" + object + "  ::= { vStats 2 }\nEND\n";
}

class UndoRedoTest : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    // writeLibrary gives the entries OIDs 1.3.6.1.4.1.99990.1 to .5 in this order. The V-MIB entry
    // has the name that the import of V-MIB produces, which lets one case replace an entry. The
    // units "ticks" become a custom unit.
    m_file = writeLibrary({{QStringLiteral("IF-MIB|ifTable|ifInOctets"), QStringLiteral("received")},
                           {QStringLiteral("IF-MIB|ifTable|ifOutOctets"), QStringLiteral("sent")},
                           {QStringLiteral("IF-MIB|ifXTable|ifHCInOctets")},
                           {QStringLiteral("HOST|sys|uptime"), {}, QStringLiteral("ticks")},
                           {QStringLiteral("V-MIB|vstats|vin octets"), QStringLiteral("old")}});
  }

  const QString &file() const { return m_file; }

  // The scripted dialog answers the next multi-file choice with this list; TearDown fails if the
  // list is still queued.
  void importFiles(const QStringList &files) {
    dialogs.fileLists.push_back(files);
    trigger("importMibAction");
  }

  // Runs a command of the search dialog with these texts in the name field.
  void replace(const QString &find, const QString &with) {
    // The script checks that the modal dialog is the search dialog, fills both fields and accepts
    // it, which runs the command.
    dialogs.onModal = [=](QDialog &dialog) {
      auto *search = qobject_cast<SearchDialog *>(&dialog);
      ASSERT_NE(search, nullptr);
      search->findEdit()->setText(find);
      search->replaceEdit()->setText(with);
      dialog.accept();
    };
    trigger("replaceAction");
    // Cleared so that a later modal dialog in the same test is not answered by this script.
    dialogs.onModal = nullptr;
  }

private:
  QString m_file;
};

// One editing command. `step` must follow "&Undo " in the undo action's text after `run`.
struct CommandCase {
  const char *name;
  const char *step;  // the undo command's text
  std::function<void()> run;
};

TEST_F(UndoRedoTest, EachCommandUndoesAndRedoesToTheSameBytes) {
  // The module is written under the temporary folder, and the import case reads it from there.
  const QString mib = writeFile(QStringLiteral("mibs/V-MIB.mib"), module("V-MIB", 99981, "new"));
  const CommandCase cases[] = {
      {"Apply of a field", "Apply",
       [this] {
         click(find(QStringLiteral("IF-MIB/ifTable/ifOutOctets")));
         type(edit("IndicatorEdit"), QStringLiteral("Traffic out"));
         trigger("applyAction");
       }},
      {"Apply of a new name", "Apply",
       [this] {
         click(find(QStringLiteral("IF-MIB/ifTable/ifInOctets")));
         type(edit("AgentEdit"), QStringLiteral("RENAMED"));
         trigger("applyAction");
       }},
      {"Add OID", "Add OID",
       [this] {
         click(find(QStringLiteral("HOST/sys")));
         trigger("addAction");
         type(edit("NameEdit"), QStringLiteral("load"));
         type(edit("OidEdit"), QStringLiteral("1.3.6.1.4.1.2021.10"));
         trigger("applyAction");
       }},
      {"Delete OID of an agent", "Delete OID",
       [this] {
         click(find(QStringLiteral("IF-MIB")));
         trigger("deleteAction");
       }},
      {"Replace", "Replace", [this] { replace(QStringLiteral("octets"), QStringLiteral("Bytes")); }},
      {"Import replacing an entry", "Import MIB File",
       [this, &mib] {
         importFiles({mib});
         // Two entries, one of them in place of an entry of the same name.
         EXPECT_EQ(names().mid(4), (QStringList{"V-MIB|vstats|vin octets", "V-MIB|vstats|vout octets"}));
       }},
  };
  // The file as the program writes it (the reader fills in defaults the fixture left out).
  start(file());
  trigger("saveAction");
  const QByteArray original = fileBytes(file());
  // Closes this window so that each case below opens the saved file in a window of its own.
  TearDown();
  for (const CommandCase &c : cases) {
    SCOPED_TRACE(c.name);
    start(file());
    // Holds for every case because the end of each loop puts the original bytes back into the
    // file.
    ASSERT_EQ(libraryBytes(), original);
    EXPECT_FALSE(action("undoAction")->isEnabled());
    c.run();
    const QByteArray changed = libraryBytes();
    ASSERT_NE(changed, original);
    EXPECT_TRUE(window().document().isChanged());
    EXPECT_EQ(action("undoAction")->text(), QStringLiteral("&Undo ") + QString::fromLatin1(c.step));

    // Ctrl+Z is sent to the tree with the main window active, so it reaches the window's undo and
    // not a field's.
    treeKey(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(libraryBytes(), original);
    EXPECT_FALSE(window().document().isChanged()) << "back in the state of the file";
    EXPECT_FALSE(action("undoAction")->isEnabled());
    // Whatever the panel shows is an entry of the library.
    EXPECT_TRUE(!window().panel().entry() || model()->indexOfEntry(window().panel().entry()).isValid());

    // Ctrl+Y must redo to exactly the bytes the command produced.
    treeKey(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(libraryBytes(), changed);
    EXPECT_TRUE(window().document().isChanged());
    treeKey(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);  // nothing more to redo
    EXPECT_EQ(libraryBytes(), changed);

    // Saved after undo, the file is the one opened, byte for byte.
    trigger("undoAction");
    trigger("saveAction");
    EXPECT_EQ(fileBytes(file()), original);
    trigger("redoAction");
    trigger("saveAction");
    EXPECT_EQ(fileBytes(file()), changed);
    // writeFile takes a name under the temporary folder; the file name of file() is "lib.vqlib",
    // so this overwrites file() and the next case opens the original again.
    writeFile(QFileInfo(file()).fileName(), original);
    // Also checks that the case used up every scripted answer.
    TearDown();
  }
}

TEST_F(UndoRedoTest, TheCaptionAndTheChangedStateFollowTheSavedState) {
  start(file());
  EXPECT_EQ(caption(), window().captionPrefix() + file());
  click(find(QStringLiteral("HOST/sys/uptime")));
  trigger("deleteAction");
  // The caption ends in '*' only while the library has unsaved changes.
  EXPECT_EQ(caption(), window().captionPrefix() + file() + u'*');
  trigger("saveAction");
  EXPECT_EQ(caption(), window().captionPrefix() + file());

  // Undo leads away from what was saved, redo back to i
  trigger("undoAction");
  EXPECT_TRUE(window().document().isChanged());
  EXPECT_EQ(caption(), window().captionPrefix() + file() + u'*');
  trigger("redoAction");
  EXPECT_FALSE(window().document().isChanged());

  // "No" to saving, then no file chosen: the library is still changed and asked about again; a
  // new document starts a new history.
  trigger("undoAction");
  // The first "No" declines saving; the empty file choice then cancels the open.
  dialogs.answers.push_back(QMessageBox::No);
  dialogs.files.push_back(QString());
  trigger("openAction");
  EXPECT_TRUE(window().document().isChanged());
  EXPECT_EQ(caption(), window().captionPrefix() + file() + u'*');
  // The cancelled open keeps the history, so the step just undone can still be redone.
  EXPECT_TRUE(action("redoAction")->isEnabled());
  dialogs.answers.push_back(QMessageBox::No);
  // The save question for a new document is again answered "No"; the empty document starts with no
  // undo or redo step.
  trigger("newAction");
  EXPECT_FALSE(action("undoAction")->isEnabled());
  EXPECT_FALSE(action("redoAction")->isEnabled());
  EXPECT_EQ(caption(), window().captionPrefix());
}

TEST_F(UndoRedoTest, UndoAndRedoSelectTheEntryOfTheStep) {
  start(file());
  tree()->expandAll();
  click(find(QStringLiteral("IF-MIB/ifTable/ifOutOctets")));
  // Kept to check that undo restores the same OidEntry object and not a copy.
  OidEntry *entry = window().panel().entry();
  type(edit("GroupEdit"), QStringLiteral("moved"));
  trigger("applyAction");
  // Applying a new group moves the node under a group node of that name.
  ASSERT_EQ(pathOf(tree()->selectedNode()), QStringLiteral("IF-MIB/moved/ifOutOctets"));
  // Selecting another node first makes undo and redo reselect the node of their step.
  click(find(QStringLiteral("HOST/sys/uptime")));

  trigger("undoAction");
  EXPECT_EQ(pathOf(tree()->selectedNode()), QStringLiteral("IF-MIB/ifTable/ifOutOctets"));
  EXPECT_EQ(window().panel().entry(), entry) << "the entry keeps its object";
  EXPECT_EQ(edit("GroupEdit")->text(), QStringLiteral("ifTable"));
  EXPECT_FALSE(window().panel().isEdited());
  trigger("redoAction");
  EXPECT_EQ(pathOf(tree()->selectedNode()), QStringLiteral("IF-MIB/moved/ifOutOctets"));
  EXPECT_EQ(edit("GroupEdit")->text(), QStringLiteral("moved"));

  // Undo of a deleted entry brings it back, selected and shown; of a deleted agent, the agent
  // selected again as it was.
  click(find(QStringLiteral("IF-MIB/ifTable/ifInOctets")));
  trigger("deleteAction");
  trigger("undoAction");
  EXPECT_EQ(pathOf(tree()->selectedNode()), QStringLiteral("IF-MIB/ifTable/ifInOctets"));
  ASSERT_NE(window().panel().entry(), nullptr);
  EXPECT_EQ(window().panel().entry()->name, QStringLiteral("IF-MIB|ifTable|ifInOctets"));
  EXPECT_TRUE(inView(tree()->selectedNode()));
  click(find(QStringLiteral("IF-MIB")));
  // Recorded before the deletion so that undo can be checked to restore the agent's expansion.
  const bool expanded = tree()->isExpanded(find(QStringLiteral("IF-MIB")));
  trigger("deleteAction");
  trigger("undoAction");
  EXPECT_EQ(pathOf(tree()->selectedNode()), QStringLiteral("IF-MIB"));
  EXPECT_EQ(tree()->isExpanded(tree()->selectedNode()), expanded);
  // An agent node is not an entry, so the panel shows nothing after its restore.
  EXPECT_EQ(window().panel().mode(), EditorPanel::Mode::Empty);
  EXPECT_TRUE(inView(tree()->selectedNode()));
}

TEST_F(UndoRedoTest, EditsPendingInThePanelComeFirst) {
  start(file());
  click(find(QStringLiteral("HOST/sys/uptime")));
  trigger("deleteAction");
  click(find(QStringLiteral("IF-MIB/ifTable/ifInOctets")));
  type(edit("IndicatorEdit"), QStringLiteral("typed"));
  // Lets the actions update their enabled state after the typing.
  idle();
  EXPECT_FALSE(action("undoAction")->isEnabled()) << "apply or cancel the edits first";
  // Ctrl+Z in the field undoes the typing, not the deletion.
  QTest::keyClick(edit("IndicatorEdit"), Qt::Key_Z, Qt::ControlModifier);
  idle();
  EXPECT_EQ(edit("IndicatorEdit")->text(), QString());
  // Still four: the deletion of uptime from the five entries was not undone.
  EXPECT_EQ(window().document().library().count(), 4);
  // The typing taken back leaves nothing to apply or cancel.
  EXPECT_FALSE(action("cancelAction")->isEnabled());
  // With the typing gone, undo is enabled again and undoes the deletion.
  EXPECT_TRUE(action("undoAction")->isEnabled());
  trigger("undoAction");
  EXPECT_EQ(window().document().library().count(), 5);
}

TEST_F(UndoRedoTest, AnImportOfALargeVendorFileIsOneStep) {
  const QString big = QStringLiteral(TOLVANE_SHARED_DIR "/mibs/cisco/AIRESPACE-WIRELESS-MIB.my");
  // The vendor MIB comes from a shared folder that may be absent, and the test is skipped then.
  if (!QFileInfo::exists(big)) GTEST_SKIP() << "no shared MIB files";
  start(file());
  const QByteArray original = libraryBytes();
  importFiles({big});
  const QByteArray imported = libraryBytes();
  const int tables = window().document().library().lookups().count();
  ASSERT_GT(window().document().library().count(), 900);
  ASSERT_GT(tables, 10);
  // The import raised no message dialog.
  EXPECT_EQ(dialogs.messages.size(), 0u);

  trigger("undoAction");
  EXPECT_EQ(libraryBytes(), original);
  EXPECT_EQ(window().document().library().count(), 5);
  EXPECT_EQ(window().document().library().lookups().count(), 0);
  // Five entries in the groups ifTable, ifXTable, sys and vstats give "5 OIDs in 4 Groups".
  EXPECT_EQ(window().statusText(), QStringLiteral("5 OIDs in 4 Groups"));
  trigger("redoAction");
  EXPECT_EQ(libraryBytes(), imported);
  EXPECT_EQ(window().document().library().lookups().count(), tables);
}

}  // namespace

/*
 * Tests text search and replace over library entries. The entrysearch functions are checked
 * directly, then the window's Find, Find Next/Previous (F3 and Shift+F3) and Replace actions are
 * driven through scripted SearchDialog answers. SetUp starts the window on a four-entry library.
 * answerSearch stores a script in dialogs.onModal that, when the next action opens the dialog,
 * types the texts, sets the field boxes and clicks its button. Tests then read the search
 * position, the tree selection, the entry shown in the panel and the not-found messages recorded
 * by the scripted dialogs.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "editorpanel.h"
#include "entryeditor.h"
#include "entrysearch.h"
#include "searchdialog.h"
#include "testapplication.h"
#include "windowtestfixture.h"

namespace {

const auto *const kApp = ::testing::AddGlobalTestEnvironment(new TestApplication);

TEST(EntrySearchText, FoldsOnlyAToZAndReplacesLeftToRightWithoutOverlap) {
  struct Case {
    const char *field;
    const char *find;
    bool caseSensitive;
    bool found;
    const char *replacement;
    const char *result;
  };
  // Each row checks contains and replaced with the same field and find text. For "aaa" with "aa"
  // replaced by "b", the match at 0 is replaced and the scan resumes at index 2, where only "a" is
  // left, giving "ba". In "a|b", the inserted "aa" is not searched again, so the result does not
  // keep growing.
  const Case cases[] = {
      {"ifInOctets", "octets", false, true, "Bytes", "ifInBytes"},
      {"ifInOctets", "octets", true, false, "Bytes", "ifInOctets"},
      {"OCTETS Octets octets", "octets", false, true, "x", "x x x"},
      {"OCTETS Octets octets", "Octets", true, true, "x", "OCTETS x octets"},
      // Only A to Z fold: other letters must match exactly.
      {"\xC3\x84rger", "\xC3\xA4rger", false, false, "x", "\xC3\x84rger"},
      {"\xC3\x84rger", "\xC3\x84RGER", false, true, "x", "x"},
      // Left to right, no overlaps, replaced text not searched again.
      {"aaaa", "aa", false, true, "a", "aa"},
      {"aaa", "aa", false, true, "b", "ba"},
      {"a|b", "a", false, true, "aa", "aa|b"},
      // An empty find text occurs nowhere and replaces nothing; an empty replacement deletes.
      {"abc", "", false, false, "x", "abc"},
      {"a-b-c", "-", false, true, "", "abc"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.field) + " / " + c.find);
    const QString field = QString::fromUtf8(c.field);
    const QString find = QString::fromUtf8(c.find);
    // The second non-ASCII row matches because its first two bytes are the same as the field's,
    // and only A to Z differ in case.
    EXPECT_EQ(entrysearch::contains(field, find, c.caseSensitive), c.found);
    EXPECT_EQ(entrysearch::replaced(field, find, QString::fromUtf8(c.replacement), c.caseSensitive),
              QString::fromUtf8(c.result));
  }
}

class SearchTest : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    // Each row holds a name, then a description, then units (entry 3's units are checked later).
    // Only entries 0 and 2 hold "octets" in their names, while entry 1 holds it in its description
    // and entry 3 in its units.
    start(writeLibrary({
        {QStringLiteral("IF-MIB|ifTable|ifInOctets"), QStringLiteral("received")},
        {QStringLiteral("IF-MIB|ifTable|ifSpeed"), QStringLiteral("bits per second, not octets")},
        {QStringLiteral("IF-MIB|ifTable|ifOutOctets")},
        {QStringLiteral("HOST|sys|uptime"), {}, QStringLiteral("OCTETS")},
    }));
  }

  // Answers the search dialog: types the texts, sets the boxes and clicks its button.
  void answerSearch(const QString &find,
                    std::initializer_list<QCheckBox *(SearchDialog::*)() const> checked = {},
                    bool caseSensitive = false, const QString &replace = {}) {
    // The list's array ends with this call; the answer runs later, when the dialog opens.
    dialogs.onModal = [=, this, checked = std::vector(checked)](QDialog &dialog) {
      // Runs after answerSearch has returned, so the lambda holds copies of the texts and the
      // member pointers.
      auto *search = qobject_cast<SearchDialog *>(&dialog);
      ASSERT_NE(search, nullptr);
      search->show();
      idle();
      EXPECT_TRUE(search->findEdit()->hasFocus());
      QTest::keyClicks(search->findEdit(), find);
      // keyClicks of an empty text types nothing, so clear removes the text the dialog kept from
      // its last use.
      if (find.isEmpty()) search->findEdit()->clear();
      // The replace field is only visible when the dialog opens for Replace.
      if (search->replaceEdit()->isVisible()) {
        // Selecting all first makes the typed text replace the kept text instead of extending it.
        search->replaceEdit()->selectAll();
        QTest::keyClicks(search->replaceEdit(), replace);
        if (replace.isEmpty()) search->replaceEdit()->clear();
      }
      const std::vector<QCheckBox *> boxes{search->nameBox(), search->descriptionBox(),
                                           search->indicatorBox(), search->unitBox(), search->oidBox()};
      // An empty list leaves the boxes as the dialog kept them; otherwise exactly the listed
      // fields end up checked.
      if (checked.size() > 0) {
        for (QCheckBox *box : boxes) box->setChecked(false);
        for (auto box : checked) (search->*box)()->setChecked(true);
      }
      // Always set, so a case mark from an earlier use does not carry over.
      search->caseBox()->setChecked(caseSensitive);
      QTest::mouseClick(search->okButton(), Qt::LeftButton);
      EXPECT_FALSE(search->isVisible());
    };
  }

  QString found() const {
    // The const_casts are needed because window() and model() are non-const. An invalid position,
    // after "not found" or a rebuild, gives an empty caption.
    const QModelIndex at = const_cast<SearchTest *>(this)->window().search().position();
    return at.isValid() ? const_cast<SearchTest *>(this)->model()->caption(at) : QString();
  }
  QString shownName() { return window().panel().entry() ? window().panel().entry()->name : QString(); }

  // A key pressed in the tree, once the main window is active again after a dialog.
  void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // The dialog took the focus, so the main window is activated before the key is sent to the
    // tree.
    window().activateWindow();
    idle();
    QTest::keyClick(tree(), k, modifiers);
    idle();
  }

  // For example, notFound("octets") gives "\"octets\" not found!".
  static QString notFound(const QString &text) { return u'"' + text + QStringLiteral("\" not found!"); }
};

TEST_F(SearchTest, FindNextAndPreviousWalkTheMatchesAndWrapAfterNotFound) {
  // Collapsing the tree means the first match must be revealed by expanding its parent.
  tree()->collapseAll();
  answerSearch(QStringLiteral("octets"));
  trigger("findAction");
  EXPECT_EQ(window().searchDialog()->windowTitle(), QStringLiteral("Search"));
  EXPECT_EQ(window().searchDialog()->okButton()->text(), QStringLiteral("Find"));
  EXPECT_FALSE(window().searchDialog()->replaceEdit()->isVisible());
  // Found in a collapsed group: revealed, selected and shown.
  EXPECT_EQ(found(), QStringLiteral("ifInOctets"));
  EXPECT_EQ(tree()->selectedNode(), window().search().position());
  EXPECT_TRUE(tree()->isExpanded(window().search().position().parent()));
  EXPECT_EQ(shownName(), QStringLiteral("IF-MIB|ifTable|ifInOctets"));

  // Find Previous from the first match: nothing before it.
  key(Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(dialogs.lastMessage(), notFound(QStringLiteral("octets")));
  // "Not found" clears the position, so the next Find Next starts again from the top.
  EXPECT_FALSE(window().search().position().isValid());
  // After "not found" Find Previous looks at the first node only (an agent).
  key(Qt::Key_F3, Qt::ShiftModifier);
  // Still two messages, so this Find Previous raised no new message.
  EXPECT_EQ(dialogs.messages.size(), 2u);

  key(Qt::Key_F3);
  EXPECT_EQ(found(), QStringLiteral("ifInOctets"));
  key(Qt::Key_F3);
  EXPECT_EQ(found(), QStringLiteral("ifOutOctets"));
  EXPECT_EQ(shownName(), QStringLiteral("IF-MIB|ifTable|ifOutOctets"));
  key(Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(found(), QStringLiteral("ifInOctets"));
  key(Qt::Key_F3);
  key(Qt::Key_F3);
  // Past ifOutOctets there is nothing more: with the default boxes, ifSpeed's description and
  // uptime's units are not searched, so "not found" is reported a third time.
  EXPECT_EQ(dialogs.messages.size(), 3u);
  EXPECT_FALSE(window().search().position().isValid());
  // Wraps to the first match again.
  key(Qt::Key_F3);
  EXPECT_EQ(found(), QStringLiteral("ifInOctets"));
}

TEST_F(SearchTest, FieldsAndCaseDecideWhatMatches) {
  struct Case {
    const char *name;
    QString find;
    std::initializer_list<QCheckBox *(SearchDialog::*)() const> fields;
    bool caseSensitive;
    QString expected;  // empty: not found
  };
  const Case cases[] = {
      {"case sensitive misses InOctets", QStringLiteral("octets"), {}, true, {}},
      {"across the parts of a name",
       QStringLiteral("MIB|ifTable|ifOut"),
       {},
       false,
       QStringLiteral("ifOutOctets")},
      {"description only",
       QStringLiteral("octets"),
       {&SearchDialog::descriptionBox},
       false,
       QStringLiteral("ifSpeed")},
      {"unit only, case folded",
       QStringLiteral("octets"),
       {&SearchDialog::unitBox},
       false,
       QStringLiteral("uptime")},
      {"OID only", QStringLiteral(".99990.4"), {&SearchDialog::oidBox}, false, QStringLiteral("uptime")},
      {"an empty text", QString(), {}, false, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    answerSearch(c.find, c.fields, c.caseSensitive);
    // The count is taken first, so the not-found case can check for exactly one new message.
    const size_t messages = dialogs.messages.size();
    trigger("findAction");
    EXPECT_EQ(found(), c.expected);
    if (c.expected.isEmpty()) {
      ASSERT_EQ(dialogs.messages.size(), messages + 1);
      EXPECT_EQ(dialogs.lastMessage(), notFound(c.find));
    }
  }
}

TEST_F(SearchTest, ReplaceChangesTheChosenFieldsAndRegroupsTheTree) {
  // Case folded; the dialog keeps its texts and marks from one use to the next.
  answerSearch(QStringLiteral("octets"), {&SearchDialog::nameBox, &SearchDialog::unitBox}, false,
               QStringLiteral("Bytes"));
  // Cleared so the later check shows that Replace set the changed flag.
  window().document().setChanged(false);
  trigger("replaceAction");
  EXPECT_EQ(window().searchDialog()->windowTitle(), QStringLiteral("Replace"));
  EXPECT_EQ(window().searchDialog()->okButton()->text(), QStringLiteral("Replace"));
  // ifSpeed keeps its name because only names and units are checked here, and its description
  // keeps "octets".
  EXPECT_EQ(names(), (QStringList{"IF-MIB|ifTable|ifInBytes", "IF-MIB|ifTable|ifSpeed",
                                  "IF-MIB|ifTable|ifOutBytes", "HOST|sys|uptime"}));
  EXPECT_EQ(window().document().library().entry(3)->units, QStringLiteral("Bytes"));
  EXPECT_EQ(window().document().library().entry(1)->description,
            QStringLiteral("bits per second, not octets"));
  EXPECT_TRUE(window().document().isChanged());
  // The marks stay set after the dialog closes, for its next use.
  EXPECT_TRUE(window().searchDialog()->unitBox()->isChecked());

  // Case sensitive: only the exact spelling.
  answerSearch(QStringLiteral("Bytes"), {&SearchDialog::nameBox}, true, QStringLiteral("X"));
  // Changes the case of entry 0's "Bytes" so that the case-sensitive replace skips it.
  window().document().library().entry(0)->name = QStringLiteral("IF-MIB|ifTable|ifInbytes");
  trigger("replaceAction");
  EXPECT_EQ(names().mid(0, 3),
            (QStringList{"IF-MIB|ifTable|ifInbytes", "IF-MIB|ifTable|ifSpeed", "IF-MIB|ifTable|ifOutX"}));

  // Across the separators: entries move to another group, two entries may share a name.
  answerSearch(QStringLiteral("MIB|ifTable|if"), {}, false, QStringLiteral("MIB|counters|"));
  // The find text spans the separators, so all three IF-MIB entries move into a "counters" group.
  trigger("replaceAction");
  EXPECT_EQ(dumpTree(), QStringLiteral("IF-MIB(counters(Inbytes Speed OutX)) HOST(sys(uptime))"));

  // An empty replacement deletes every occurrence.
  answerSearch(QStringLiteral("t"), {}, false, QString());
  // Case folding also removes "T", for example "HOST" becomes "HOS" and "counters" becomes
  // "couners".
  trigger("replaceAction");
  EXPECT_EQ(dumpTree(), QStringLiteral("IF-MIB(couners(Inbyes Speed OuX)) HOS(sys(upime))"));
}

TEST_F(SearchTest, ARebuildForgetsThePosition) {
  answerSearch(QStringLiteral("Octets"));
  // The default case-folded search finds ifInOctets first, and F3 then moves to ifOutOctets.
  trigger("findAction");
  key(Qt::Key_F3);
  ASSERT_EQ(found(), QStringLiteral("ifOutOctets"));
  // Deleting the found entry rebuilds the tree: the next search starts at the first node.
  trigger("deleteAction");
  EXPECT_FALSE(window().search().position().isValid());
  // After the rebuild the search starts at the first node again, so it finds ifInOctets.
  key(Qt::Key_F3);
  EXPECT_EQ(found(), QStringLiteral("ifInOctets"));
  key(Qt::Key_F3);
  // The only later match was deleted, so the search reports "not found".
  EXPECT_EQ(dialogs.lastMessage(), notFound(QStringLiteral("Octets")));
}

}  // namespace

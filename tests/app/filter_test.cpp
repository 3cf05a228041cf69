#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include "entryeditor.h"
#include "filterbox.h"
#include "htmlcaptiondelegate.h"
#include "testapplication.h"
#include "windowtestfixture.h"

// The filter box: reached from the keyboard, its matches marked in the tree, the field that
// matched named, and large trees built only when the typing pauses.

namespace {

const auto *const kApp = ::testing::AddGlobalTestEnvironment(new TestApplication);

class FilterTest : public WindowTest {
protected:
  FilterTest() : WindowTest(StandardModules::LeftOut) {}

  QString matchesText() { return widget<QLabel>("filterMatchesLabel")->text(); }
};

TEST_F(FilterTest, CtrlLTakesTheFocusToTheFilterWithItsTextSelected) {
  startWith({{"a|g|ifInOctets"}});
  window().filterBox()->setText(QStringLiteral("octets"));
  idle();
  click(find(QStringLiteral("a/g/ifInOctets")));
  QWidget *from[] = {tree(), edit("IndicatorEdit")};
  for (QWidget *w : from) {
    SCOPED_TRACE(w->objectName().toStdString());
    QApplication::setActiveWindow(&window());
    w->setFocus();
    idle();
    QTest::keyClick(w, Qt::Key_L, Qt::ControlModifier);
    idle();
    EXPECT_EQ(QApplication::focusWidget(), window().filterBox());
    EXPECT_EQ(window().filterBox()->selectedText(), QStringLiteral("octets"));
  }
}

TEST_F(FilterTest, MatchesAreMarkedAndTheStatusNamesTheFieldThatMatched) {
  startWith({{"a|g|ifInOctets", "Octets received."},
             {"a|g|ifSpeed", "An estimate of the bandwidth in bits."},
             {"a|g|ifType", "The type of interface."}});
  type(window().filterBox(), QStringLiteral("BAND"));
  ASSERT_EQ(dumpTree(), QStringLiteral("a(g(ifSpeed))")) << dumpTree().toStdString();
  auto *delegate = qobject_cast<HtmlCaptionDelegate *>(tree()->itemDelegate());
  ASSERT_NE(delegate, nullptr);
  EXPECT_EQ(delegate->highlightText(), QStringLiteral("BAND"));

  click(find(QStringLiteral("a/g/ifSpeed")));
  EXPECT_EQ(matchesText(), QStringLiteral("1 of 3 OIDs match; the selected one in its description"));
  type(window().filterBox(), QStringLiteral("in"));
  click(find(QStringLiteral("a/g/ifInOctets")));
  EXPECT_EQ(matchesText(), QStringLiteral("3 of 3 OIDs match")) << "the name shows the match itself";
  type(window().filterBox(), QStringLiteral(".99990.2"));
  EXPECT_EQ(dumpTree(), QStringLiteral("a(g(ifSpeed))"));
  click(find(QStringLiteral("a/g/ifSpeed")));
  EXPECT_EQ(matchesText(), QStringLiteral("1 of 3 OIDs match; the selected one in its OID"));

  // Every occurrence is marked, in the caption's own letter case; mark-up in it stays text.
  EXPECT_EQ(HtmlCaptionDelegate::highlighted(QStringLiteral("ifInOctets in <b>"), QStringLiteral("IN")),
            QStringLiteral("if<span style=\"background-color:#ffd54f; color:#000000\">In</span>Octets "
                           "<span style=\"background-color:#ffd54f; color:#000000\">in</span> &lt;b&gt;"));
  window().filterBox()->clear();
  idle();
  EXPECT_EQ(delegate->highlightText(), QString());
}

TEST_F(FilterTest, ALargeTreeWaitsForAPauseInTheTypingWhileSmallOnesFollowEachKey) {
  std::vector<Entry> entries;
  for (int i = 0; i < 3000; ++i)
    entries.push_back({QStringLiteral("a%1|g%2|counter %3").arg(i / 500).arg(i / 25).arg(i)});
  startWith(entries);
  const int all = model()->entryNodeCount();
  ASSERT_EQ(all, 3000);

  // "c" matches every entry: the tree stays as it is until the pause, the count follows at once.
  QTest::keyClicks(window().filterBox(), QStringLiteral("c"));
  idle();
  EXPECT_EQ(model()->entryNodeCount(), all);
  EXPECT_EQ(matchesText(), QStringLiteral("3000 of 3000 OIDs match"));
  QTest::keyClicks(window().filterBox(), QStringLiteral("ounter 2999"));
  idle();
  // A few matches, but the whole tree is still shown: it goes in the pause too.
  EXPECT_TRUE(QTest::qWaitFor([&] { return model()->entryNodeCount() == 1; }, 3000));
  EXPECT_EQ(dumpTree(), QStringLiteral("a5(g119(counter 2999))"));

  // From a small tree, small ones follow each key.
  QTest::keyClick(window().filterBox(), Qt::Key_Backspace);
  idle();
  EXPECT_EQ(model()->entryNodeCount(), 11);  // 299, 2990..2999
  // Emptied, the whole tree comes back in the pause.
  window().filterBox()->clear();
  idle();
  EXPECT_TRUE(QTest::qWaitFor([&] { return model()->entryNodeCount() == all; }, 3000));
  EXPECT_FALSE(widget<QLabel>("filterMatchesLabel")->isVisible());
}

}  // namespace

/*
 * Drives the main window's tree through a WindowTest fixture: the OID, kind and type columns, tool
 * tips for cut captions, and the context menu on agent, group and entry nodes. Each test loads a
 * library into the window, finds nodes by slash-separated paths, and acts through click, trigger
 * and menu actions, with idle letting queued events run before each check. Column state is checked
 * across a close and restart of the window. One QApplication serves all tests through the
 * registered environment.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMenu>
#include <QTest>
#include <QToolTip>

#include "testapplication.h"
#include "windowtestfixture.h"

// The tree's columns, tool tips and context menu.

namespace {

// Registration runs while the binary's statics are initialised, so the QApplication exists before
// the first test body.
const auto *const kApp = ::testing::AddGlobalTestEnvironment(new TestApplication);

class TreeColumnsTest : public WindowTest {
protected:
  TreeColumnsTest() : WindowTest(StandardModules::LeftOut) {}

  // The action is looked up first among the menu's child objects and then in its action list,
  // because an action shown in a menu need not be its child. If neither has it, a non-fatal
  // failure names the action and the result is nullptr.
  QAction *menuAction(QMenu &menu, const char *name) {
    auto *a = menu.findChild<QAction *>(QString::fromLatin1(name));
    if (!a) {
      for (QAction *item : menu.actions()) {
        if (item->objectName() == QString::fromLatin1(name)) a = item;
      }
    }
    EXPECT_NE(a, nullptr) << name;
    return a;
  }

  // The tool tip the tree shows when the mouse rests on the node's cell.
  QString toolTipAt(const QModelIndex &index) {
    // Hiding takes a moment: the tip fades out on a timer.
    QToolTip::hideText();
    // This waits up to 2 s for the earlier tip to go, so a tip left over from a previous call
    // cannot be read as the new one.
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
    const QRect rect = tree()->visualRect(index);
    // The event carries the cell centre in viewport and in global coordinates, as a resting mouse
    // would. If no tip is showing after idle, the result is an empty text.
    QHelpEvent help(QEvent::ToolTip, rect.center(), tree()->viewport()->mapToGlobal(rect.center()));
    QApplication::sendEvent(tree()->viewport(), &help);
    idle();
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  }
};

TEST_F(TreeColumnsTest, EntryRowsShowTheirOidKindAndTypeInColumnsTheUserCanHide) {
  // Entry 1, which is y, is given the table kind and difference mode, and the library is saved
  // before start, so the window loads these values from the file.
  const QString file = writeLibrary({{"a|g|x"}, {"a|g|y"}});
  {
    OidLibrary library;
    ASSERT_EQ(library.loadFile(file), QString());
    library.entry(1)->kind = EntryKind::Table;
    library.entry(1)->valueMode = ValueMode::Difference;
    library.saveToFile(file);
  }
  start(file);
  tree()->expandAll();
  EXPECT_FALSE(tree()->isHeaderHidden());
  const QModelIndex y = find(QStringLiteral("a/g/y"));
  const auto cell = [&](const QModelIndex &row, int column) {
    return model()->index(row.row(), column, row.parent()).data().toString();
  };
  // y is the second entry, so its OID ends in .2. Its difference mode shows as "Delta", while x,
  // left unchanged, shows "Gauge".
  EXPECT_EQ(cell(y, LibraryTreeModel::OidColumn), QStringLiteral("1.3.6.1.4.1.99990.2"));
  EXPECT_EQ(cell(y, LibraryTreeModel::KindColumn), QStringLiteral("Table"));
  EXPECT_EQ(cell(y, LibraryTreeModel::TypeColumn), QStringLiteral("Delta"));
  EXPECT_EQ(cell(find(QStringLiteral("a/g/x")), LibraryTreeModel::TypeColumn), QStringLiteral("Gauge"));
  EXPECT_EQ(cell(find(QStringLiteral("a/g")), LibraryTreeModel::OidColumn), QString()) << "groups have none";

  // A click on another column selects the entry's node.
  click(model()->index(y.row(), LibraryTreeModel::OidColumn, y.parent()));
  // The click lands on the OID column, yet the selected node is y's own index, and the panel shows
  // y's entry.
  EXPECT_EQ(tree()->selectedNode(), y);
  EXPECT_EQ(window().panel().entry(), model()->entry(y));

  // The header's menu hides the kind; Exit remembers it.
  QMenu menu;
  tree()->fillColumnMenu(menu);
  // The menu holds three actions, and the second one toggles the kind column.
  ASSERT_EQ(menu.actions().size(), 3);
  EXPECT_EQ(menu.actions()[1]->text(), QStringLiteral("Kind"));
  menu.actions()[1]->trigger();
  EXPECT_TRUE(tree()->isColumnHidden(LibraryTreeModel::KindColumn));
  // The hidden column and the 333 width are checked after close and restart; close() must succeed
  // for that state to carry over.
  tree()->header()->resizeSection(LibraryTreeModel::OidColumn, 333);
  ASSERT_TRUE(window().close());
  restart(file);
  EXPECT_TRUE(tree()->isColumnHidden(LibraryTreeModel::KindColumn));
  EXPECT_FALSE(tree()->isColumnHidden(LibraryTreeModel::TypeColumn));
  EXPECT_EQ(tree()->header()->sectionSize(LibraryTreeModel::OidColumn), 333);
}

// With a 120-pixel name column the long caption is cut and the tip shows it; at 700 pixels it fits
// and no tip appears. idle lets each resize take effect before the tip is asked for.
TEST_F(TreeColumnsTest, ACutCaptionShowsItsWholeTextAsAToolTip) {
  const QString longName = QStringLiteral("cpmCPUTotalMonitorIntervalValueOfTheLongestKind");
  startWith({{QStringLiteral("a|g|") + longName}});
  tree()->expandAll();
  const QModelIndex entry = find(QStringLiteral("a/g/") + longName);
  ASSERT_TRUE(entry.isValid());
  tree()->header()->resizeSection(LibraryTreeModel::NameColumn, 120);
  idle();
  EXPECT_TRUE(toolTipAt(entry).contains(longName)) << "cut: the tool tip shows it";
  tree()->header()->resizeSection(LibraryTreeModel::NameColumn, 700);
  idle();
  EXPECT_EQ(toolTipAt(entry), QString()) << "shown whole: no tool tip";
}

TEST_F(TreeColumnsTest, TheContextMenuCopiesAddsDeletesAndExpandsBelowTheNode) {
  // These four names make agent a with groups g and h, and agent b with group k.
  startWith({{"a|g|x"}, {"a|g|y"}, {"a|h|z"}, {"b|k|w"}});
  const QModelIndex agent = find(QStringLiteral("a"));
  // Everything is collapsed first, so expanding starts from a known state.
  tree()->collapseAll();
  {
    QMenu menu;
    window().fillTreeMenu(menu, agent);
    EXPECT_FALSE(menuAction(menu, "copyOidAction")->isEnabled()) << "an agent has no OID";
    menuAction(menu, "expandBelowAction")->trigger();
    EXPECT_TRUE(tree()->isExpanded(agent));
    EXPECT_TRUE(tree()->isExpanded(find(QStringLiteral("a/g"))));
    EXPECT_TRUE(tree()->isExpanded(find(QStringLiteral("a/h"))));
    // Collapsing below also collapses the descendants: when only the agent is expanded again, a/g
    // stays collapsed.
    menuAction(menu, "collapseBelowAction")->trigger();
    EXPECT_FALSE(tree()->isExpanded(agent));
    tree()->expand(agent);
    EXPECT_FALSE(tree()->isExpanded(find(QStringLiteral("a/g")))) << "collapsed below too";
    menuAction(menu, "copyNameAction")->trigger();
    // Copying the name of an agent node gives its agent part followed by one bar.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("a|"));
  }
  const QModelIndex y = find(QStringLiteral("a/g/y"));
  click(y);
  {
    QMenu menu;
    window().fillTreeMenu(menu, y);
    menuAction(menu, "copyOidAction")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("1.3.6.1.4.1.99990.2"));
    menuAction(menu, "copyNameAction")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("a|g|y"));
    // Adding here opens the panel in new-entry mode, with the agent and group taken from the entry
    // the menu was opened on.
    menuAction(menu, "addHereAction")->trigger();
    idle();
    EXPECT_EQ(window().panel().mode(), EditorPanel::Mode::NewEntry);
    EXPECT_EQ(edit("AgentEdit")->text(), QStringLiteral("a"));
    EXPECT_EQ(edit("GroupEdit")->text(), QStringLiteral("g"));
  }
  // Cancel ends new-entry mode before the next menu is built.
  trigger("cancelAction");
  click(find(QStringLiteral("a/h")));
  QMenu menu;
  window().fillTreeMenu(menu, find(QStringLiteral("a/h")));
  // Deleting on group a/h removes its only entry, z, and leaves the other entries in their order.
  menuAction(menu, "deleteHereAction")->trigger();
  EXPECT_EQ(names(), (QStringList{"a|g|x", "a|g|y", "b|k|w"}));
}

}  // namespace

/*
 * Tests how bar-separated entry names are split and built into an agent, group and entry tree, how
 * check boxes behave in that tree, and how the caption delegate paints markup. build adds names
 * only, with no entry objects, between beginRebuild and endRebuild, and dump writes the resulting
 * tree as nested text, marking checked nodes with '*'. QAbstractItemModelTester watches each
 * model, and its Fatal mode ends the run on any broken model rule. The delegate tests paint onto
 * an image and look for red pixels.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QTemporaryDir>

#include "entryname.h"
#include "htmlcaptiondelegate.h"
#include "librarytreemodel.h"
#include "testapplication.h"

namespace {

// This registers the shared QApplication environment, which widgets and painting need.
const auto *const kApp = ::testing::AddGlobalTestEnvironment(new TestApplication);

// The tree as text: agent(group(entry entry) group(...)) agent(...).
QString dump(const LibraryTreeModel &model, const QModelIndex &parent = {}) {
  QStringList parts;
  for (int row = 0; row < model.rowCount(parent); ++row) {
    const QModelIndex node = model.index(row, 0, parent);
    QString text = model.caption(node);
    // The '*' mark shows whether a node is checked in the dumps below.
    if (model.isChecked(node)) text += u'*';
    if (model.rowCount(node) > 0) text += u'(' + dump(model, node) + u')';
    parts << text;
  }
  return parts.join(u' ');
}

void build(LibraryTreeModel &model, const QStringList &names) {
  // Every name is added between beginRebuild and endRebuild, and null is passed for the entry, so
  // only the name shapes the tree.
  model.beginRebuild();
  for (const QString &name : names) model.addEntry(name, nullptr);
  model.endRebuild();
}

struct SplitCase {
  const char *name;
  const char *agent;
  const char *group;
  const char *leaf;
};

TEST(EntryName, SplitsAtTheFirstTwoBars) {
  // Bars after the second stay in the leaf. A name with no bar fills all three parts, and with one
  // bar the second part is both group and leaf. Empty parts are kept as empty texts.
  const SplitCase cases[] = {
      {"a|g|x", "a", "g", "x"},
      {"a|g|x|y", "a", "g", "x|y"},
      {"solo", "solo", "solo", "solo"},
      {"one|two", "one", "two", "two"},
      {"", "", "", ""},
      {"|g|", "", "g", ""},
      {"a||x", "a", "", "x"},
  };
  for (const SplitCase &c : cases) {
    const EntryName parts = EntryName::split(QString::fromUtf8(c.name));
    EXPECT_EQ(parts.agent, QString::fromUtf8(c.agent)) << c.name;
    EXPECT_EQ(parts.group, QString::fromUtf8(c.group)) << c.name;
    EXPECT_EQ(parts.leaf, QString::fromUtf8(c.leaf)) << c.name;
  }
}

TEST(EntryName, LongNamesAreCutAfterTheAgent) {
  // With one bar the 2000-character text is both group and leaf, and each is cut to 1024
  // characters; the agent is kept whole.
  const QString longGroup(2000, u'g');
  const EntryName parts = EntryName::split(QStringLiteral("agent|") + longGroup);
  EXPECT_EQ(parts.agent, QStringLiteral("agent"));
  EXPECT_EQ(parts.group.size(), 1024);
  EXPECT_EQ(parts.leaf.size(), 1024);
}

struct RunCase {
  QStringList names;
  const char *tree;
  int groups;
};

TEST(LibraryTreeModel, GroupsByRunsInLibraryOrder) {
  // A new agent node starts whenever the agent differs from the previous name's agent. A new group
  // node starts whenever the group changes within that run, so "a|g|z" after "b" makes a second
  // node a, and g after h makes a third group. "A" and "a" stay apart, so letter case counts here.
  const RunCase cases[] = {
      {{}, "", 0},
      {{"a|g|x", "b|g|y"}, "a(g(x)) b(g(y))", 2},
      {{"a|g1|x", "a|g2|x"}, "a(g1(x) g2(x))", 2},
      {{"a|g|x", "b|h|y", "a|g|z"}, "a(g(x)) b(h(y)) a(g(z))", 3},
      {{"a|g|x", "a|h|y", "a|g|z"}, "a(g(x) h(y) g(z))", 3},
      {{"solo", "one|two"}, "solo(solo(solo)) one(two(two))", 2},
      {{"A|g|x", "a|g|y"}, "A(g(x)) a(g(y))", 2},
  };
  for (const RunCase &c : cases) {
    LibraryTreeModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    build(model, c.names);
    EXPECT_EQ(dump(model), QString::fromUtf8(c.tree)) << c.names.join(u',').toStdString();
    EXPECT_EQ(model.entryNodeCount(), c.names.size());
    EXPECT_EQ(model.groupNodeCount(), c.groups);
  }
}

TEST(LibraryTreeModel, CheckBoxesFollowTheSubtreeAndCountLeaves) {
  LibraryTreeModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  build(model, {"a|g|x", "a|g|y", "a|h|z", "b|g|w"});
  const QModelIndex a = model.index(0, 0);
  const QModelIndex g = model.index(0, 0, a);
  // Before setAllChecks, a group node has no check box, and setData on it fails.
  EXPECT_FALSE(model.flags(g).testFlag(Qt::ItemIsUserCheckable));
  EXPECT_FALSE(model.setData(g, Qt::Checked, Qt::CheckStateRole)) << "no box, nothing to click";

  model.setAllChecks(false);
  std::vector<std::pair<QModelIndex, bool>> clicks;
  QObject::connect(&model, &LibraryTreeModel::checkBoxClicked,
                   [&](const QModelIndex &index, bool checked) { clicks.emplace_back(index, checked); });
  // setData only reports the click through checkBoxClicked, with the index and the new state. The
  // test applies the subtree change itself with setSubtreeCheck, as a listener of the signal
  // would.
  ASSERT_TRUE(model.setData(g, Qt::Checked, Qt::CheckStateRole));
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].first, g);
  EXPECT_TRUE(clicks[0].second);
  model.setSubtreeCheck(g, true);
  EXPECT_EQ(dump(model), QStringLiteral("a(g*(x* y*) h(z)) b(g(w))"));
  // x and y are the two checked leaves out of the four entries.
  EXPECT_EQ(model.checkedLeafCount(), 2);
  EXPECT_EQ(model.leafCount(), 4);

  // Unchecking one entry leaves its group as it was; a subtree change leaves the node's ancestors.
  const QModelIndex x = model.index(0, 0, g);
  ASSERT_TRUE(model.setData(x, Qt::Unchecked, Qt::CheckStateRole));
  model.setSubtreeCheck(x, false);
  EXPECT_EQ(dump(model), QStringLiteral("a(g*(x y*) h(z)) b(g(w))"));
  // Row 1 at the top is agent b, so its whole subtree is checked while a is untouched.
  model.setSubtreeCheck(model.index(1, 0), true);
  EXPECT_EQ(dump(model), QStringLiteral("a(g*(x y*) h(z)) b(g*(w*))"));
  model.setAllChecks(true);
  EXPECT_EQ(model.checkedLeafCount(), 4);
  // Removing the boxes brings the checked count to 0 and leaves the agent without a box.
  model.removeCheckBoxes();
  EXPECT_EQ(model.checkedLeafCount(), 0);
  EXPECT_FALSE(model.hasCheckBox(a));
}

}  // namespace

namespace {

// Paints one caption through the delegate and tells whether a clearly red pixel came out.
bool paintsRed(const QString &caption) {
  LibraryTreeModel model;
  // The caption becomes the agent part, so index(0, 0), the agent node, carries the markup.
  build(model, {caption + QStringLiteral("|g|x")});
  HtmlCaptionDelegate delegate;
  QImage image(300, 24, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  QStyleOptionViewItem option;
  option.rect = image.rect();
  option.palette.setColor(QPalette::Text, Qt::black);
  option.state = QStyle::State_Enabled;
  delegate.paint(&painter, option, model.index(0, 0));
  painter.end();
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // The thresholds count only a clearly red pixel, so black text and its grey anti-aliased
      // edges never pass.
      if (c.red() > 180 && c.green() < 80 && c.blue() < 80) return true;
    }
  }
  return false;
}

TEST(HtmlCaptionDelegate, RendersMarkupInCaptions) {
  EXPECT_TRUE(paintsRed(QStringLiteral("<font color=\"#ff0000\">alarm</font>")));
  EXPECT_FALSE(paintsRed(QStringLiteral("plain")));
  // A caption from a library file never makes the tree read a file.
  QTemporaryDir dir;
  const QString picture = dir.filePath(QStringLiteral("red.png"));
  QImage red(40, 20, QImage::Format_RGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(picture));
  // A red picture that exists on disk, referenced by a plain path or a file URL, must still paint
  // no red.
  EXPECT_FALSE(paintsRed(QStringLiteral("<img src=\"") + picture + QStringLiteral("\">")));
  EXPECT_FALSE(paintsRed(QStringLiteral("<img src=\"file://") + picture + QStringLiteral("\">")));
  // A plain name has no markup, while an entity such as "&amp;" counts as markup.
  EXPECT_FALSE(HtmlCaptionDelegate::hasMarkup(QStringLiteral("IF-MIB")));
  EXPECT_TRUE(HtmlCaptionDelegate::hasMarkup(QStringLiteral("a &amp; b")));
}

}  // namespace

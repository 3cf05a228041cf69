#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <algorithm>

#include "entryfilter.h"
#include "filterbox.h"
#include "partialselectionbox.h"
#include "testapplication.h"
#include "windowtestfixture.h"

namespace {

const auto *const kApp = ::testing::AddGlobalTestEnvironment(new TestApplication);

// One entry of a generated library: agent, group and leaf from the numbers, the rest derived.
OidEntry *generatedEntry(int agent, int group, int leaf, int number) {
  auto *entry = new OidEntry;
  entry->name = QStringLiteral("AGENT-%1|group%2|entry%3")
                    .arg(QChar(u'A' + agent))
                    .arg(group)
                    .arg(leaf, 2, 10, QChar(u'0'));
  entry->oid = QStringLiteral("1.3.6.1.4.1.99990.%1").arg(number);
  entry->indicator = number % 7 == 0 ? QStringLiteral("Traffic %1").arg(number) : QString();
  entry->description = QStringLiteral("Counter %1 of the agent.\r\nErrors counted here: none.").arg(number);
  return entry;
}

class TreePlaceTest : public WindowTest {
protected:
  // Agents A, B, C of four groups of `leaves` entries each.
  QString writeAgents(int leaves) {
    OidLibrary library;
    for (int agent = 0; agent < 3; ++agent)
      for (int group = 0; group < 4; ++group)
        for (int leaf = 0; leaf < leaves; ++leaf)
          library.add(std::unique_ptr<OidEntry>(generatedEntry(agent, group, leaf, library.count())));
    const QString file = path(QStringLiteral("agents.vqlib"));
    library.saveToFile(file);
    return file;
  }

  void expand(const QString &node) {
    ASSERT_TRUE(find(node).isValid()) << node.toStdString();
    tree()->expand(find(node));
    idle();
  }

  // Types into the filter box (QTest types ASCII only; other texts are set as a paste would).
  void typeFilter(const QString &text) {
    bool ascii = true;
    for (const QChar c : text) ascii = ascii && c.unicode() < 0x80;
    if (ascii) {
      type(window().filterBox(), text);
    } else {
      window().filterBox()->setText(text);
    }
    if (text.isEmpty()) window().filterBox()->clear();
    idle();
  }

  QString matchesText() { return window().findChild<QLabel *>(QStringLiteral("filterMatchesLabel"))->text(); }
  bool matchesShown() {
    return window().findChild<QLabel *>(QStringLiteral("filterMatchesLabel"))->isVisible();
  }

  // Every agent and group node of the tree is expanded.
  bool allExpanded() {
    for (int agent = 0; agent < model()->rowCount(); ++agent) {
      const QModelIndex a = model()->index(agent, 0);
      if (!tree()->isExpanded(a)) return false;
      for (int group = 0; group < model()->rowCount(a); ++group)
        if (!tree()->isExpanded(model()->index(group, 0, a))) return false;
    }
    return true;
  }

  QString topNode() { return pathOf(tree()->indexAt(QPoint(1, 1))); }
};

TEST_F(TreePlaceTest, ExpansionAndSelectionSurviveRenameDeleteImportAndUndo) {
  const QString mib = writeFile(
      QStringLiteral("mibs/N-MIB.mib"),
      "N-MIB DEFINITIONS ::= BEGIN\nIMPORTS\n  OBJECT-TYPE, Integer32, enterprises FROM SNMPv2-SMI;\n"
      "nMib OBJECT IDENTIFIER ::= { enterprises 99971 }\nnStats OBJECT IDENTIFIER ::= { nMib 1 }\n"
      "nInOctets OBJECT-TYPE\n  SYNTAX Integer32\n  MAX-ACCESS read-only\n  STATUS current\n"
      "  DESCRIPTION \"in\"\n  ::= { nStats 1 }\nEND\n");
  start(writeAgents(30));
  expand(QStringLiteral("AGENT-B"));
  expand(QStringLiteral("AGENT-B/group2"));
  expand(QStringLiteral("AGENT-C/group3"));  // under a collapsed agent
  click(find(QStringLiteral("AGENT-B/group2/entry10")));
  const QStringList expanded = expandedNodes();
  ASSERT_EQ(expanded, (QStringList{"AGENT-A", "AGENT-B", "AGENT-B/group2", "AGENT-C/group3"}));
  const QString top = topNode();

  // A new name: the entry stays selected where it now stands, nothing else moves.
  type(edit("NameEdit"), QStringLiteral("entry10 renamed"));
  trigger("applyAction");
  EXPECT_EQ(pathOf(tree()->selectedNode()), QStringLiteral("AGENT-B/group2/entry10 renamed"));
  EXPECT_EQ(expandedNodes(), expanded);
  EXPECT_EQ(topNode(), top);
  EXPECT_TRUE(inView(tree()->selectedNode()));

  // Del in the tree deletes the selected entry; the next one takes its place and is shown.
  treeKey(Qt::Key_Delete);
  EXPECT_EQ(window().document().library().count(), 359);
  EXPECT_EQ(pathOf(tree()->selectedNode()), QStringLiteral("AGENT-B/group2/entry11"));
  EXPECT_EQ(window().panel().entry()->name, QStringLiteral("AGENT-B|group2|entry11"));
  EXPECT_EQ(expandedNodes(), expanded);
  EXPECT_TRUE(inView(tree()->selectedNode()));

  // An import adds an agent at the end, collapsed; the rest stays as the user left it.
  dialogs.fileLists.push_back({mib});
  trigger("importMibAction");
  EXPECT_EQ(window().document().library().count(), 360);
  EXPECT_EQ(pathOf(tree()->selectedNode()), QStringLiteral("AGENT-B/group2/entry11"));
  EXPECT_EQ(expandedNodes(), expanded);
  EXPECT_TRUE(inView(tree()->selectedNode()));

  trigger("undoAction");
  EXPECT_EQ(window().document().library().count(), 359);
  EXPECT_EQ(pathOf(tree()->selectedNode()), QStringLiteral("AGENT-B/group2/entry11"));
  EXPECT_EQ(expandedNodes(), expanded);
}

TEST_F(TreePlaceTest, ANewEntryIsSelectedAndInView) {
  start(writeAgents(30));
  click(find(QStringLiteral("AGENT-A/group0")));
  trigger("addAction");
  type(edit("NameEdit"), QStringLiteral("fresh"));
  // Enter in a one-line field applies.
  QTest::keyClick(edit("NameEdit"), Qt::Key_Return);
  idle();
  ASSERT_EQ(names().last(), QStringLiteral("AGENT-A|group0|fresh"));
  EXPECT_EQ(pathOf(tree()->selectedNode()), QStringLiteral("AGENT-A/group0/fresh"));
  EXPECT_EQ(model()->entry(tree()->selectedNode()), window().panel().entry());
  EXPECT_TRUE(inView(tree()->selectedNode()));
  EXPECT_TRUE(tree()->isExpanded(find(QStringLiteral("AGENT-A")))) << "where it was";
}

TEST_F(TreePlaceTest, TheFilterNarrowsTheTreeToMatchesWithTheirAgentsAndGroups) {
  OidLibrary library;
  const struct {
    const char *name;
    const char *indicator;
    const char *description;
  } entries[] = {
      {"IF-MIB|ifTable|ifInOctets", "Traffic in", "The total number of octets received."},
      {"IF-MIB|ifTable|ifInErrors", "", "Inbound packets with errors."},
      {"IF-MIB|ifXTable|ifHCOutOctets", "Traffic out", ""},
      {"HOST|sys|uptime", "",
       "Time since the \xC3\x9C"
       "berwachung started."},
  };
  for (const auto &e : entries) {
    auto *entry = new OidEntry;
    entry->name = QString::fromUtf8(e.name);
    entry->oid = QStringLiteral("1.3.6.1.4.1.99990.%1").arg(library.count() + 1);
    entry->indicator = QString::fromUtf8(e.indicator);
    entry->description = QString::fromUtf8(e.description);
    library.add(std::unique_ptr<OidEntry>(entry));
  }
  library.saveToFile(path(QStringLiteral("if.vqlib")));
  start(path(QStringLiteral("if.vqlib")));
  click(find(QStringLiteral("IF-MIB")));
  const QStringList before = expandedNodes();

  const struct {
    const char *text;
    const char *tree;
    int matches;
  } cases[] = {
      {"OCTETS", "IF-MIB(ifTable(ifInOctets) ifXTable(ifHCOutOctets))", 2},  // name, any case
      {"99990.4", "HOST(sys(uptime))", 1},                                   // OID
      {"traffic out", "IF-MIB(ifXTable(ifHCOutOctets))", 1},                 // indicator
      {"with errors", "IF-MIB(ifTable(ifInErrors))", 1},                     // description
      {"\xC3\xBC"
       "BERWACHUNG",
       "HOST(sys(uptime))", 1},                                       // beyond A to Z
      {"ifTable|ifIn", "IF-MIB(ifTable(ifInOctets ifInErrors))", 2},  // across name parts
      {"nothing like it", "", 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    typeFilter(QString::fromUtf8(c.text));
    EXPECT_EQ(dumpTree(), QString::fromUtf8(c.tree));
    EXPECT_TRUE(allExpanded());
    EXPECT_TRUE(matchesShown());
    EXPECT_EQ(matchesText(), QStringLiteral("%1 of 4 OIDs match").arg(c.matches));
    EXPECT_EQ(window().filter().matchCount(), c.matches);
  }
  EXPECT_EQ(tree()->placeholderText(), QStringLiteral("No entry matches the filter."));
  // While nothing matches, the library's commands stay as they are.
  EXPECT_TRUE(action("saveAction")->isEnabled());

  // Esc clears the filter: the whole tree comes back as it was.
  QTest::keyClick(window().filterBox(), Qt::Key_Escape);
  idle();
  EXPECT_TRUE(window().filterBox()->text().isEmpty());
  EXPECT_EQ(
      dumpTree(),
      QStringLiteral("IF-MIB(ifTable(ifInOctets ifInErrors) ifXTable(ifHCOutOctets)) HOST(sys(uptime))"));
  EXPECT_EQ(expandedNodes(), before);
  EXPECT_EQ(pathOf(tree()->selectedNode()), QStringLiteral("IF-MIB"));
  EXPECT_FALSE(matchesShown());
  EXPECT_EQ(window().statusText(), QStringLiteral("4 OIDs in 3 Groups"));
}

TEST_F(TreePlaceTest, TheShownEntryStaysUnderTheFilterAndAfterIt) {
  start(writeAgents(30));
  typeFilter(QStringLiteral("group1|entry2"));
  EXPECT_EQ(window().filter().matchCount(), 3 * 10);
  click(find(QStringLiteral("AGENT-B/group1/entry25")));
  // Renamed so that it no longer matches: it stays in the tree, selected, while it is shown.
  type(edit("NameEdit"), QStringLiteral("other"));
  trigger("applyAction");
  EXPECT_EQ(pathOf(tree()->selectedNode()), QStringLiteral("AGENT-B/group1/other"));
  EXPECT_EQ(window().filter().matchCount(), 29);
  EXPECT_EQ(model()->entryNodeCount(), 30);

  // Cleared, the filter leaves the tree expanded as before it, and the entry selected in view.
  typeFilter(QString());
  EXPECT_EQ(pathOf(tree()->selectedNode()), QStringLiteral("AGENT-B/group1/other"));
  EXPECT_TRUE(inView(tree()->selectedNode()));
  EXPECT_EQ(expandedNodes(), (QStringList{"AGENT-A", "AGENT-B", "AGENT-B/group1"}));
  EXPECT_EQ(model()->entryNodeCount(), 360);
}

TEST_F(TreePlaceTest, PartialSelectionTicksTheEntriesTheFilterShows) {
  start(writeAgents(5));
  typeFilter(QStringLiteral("group3|entry03"));
  trigger("startPartialAction");
  EXPECT_FALSE(window().filterBox()->isEnabled());
  trigger("checkAllAction");
  EXPECT_EQ(window().partialSelectionBox()->counterText(), QStringLiteral("3 / 3"));
  dialogs.files.push_back(path(QStringLiteral("part.vqlib")));
  trigger("savePartialAction");
  OidLibrary saved;
  ASSERT_EQ(saved.loadFile(path(QStringLiteral("part.vqlib"))), QString());
  ASSERT_EQ(saved.count(), 3);
  EXPECT_EQ(saved.entry(2)->name, QStringLiteral("AGENT-C|group3|entry03"));
  EXPECT_TRUE(window().filterBox()->isEnabled());
}

// The filter over a generated library of 50,000 entries, typed key by key as a user would.
TEST_F(TreePlaceTest, TheFilterFollowsTypingOnFiftyThousandEntries) {
  OidLibrary library;
  for (int i = 0; i < 50000; ++i)
    library.add(std::unique_ptr<OidEntry>(generatedEntry(i / 20000, i / 500, i % 500, i)));
  library.saveToFile(path(QStringLiteral("large.vqlib")));
  start(path(QStringLiteral("large.vqlib")));
  ASSERT_EQ(window().document().library().count(), 50000);

  const QString text = QStringLiteral("traffic 4999");
  window().filterBox()->setFocus();
  double slowest = 0;
  for (qsizetype typed = 1; typed <= text.size(); ++typed) {
    QElapsedTimer timer;
    timer.start();
    QTest::keyClick(window().filterBox(), text[typed - 1].toLatin1());
    idle();
    slowest = std::max(slowest, double(timer.nsecsElapsed()) / 1e6);
    // The tree holds exactly the entries that hold the text so far.
    const QString part = text.left(typed);
    int expected = 0;
    for (int i = 0; i < library.count(); ++i) {
      const OidEntry &e = *std::as_const(library).entry(i);
      for (const QString *field : {&e.name, &e.oid, &e.indicator, &e.description}) {
        if (field->contains(part, Qt::CaseInsensitive)) {
          ++expected;
          break;
        }
      }
    }
    // The count follows each key; a tree of thousands of nodes waits for the pause in the typing.
    ASSERT_TRUE(matchesText().startsWith(QStringLiteral("%1 of 50000 OIDs match").arg(expected)))
        << matchesText().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model()->entryNodeCount() == expected; }, 5000))
        << part.toStdString() << ": " << model()->entryNodeCount();
  }
  EXPECT_EQ(model()->entryNodeCount(), 1) << "Traffic 49994, the one multiple of 7 that holds 4999";
  RecordProperty("slowest_keystroke_ms", int(slowest));
  // Far above the goal of the benchmark; a filter that rebuilt its texts per key would pass it.
  EXPECT_LT(slowest, 3000.0);

  QTest::keyClick(window().filterBox(), Qt::Key_Escape);
  idle();
  EXPECT_TRUE(QTest::qWaitFor([&] { return model()->entryNodeCount() == 50000; }, 5000));
}

}  // namespace

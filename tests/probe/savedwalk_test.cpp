// Saved walks as net-snmp's tools write them, taken from the test agent, whose values are known:
// every form snmpwalk and snmpbulkwalk print must read back as the values the agent serves, and
// a check against the saved walk must give the marks of a check against the agent itself.
#include <QProcess>
#include <QStandardPaths>

#include "librarycheck.h"
#include "snmpsession.h"
#include "snmptestsupport.h"
#include "walkfile.h"
#include "walkfilesource.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The agent pointer starts null and is used by the tests after SetUp. A test is skipped when
// snmpwalk cannot be found on the search path.
class SavedWalk : public ::testing::Test {
protected:
  void SetUp() override {
    REQUIRE_TEST_AGENT(agent);
    if (QStandardPaths::findExecutable(u"snmpwalk"_s).isEmpty()) GTEST_SKIP() << "snmpwalk is not installed";
  }

  // The output of `tool` (snmpwalk or snmpbulkwalk) with `options` over `subtree` of the agent.
  QByteArray walkWith(const QString &tool, const QStringList &options, const Oid &subtree) {
    QProcess process;
    // "-m" followed by an empty string makes the tools load no MIB modules, so names are not
    // resolved to symbols. The extra options go before the agent address and the subtree.
    process.start(tool,
                  QStringList{u"-v2c"_s, u"-c"_s, TestAgent::community(), u"-m"_s, QString()} + options +
                      QStringList{u"127.0.0.1:"_s + QString::number(agent->port()), oidToString(subtree)});
    // These are expectations, not assertions, so a timeout or nonzero exit is reported and
    // whatever output was read is still returned.
    EXPECT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
  }

  TestAgent *agent = nullptr;
};

TEST_F(SavedWalk, EveryFormOfTheToolsReadsBackAsTheAgentsValues) {
  // The reference is every fixed value plus every table row, sorted by OID. The parsed rows must
  // match it exactly and in order.
  std::vector<VarBind> expected = TestAgent::fixedValues();
  expected.insert(expected.end(), TestAgent::tableRows().begin(), TestAgent::tableRows().end());
  std::sort(expected.begin(), expected.end(),
            [](const VarBind &a, const VarBind &b) { return a.oid < b.oid; });

  struct Form {
    const char *tool;
    QStringList options;
  };
  // The forms are plain numeric names, numeric names with hex strings, the default "iso."-prefixed
  // names, and bulk requests with 25 repetitions.
  const Form forms[] = {
      {"snmpwalk", {u"-On"_s}},
      {"snmpwalk", {u"-On"_s, u"-Ox"_s}},
      {"snmpwalk", {}},  // no MIBs, no -On: "iso.3.6.1..."
      {"snmpbulkwalk", {u"-On"_s, u"-Cr25"_s}},
  };
  for (const Form &form : forms) {
    SCOPED_TRACE(std::string(form.tool) + " " + form.options.join(u' ').toStdString());
    QByteArray text;
    for (const Oid &subtree : {TestAgent::testRoot() + Oid{1}, TestAgent::tableRoot(),
                               TestAgent::testRoot() + Oid{2, 8}, TestAgent::testRoot() + Oid{2, 9}})
      text += walkWith(QString::fromLatin1(form.tool), form.options, subtree);
    const WalkFileContents contents = parseWalkText(text);
    // Any message from the parser, reported with its line, fails the test for that form.
    for (const WalkFileMessage &m : contents.messages)
      ADD_FAILURE() << m.line << ": " << m.text.toStdString();
    EXPECT_EQ(contents.rows, expected);
  }
}

// The entries are each fixed value, three table columns (2, 3 and 9), scalar 99.0 under the test
// root's subtree 1, and sysDescr and ifDescr from MIB-2.
TEST_F(SavedWalk, GivesTheMarksAndValuesOfTheDevice) {
  std::vector<CheckEntry> entries;
  auto add = [&](const Oid &oid, EntryKind kind, ValueMode mode) {
    CheckEntry e;
    e.oid = oidToString(oid);
    e.kind = kind;
    e.display.mode = mode;
    e.display.units = u"#"_s;
    entries.push_back(e);
  };
  for (const VarBind &fixed : TestAgent::fixedValues())
    add(fixed.oid, EntryKind::Direct, ValueMode::Absolute);
  add(TestAgent::tableRoot() + Oid{1, 2}, EntryKind::Table, ValueMode::String);
  add(TestAgent::tableRoot() + Oid{1, 3}, EntryKind::Table, ValueMode::Absolute);
  add(TestAgent::tableRoot() + Oid{1, 9}, EntryKind::Table, ValueMode::Absolute);
  add(TestAgent::testRoot() + Oid{1, 99, 0}, EntryKind::Direct, ValueMode::Absolute);
  add(Oid{1, 3, 6, 1, 2, 1, 1, 1, 0}, EntryKind::Direct, ValueMode::String);
  add(Oid{1, 3, 6, 1, 2, 1, 2, 2, 1, 2}, EntryKind::Table, ValueMode::String);

  initializeSnmpLibrary();
  SnmpSession session(agent->target(SnmpTarget::Version::V2c));
  CheckOptions options;
  options.intervalSeconds = 0;
  // The device check goes through a real session after the SNMP library is set up, with one
  // reading so both checks read once.
  const LibraryCheckResult fromDevice = checkLibrary(entries, session, options);

  QByteArray text;
  // The saved walk covers the test subtrees and the MIB-2 system and interfaces groups, so every
  // entry finds in the file the subtree a device walk would cover.
  for (const Oid &subtree : {TestAgent::testRoot() + Oid{1}, TestAgent::testRoot() + Oid{2},
                             Oid{1, 3, 6, 1, 2, 1, 1}, Oid{1, 3, 6, 1, 2, 1, 2}})
    text += walkWith(u"snmpbulkwalk"_s, {u"-On"_s}, subtree);
  WalkFileContents contents = parseWalkText(text);
  EXPECT_EQ(contents.messageCount, 0);
  WalkFileSource file(std::move(contents.rows), u"agent.walk"_s);
  const LibraryCheckResult fromFile = checkLibrary(entries, file, options);

  // At least one request shows the device check really reached the agent, so the comparisons below
  // are not empty against empty.
  EXPECT_GT(fromDevice.requests, 0);
  for (size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(entries[i].oid.toStdString());
    EXPECT_EQ(fromFile.entries[i].mark, fromDevice.entries[i].mark);
    EXPECT_EQ(fromFile.entries[i].reason, fromDevice.entries[i].reason);
    ASSERT_EQ(fromFile.entries[i].rows.size(), fromDevice.entries[i].rows.size());
    for (size_t r = 0; r < fromFile.entries[i].rows.size(); ++r) {
      // sysUpTime-like values move between the two; the fixed ones must agree.
      if (fromDevice.entries[i].rows[r].first.type == SnmpType::TimeTicks &&
          entries[i].oid.startsWith(u"1.3.6.1.2.1"))
        continue;
      EXPECT_EQ(fromFile.entries[i].rows[r].shown.text, fromDevice.entries[i].rows[r].shown.text);
    }
  }
  // The last entry is ifDescr, expected to answer. The entry three from the end is the 99.0
  // scalar, expected not to answer, so the loop above compared both kinds of mark.
  EXPECT_EQ(fromDevice.entries.back().mark, EntryMark::Answering);
  EXPECT_EQ(fromDevice.entries[entries.size() - 3].mark, EntryMark::NotAnswering);
}

}  // namespace

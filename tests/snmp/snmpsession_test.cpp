/*
 * Runs SnmpSession against the local test agent from snmptestsupport, and against a SilentPort
 * that never answers, checking get, walk, error messages and cancel. Parameterised suites repeat
 * the same checks over every SNMP version and v3 user, over GETNEXT and GETBULK with several
 * max-repetitions values, and over failing targets. requestCount is read after a call to pin how
 * many requests it took. Agent tests get their agent in SetUp through REQUIRE_TEST_AGENT, while
 * the silent-port and option tests need none. Later tests cover v3 keys across sessions, sessions
 * on several threads, and cancel before, during and between requests.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "silentport.h"
#include "snmperror.h"
#include "snmpsession.h"
#include "snmptestsupport.h"

namespace {

using Version = SnmpTarget::Version;

// Takes the parent by value, so the caller's OID is untouched, and appends the arcs in order.
Oid child(Oid parent, std::initializer_list<quint32> arcs) {
  for (quint32 arc : arcs) parent.append(arc);
  return parent;
}

std::vector<Oid> oidsOf(const std::vector<VarBind> &vars) {
  std::vector<Oid> out;
  for (const VarBind &var : vars) out.push_back(var.oid);
  return out;
}

// The secrets of a target, which no message may show.
QStringList secretsOf(const SnmpTarget &target) {
  QStringList out;
  // Empty fields are left out because every string contains the empty string, which would fail
  // each check.
  for (const QString &s : {target.community, target.authPassphrase, target.privPassphrase})
    if (!s.isEmpty()) out << s;
  return out;
}

class AgentTest : public ::testing::Test {
protected:
  // agent is set only here; derived fixtures call this first and stop when it skipped or failed.
  void SetUp() override { REQUIRE_TEST_AGENT(agent); }
  TestAgent *agent = nullptr;
};

// ---- Ways to reach the agent: every version, every v3 user, both address families ----------

struct Credentials {
  const char *name;
  std::function<SnmpTarget(const TestAgent &)> target;
  // Marks targets on ::1, which need an IPv6 loopback on the host.
  bool ipv6 = false;
};

void PrintTo(const Credentials &c, std::ostream *os) {
  *os << c.name;
}

std::vector<Credentials> allCredentials() {
  std::vector<Credentials> out = {
      {"v1", [](const TestAgent &a) { return a.target(Version::V1); }},
      {"v2c", [](const TestAgent &a) { return a.target(Version::V2c); }},
      {"v2c_ipv6", [](const TestAgent &a) { return a.target(Version::V2c, QStringLiteral("::1")); }, true},
      {"v3_sha_aes", [](const TestAgent &a) { return a.target(TestAgent::users()[0]); }},
      {"v3_sha256_aes", [](const TestAgent &a) { return a.target(TestAgent::users()[1]); }},
      {"v3_md5_des", [](const TestAgent &a) { return a.target(TestAgent::users()[2]); }},
      {"v3_ipv6", [](const TestAgent &a) { return a.target(TestAgent::users()[1], QStringLiteral("::1")); },
       true},
  };
  return out;
}

class EveryCredential : public AgentTest, public ::testing::WithParamInterface<Credentials> {
protected:
  // An IPv6 case on a host without IPv6 gets an empty target, but SetUp has already skipped such a
  // case, so no test body uses it.
  SnmpTarget target() {
    if (GetParam().ipv6 && !agent->hasIpv6()) return {};
    return GetParam().target(*agent);
  }
  void SetUp() override {
    AgentTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (GetParam().ipv6 && !agent->hasIpv6()) GTEST_SKIP() << "no IPv6 loopback on this host";
  }
};

// Asks for every fixed value plus a missing OID at index 3, inserted at the same place in both
// lists so the indexes stay aligned. v2c and v3 answer everything in one request. v1 loses the
// Counter64 objects and must split the refused request, so it sends more than one.
TEST_P(EveryCredential, getReadsEveryValueTypeAndMarksMissingObjects) {
  SnmpSession session(target());
  const bool v1 = target().version == Version::V1;
  std::vector<Oid> asked;
  std::vector<VarBind> expected;
  for (const VarBind &var : TestAgent::fixedValues()) {
    asked.push_back(var.oid);
    // v1 has no Counter64: the agent refuses the request for it, which leaves the object missing.
    expected.push_back(v1 && var.value.type == SnmpType::Counter64
                           ? VarBind{var.oid, SnmpValue{SnmpType::NoSuchObject}}
                           : var);
  }
  const Oid missing = child(TestAgent::testRoot(), {1, 99, 0});
  asked.insert(asked.begin() + 3, missing);
  expected.insert(expected.begin() + 3, VarBind{missing, SnmpValue{SnmpType::NoSuchObject}});

  std::vector<VarBind> got = session.get(asked);
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    // Only under v1 is the missing object pinned to noSuchObject.
    if (i == 3 && !v1) {  // v2c and v3 may say object or instance
      EXPECT_TRUE(got[i].value.isException()) << i;
      EXPECT_EQ(got[i].oid, missing);
      continue;
    }
    EXPECT_EQ(got[i], expected[i]) << "OID " << i;
  }
  if (v1) {
    EXPECT_GT(session.requestCount(), 1);  // the refused request was split
  } else {
    EXPECT_EQ(session.requestCount(), 1);
  }
}

TEST_P(EveryCredential, walkWithGetBulkAndGetNextGiveTheTable) {
  // Runs the same walk with useGetBulk on and off, each on a fresh session, so each requestCount
  // starts from zero.
  for (const bool bulk : {true, false}) {
    SnmpTarget t = target();
    t.useGetBulk = bulk;
    SnmpSession session(t);
    const WalkResult walk = session.walk(TestAgent::tableRoot(), 1000);
    EXPECT_EQ(walk.rows, TestAgent::tableRows()) << "GETBULK " << bulk;
    EXPECT_EQ(walk.end, WalkEnd::SubtreeDone);
    // Nine rows: one GETBULK, or one GETNEXT per row and one that leaves the table (v1 has no GETBULK).
    const bool usesBulk = bulk && t.version != Version::V1;
    EXPECT_EQ(session.requestCount(), usesBulk ? 1 : 10) << "GETBULK " << bulk;
  }
}

TEST_P(EveryCredential, walkStopsAtTheEndOfTheMibView) {
  // Nothing follows 2.999 in any agent: v1 says noSuchName, later versions endOfMibView.
  for (const bool bulk : {true, false}) {
    SnmpTarget t = target();
    t.useGetBulk = bulk;
    SnmpSession session(t);
    // An empty walk still ends as SubtreeDone, not as an error.
    const WalkResult walk = session.walk(Oid{2, 999}, 100);
    EXPECT_TRUE(walk.rows.empty());
    EXPECT_EQ(walk.end, WalkEnd::SubtreeDone);
  }
}

// Each GET of growingCounter moves it by counterStep, so two GETs in a row differ by exactly one
// step, and the reading stays Counter32.
TEST_P(EveryCredential, growingCounterGrowsBetweenPolls) {
  SnmpSession session(target());
  const quint64 first = session.get({TestAgent::growingCounter()}).at(0).value.number;
  const std::vector<VarBind> second = session.get({TestAgent::growingCounter()});
  EXPECT_EQ(second.at(0).value.type, SnmpType::Counter32);
  EXPECT_EQ(second.at(0).value.number, first + TestAgent::counterStep());
}

// The case name becomes the test name, which GoogleTest accepts only with letters, digits and
// underscores, hence names like v2c_ipv6.
INSTANTIATE_TEST_SUITE_P(Agent, EveryCredential, ::testing::ValuesIn(allCredentials()),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Walks -------------------------------------------------------------------------------------

struct WalkCase {
  const char *name;
  Version version;
  bool bulk;
  int maxRepetitions;
};

void PrintTo(const WalkCase &c, std::ostream *os) {
  *os << c.name;
}

class WalkModes : public AgentTest, public ::testing::WithParamInterface<WalkCase> {
protected:
  // Takes the version's target from the agent and overrides only the walk settings of the case.
  SnmpTarget target() const {
    SnmpTarget t = agent->target(GetParam().version);
    t.useGetBulk = GetParam().bulk;
    t.maxRepetitions = GetParam().maxRepetitions;
    return t;
  }
};

// A cap of 4 keeps the first four table rows, in the agent's order, and ends with RowCap even
// though the table goes on.
TEST_P(WalkModes, rowCapEndsTheWalk) {
  SnmpSession session(target());
  const WalkResult walk = session.walk(TestAgent::tableRoot(), 4);
  const std::vector<VarBind> firstFour(TestAgent::tableRows().begin(), TestAgent::tableRows().begin() + 4);
  EXPECT_EQ(walk.rows, firstFour);
  EXPECT_EQ(walk.end, WalkEnd::RowCap);
}

// The subtree under outOfOrderRoot makes the walk stop with NotIncreasing after two rows.
// notIncreasingAt names outOfOrderFirst.
TEST_P(WalkModes, oidThatDoesNotIncreaseEndsTheWalkAndIsNamed) {
  SnmpSession session(target());
  const WalkResult walk = session.walk(TestAgent::outOfOrderRoot(), 100);
  EXPECT_EQ(oidsOf(walk.rows),
            (std::vector<Oid>{TestAgent::outOfOrderFirst(), TestAgent::outOfOrderSecond()}));
  EXPECT_EQ(walk.end, WalkEnd::NotIncreasing);
  EXPECT_EQ(walk.notIncreasingAt, TestAgent::outOfOrderFirst());
}

TEST_P(WalkModes, mib2WalkMatchesAPlainGetNextWalk) {
  // Interfaces and the IP group span many responses with a small max-repetitions; every way of
  // walking must give the same OIDs as one GETNEXT after the other.
  for (const Oid &subtree : {Oid{1, 3, 6, 1, 2, 1, 1}, Oid{1, 3, 6, 1, 2, 1, 2}, Oid{1, 3, 6, 1, 2, 1, 4}}) {
    SnmpTarget plain = target();  // v1 leaves out Counter64 objects: compare within a version
    plain.useGetBulk = false;
    // A cap of 100000 is far above these subtrees, so both walks run to the end. The assertion
    // stops an empty reference from letting the comparison pass trivially.
    const WalkResult reference = SnmpSession(plain).walk(subtree, 100000);
    ASSERT_FALSE(reference.rows.empty()) << oidToString(subtree).toStdString();
    SnmpSession session(target());
    const WalkResult walk = session.walk(subtree, 100000);
    EXPECT_EQ(oidsOf(walk.rows), oidsOf(reference.rows)) << oidToString(subtree).toStdString();
    EXPECT_EQ(walk.end, WalkEnd::SubtreeDone);
  }
}

INSTANTIATE_TEST_SUITE_P(Agent, WalkModes,
                         ::testing::Values(WalkCase{"v1_getnext", Version::V1, false, 25},
                                           WalkCase{"v2c_getnext", Version::V2c, false, 25},
                                           WalkCase{"v2c_bulk", Version::V2c, true, 25},
                                           WalkCase{"v2c_bulk_by_3", Version::V2c, true, 3},
                                           WalkCase{"v2c_bulk_by_1", Version::V2c, true, 1}),
                         [](const auto &info) { return std::string(info.param.name); });

// With the cap at the table's nine rows, one GETBULK is enough both to fill the rows and to see
// the end.
TEST_F(AgentTest, bulkWalkAsksOnlyForTheRowsItMayKeep) {
  SnmpSession session(agent->target(Version::V2c));
  const WalkResult walk = session.walk(TestAgent::tableRoot(), 9);
  EXPECT_EQ(walk.rows, TestAgent::tableRows());
  EXPECT_EQ(walk.end, WalkEnd::SubtreeDone);  // the tenth variable, asked for as well, left the table
  EXPECT_EQ(session.requestCount(), 1);
}

TEST_F(AgentTest, emptyGetBulkAnswersFallBackToGetNextForTheRestOfTheSession) {
  // With max-repetitions 0 every GETBULK answer is empty: nothing usable.
  SnmpTarget t = agent->target(Version::V2c);
  t.maxRepetitions = 0;
  SnmpSession session(t);
  WalkResult walk = session.walk(TestAgent::tableRoot(), 1000);
  EXPECT_EQ(walk.rows, TestAgent::tableRows());
  // 1 + 10 is the empty GETBULK answer, then nine GETNEXTs for the rows and one that steps past
  // the table.
  EXPECT_EQ(session.requestCount(), 1 + 10);
  walk = session.walk(TestAgent::tableRoot(), 1000);
  EXPECT_EQ(walk.rows, TestAgent::tableRows());
  EXPECT_EQ(session.requestCount(), 1 + 10 + 10);  // no GETBULK tried again
}

// 70 OIDs cycle through fixedValues, so some repeat. The answers must come back in the asked
// order, and 3 requests carry them all.
TEST_F(AgentTest, largeGetIsSentInSeveralRequests) {
  std::vector<Oid> asked;
  for (int i = 0; i < 70; ++i)
    asked.push_back(TestAgent::fixedValues()[std::size_t(i) % TestAgent::fixedValues().size()].oid);
  SnmpSession session(agent->target(Version::V2c));
  const std::vector<VarBind> got = session.get(asked);
  ASSERT_EQ(got.size(), asked.size());
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_EQ(got[i], TestAgent::fixedValues()[i % TestAgent::fixedValues().size()]) << i;
  EXPECT_EQ(session.requestCount(), 3);
}

// Under v1 a missing object fails the whole request. Yet the session must still return the two
// present values and mark each of the three missing ones noSuchObject in its place.
TEST_F(AgentTest, v1GetWithSeveralMissingObjectsKeepsTheOthers) {
  const std::vector<Oid> asked = {child(TestAgent::testRoot(), {1, 98, 0}), TestAgent::fixedValues()[0].oid,
                                  child(TestAgent::testRoot(), {1, 97, 0}), TestAgent::fixedValues()[1].oid,
                                  child(TestAgent::testRoot(), {1, 96, 0})};
  SnmpSession session(agent->target(Version::V1));
  const std::vector<VarBind> got = session.get(asked);
  ASSERT_EQ(got.size(), asked.size());
  for (const std::size_t i : {0, 2, 4})
    EXPECT_EQ(got[i], (VarBind{asked[i], SnmpValue{SnmpType::NoSuchObject}})) << i;
  EXPECT_EQ(got[1], TestAgent::fixedValues()[0]);
  EXPECT_EQ(got[3], TestAgent::fixedValues()[1]);
}

// describe gives only host and port; an IPv6 host goes in brackets so the port's colon stays
// readable.
TEST_F(AgentTest, describeNamesTheAddressWithoutSecrets) {
  EXPECT_EQ(SnmpSession(agent->target(Version::V2c)).describe(),
            QStringLiteral("127.0.0.1:") + QString::number(agent->port()));
  if (agent->hasIpv6()) {
    EXPECT_EQ(SnmpSession(agent->target(TestAgent::users()[0], QStringLiteral("::1"))).describe(),
              QStringLiteral("[::1]:") + QString::number(agent->port()));
  }
}

// ---- Failures in words -------------------------------------------------------------------------

struct FailureCase {
  const char *name;
  std::function<SnmpTarget(const TestAgent &)> target;
  SnmpError::Kind kind;
  std::function<QString(const TestAgent &)> message;  // the whole message, or what it must hold
  // wholeMessage asks for equality with message; otherwise the error text need only contain it.
  bool wholeMessage;
};

void PrintTo(const FailureCase &c, std::ostream *os) {
  *os << c.name;
}

QString address(const TestAgent &a) {
  return QStringLiteral("127.0.0.1:") + QString::number(a.port());
}

// Starts from one of the agent's v3 users by index and changes one setting, so each case differs
// from a working target in a single point.
SnmpTarget withUser(const TestAgent &a, int user, const std::function<void(SnmpTarget &)> &change) {
  SnmpTarget t = a.target(TestAgent::users()[std::size_t(user)]);
  change(t);
  return t;
}

class Failures : public AgentTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(Failures, reachTheCallerInWordsWithoutSecrets) {
  const FailureCase &c = GetParam();
  const SnmpTarget t = c.target(*agent);
  SnmpSession session(t);
  QElapsedTimer clock;
  clock.start();
  try {
    session.get({Oid{1, 3, 6, 1, 2, 1, 1, 3, 0}});
    FAIL() << "no error";
  } catch (const SnmpError &e) {
    // Kinds are compared as int so a mismatch prints plain numbers.
    EXPECT_EQ(int(e.kind()), int(c.kind));
    const QString expected = c.message(*agent);
    if (c.wholeMessage) {
      EXPECT_EQ(e.message(), expected);
    } else {
      EXPECT_TRUE(e.message().contains(expected)) << e.message().toStdString();
    }
    // No non-empty community or passphrase of the target may appear in the message.
    for (const QString &secret : secretsOf(t))
      EXPECT_FALSE(e.message().contains(secret)) << e.message().toStdString();
  }
  // Timeouts last timeout × tries, not more.
  if (c.kind == SnmpError::Kind::Timeout) {
    // For example, 0.2 s with 1 retry allows 0.2 × 2 × 1000 + 700 = 1100 ms, and the default 0.5 s
    // with one try allows 1200 ms; the 700 ms are slack.
    EXPECT_LT(clock.elapsed(), qint64(t.timeoutSeconds * (t.retries + 1) * 1000) + 700);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Agent, Failures,
    ::testing::Values(
        FailureCase{"wrong_community",
                    [](const TestAgent &a) {
                      // A wrong community gets no answer, so v2c ends in a timeout. The message
                      // counts it with this target's own 0.5 s and single try.
                      SnmpTarget t = a.target(Version::V2c);
                      t.community = QStringLiteral("not-the-community");
                      return t;
                    },
                    SnmpError::Kind::Timeout,
                    [](const TestAgent &a) -> QString {
                      return u"no answer from " + address(a) + u" in 0.5 s (1 try)";
                    },
                    true},
        FailureCase{"wrong_v1_community",
                    [](const TestAgent &a) {
                      SnmpTarget t = a.target(Version::V1);
                      t.community = QStringLiteral("not-the-community");
                      // 0.2 s and one retry make the message read 2 tries.
                      t.timeoutSeconds = 0.2;
                      t.retries = 1;
                      return t;
                    },
                    SnmpError::Kind::Timeout,
                    [](const TestAgent &a) -> QString {
                      return u"no answer from " + address(a) + u" in 0.2 s (2 tries)";
                    },
                    true},
        FailureCase{
            "wrong_auth_passphrase",
            [](const TestAgent &a) {
              return withUser(a, 0,
                              [](SnmpTarget &t) { t.authPassphrase = QStringLiteral("wrong-auth-pass"); });
            },
            SnmpError::Kind::Authentication,
            [](const TestAgent &) { return QStringLiteral("authentication failure for user sha-aes"); },
            true},
        FailureCase{
            "wrong_auth_protocol",
            [](const TestAgent &a) {
              // User 1 set to SHA512 fails authentication just as a wrong passphrase does.
              return withUser(a, 1, [](SnmpTarget &t) { t.authProtocol = SnmpTarget::AuthProtocol::SHA512; });
            },
            SnmpError::Kind::Authentication,
            [](const TestAgent &) { return QStringLiteral("authentication failure for user sha256-aes"); },
            true},
        FailureCase{"wrong_priv_passphrase",
                    [](const TestAgent &a) {
                      // A wrong privacy passphrase gives no answer. Because the agent did answer
                      // before that, the timeout message adds the privacy hint.
                      return withUser(
                          a, 1, [](SnmpTarget &t) { t.privPassphrase = QStringLiteral("wrong-priv-pass"); });
                    },
                    SnmpError::Kind::Timeout,
                    [](const TestAgent &a) -> QString {
                      return u"no answer from " + address(a) +
                             u" in 0.5 s (1 try); the agent answers, so a wrong privacy passphrase for user "
                             u"sha256-aes may be the cause";
                    },
                    true},
        FailureCase{
            "unknown_user",
            [](const TestAgent &a) {
              return withUser(a, 0, [](SnmpTarget &t) { t.user = QStringLiteral("nobody-here"); });
            },
            SnmpError::Kind::Authentication,
            [](const TestAgent &a) -> QString { return u"unknown user nobody-here at " + address(a); }, true},
        FailureCase{"known_user_without_privacy",
                    [](const TestAgent &a) {
                      // User 0 with privacy off reaches the agent but may not read. Only the start
                      // of the message is fixed, since the address follows.
                      return withUser(a, 0,
                                      [](SnmpTarget &t) { t.privProtocol = SnmpTarget::PrivProtocol::None; });
                    },
                    SnmpError::Kind::Authentication,
                    [](const TestAgent &) {
                      return QStringLiteral("user sha-aes is not allowed to read 1.3.6.1.2.1.1.3.0 at ");
                    },
                    false}),
    [](const auto &info) { return std::string(info.param.name); });

// Both a silent and a closed port end as a timeout after both tries: 0.2 s × 2 = 400 ms, so at
// least 380 ms allows for clock rounding, and 1200 ms bounds it. The first two passes use the
// bound port. closePort then keeps it closed for the last two, and a second call does nothing
// since the descriptor is already -1.
TEST(SilentAgent, timeoutMessageCountsTriesAndTakesTheirTime) {
  SilentPort silent;
  SnmpTarget t;
  t.host = QStringLiteral("127.0.0.1");
  t.port = silent.port();
  t.timeoutSeconds = 0.2;
  t.retries = 1;
  // A port that takes the requests and never answers, then a closed port.
  for (const auto &[version, closed] : {std::pair{Version::V2c, false}, std::pair{Version::V3, false},
                                        std::pair{Version::V2c, true}, std::pair{Version::V3, true}}) {
    SCOPED_TRACE(closed ? "closed port" : "silent port");
    if (closed) silent.closePort();
    t.version = version;
    // Secrets are set for every version; the exact message check shows that none of them appears.
    t.community = QStringLiteral("secret-community");
    t.user = QStringLiteral("u");
    t.authProtocol = SnmpTarget::AuthProtocol::SHA;
    t.authPassphrase = QStringLiteral("secret-auth-pass");
    t.privProtocol = SnmpTarget::PrivProtocol::AES;
    t.privPassphrase = QStringLiteral("secret-priv-pass");
    SnmpSession session(t);
    QElapsedTimer clock;
    clock.start();
    try {
      session.walk(Oid{1, 3, 6, 1}, 10);
      FAIL() << "no error";
    } catch (const SnmpError &e) {
      EXPECT_EQ(e.kind(), SnmpError::Kind::Timeout);
      // No privacy hint: v3 engine discovery got no answer either.
      EXPECT_EQ(e.message(), u"no answer from 127.0.0.1:" + QString::number(t.port) + u" in 0.2 s (2 tries)");
    }
    EXPECT_GE(clock.elapsed(), 380);
    EXPECT_LT(clock.elapsed(), 1200);
  }
}

// Each target is refused when the session is built: one with no host, v3 without a user, and a
// 5-character authentication passphrase.
TEST(SessionOptions, refusedBeforeAnythingIsSent) {
  SnmpTarget noHost;
  EXPECT_THROW(SnmpSession{noHost}, SnmpError);

  SnmpTarget v3;
  v3.host = QStringLiteral("127.0.0.1");
  v3.version = Version::V3;
  EXPECT_THROW(SnmpSession{v3}, SnmpError);  // no user

  v3.user = QStringLiteral("u");
  v3.authProtocol = SnmpTarget::AuthProtocol::SHA;
  v3.authPassphrase = QStringLiteral("short");
  try {
    SnmpSession session(v3);
    FAIL() << "short passphrase taken";
  } catch (const SnmpError &e) {
    EXPECT_EQ(e.kind(), SnmpError::Kind::Session);
    EXPECT_EQ(e.message(),
              QStringLiteral("the authentication passphrase of user u is shorter than 8 characters"));
  }
}

// ---- v3 keys cached by net-snmp for the whole process ------------------------------------------

TEST_F(AgentTest, passphraseResultsDoNotDependOnEarlierSessions) {
  // net-snmp keeps derived v3 keys for the whole process, so a key from an earlier session must
  // not decide a later one. A wrong authentication passphrase must give an authentication error,
  // and a wrong privacy passphrase a timeout, whatever ran before.
  const TestAgent::User &user = TestAgent::users()[0];
  const SnmpTarget right = agent->target(user);
  SnmpTarget wrongAuth = right;
  wrongAuth.authPassphrase = QStringLiteral("wrong-auth-pass");
  SnmpTarget wrongPriv = right;
  wrongPriv.privPassphrase = QStringLiteral("wrong-priv-pass");
  const Oid uptime{1, 3, 6, 1, 2, 1, 1, 3, 0};

  // Reduces each try to one word, so the expectations of the order compare as plain strings.
  const auto outcome = [&](const SnmpTarget &t) -> std::string {
    try {
      SnmpSession session(t);
      return session.get({uptime}).at(0).value.type == SnmpType::TimeTicks ? "ok" : "bad value";
    } catch (const SnmpError &e) {
      return e.kind() == SnmpError::Kind::Authentication ? "auth"
             : e.kind() == SnmpError::Kind::Timeout      ? "timeout"
                                                         : "other";
    }
  };
  // Right after wrong and wrong after right, for each key.
  const SnmpTarget *order[] = {&right, &wrongAuth, &right,     &wrongPriv,
                               &right, &wrongAuth, &wrongPriv, &right};
  for (const SnmpTarget *t : order) {
    const std::string expected = t == &right ? "ok" : t == &wrongAuth ? "auth" : "timeout";
    EXPECT_EQ(outcome(*t), expected) << (t == &right       ? "right"
                                         : t == &wrongAuth ? "wrong auth"
                                                           : "wrong priv");
  }

  // Sessions of the same user open side by side keep their own keys.
  SnmpSession good(right);
  SnmpSession bad(wrongAuth);
  // Alternating calls show that the failing session does not spoil the keys of the working one.
  EXPECT_EQ(good.get({uptime}).at(0).value.type, SnmpType::TimeTicks);
  EXPECT_THROW(bad.get({uptime}), SnmpError);
  EXPECT_EQ(good.get({uptime}).at(0).value.type, SnmpType::TimeTicks);
  EXPECT_THROW(bad.get({uptime}), SnmpError);
}

// Five sessions, two of them the same v3 user, each run on their own thread. Each does ten rounds
// of one walk and one get, so a thread scores 20 when all succeed. The longer timeout and a retry
// allow for load.
TEST_F(AgentTest, sessionsOnSeveralThreadsAtOnce) {
  // One session per thread, as a check of a library runs them; v3 sessions of one user among them.
  // The fixed values come from snmpd itself, which keeps up with several clients even on a busy host.
  std::vector<SnmpTarget> targets = {
      agent->target(Version::V1), agent->target(Version::V2c), agent->target(TestAgent::users()[0]),
      agent->target(TestAgent::users()[0]), agent->target(TestAgent::users()[1])};
  // expected holds the fixed values under testRoot.1. Index 1 is read in each round, so at least
  // two fixed values must lie there.
  const Oid fixedRoot = child(TestAgent::testRoot(), {1});
  std::vector<VarBind> expected;
  for (const VarBind &var : TestAgent::fixedValues())
    if (oidStartsWith(var.oid, fixedRoot)) expected.push_back(var);
  std::vector<std::future<int>> workers;
  for (SnmpTarget &t : targets) {
    t.timeoutSeconds = 2;
    t.retries = 1;
    // Each thread takes its own copy of the target; expected is shared by reference and only read.
    workers.push_back(std::async(std::launch::async, [t, fixedRoot, &expected] {
      SnmpSession session(t);
      int good = 0;
      for (int round = 0; round < 10; ++round) {
        good += session.walk(fixedRoot, 100).rows == expected;
        good += session.get({expected[1].oid}).at(0) == expected[1];
      }
      return good;
    }));
  }
  // get waits for each thread and rethrows any exception it ended with, so an error fails the test
  // here.
  for (auto &worker : workers) EXPECT_EQ(worker.get(), 20);
}

// ---- Cancel ------------------------------------------------------------------------------------

TEST(SilentAgent, cancelEndsTheWaitForAnAnswer) {
  // With a 5 s timeout and no retry the walk would wait 5 s; cancel after 150 ms must end it with
  // Cancelled in under 1 s.
  SilentPort silent;
  SnmpTarget t;
  t.host = QStringLiteral("127.0.0.1");
  t.port = silent.port();
  t.timeoutSeconds = 5;
  t.retries = 0;
  SnmpSession session(t);
  QElapsedTimer clock;
  clock.start();
  // The lambda takes session by reference; walk.get() below waits for the thread before session
  // goes out of scope.
  auto walk = std::async(std::launch::async, [&] { return session.walk(Oid{1, 3, 6, 1}, 100); });
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  session.cancel();
  try {
    walk.get();
    FAIL() << "walk ended without error";
  } catch (const SnmpError &e) {
    EXPECT_EQ(e.kind(), SnmpError::Kind::Cancelled);
  }
  EXPECT_LT(clock.elapsed(), 1000);
}

TEST_F(AgentTest, cancelBetweenRequestsOfASlowWalk) {
  // The walk under slowRoot uses GETNEXT, one request at a time. After about three delays cancel
  // must stop it with Cancelled, with at least two requests sent and fewer than slowRowCount.
  SnmpTarget t = agent->target(Version::V2c);
  t.useGetBulk = false;
  t.timeoutSeconds = 2;
  SnmpSession session(t);
  auto walk = std::async(std::launch::async, [&] { return session.walk(TestAgent::slowRoot(), 1000); });
  std::this_thread::sleep_for(std::chrono::milliseconds(TestAgent::slowDelayMs() * 3 + 50));
  session.cancel();
  // The inner catch checks the kind and rethrows, so EXPECT_THROW still sees the SnmpError.
  EXPECT_THROW(
      {
        try {
          walk.get();
        } catch (const SnmpError &e) {
          EXPECT_EQ(e.kind(), SnmpError::Kind::Cancelled);
          throw;
        }
      },
      SnmpError);
  EXPECT_GE(session.requestCount(), 2);
  EXPECT_LT(session.requestCount(), TestAgent::slowRowCount());

  // The session is usable again, and the cancelled request's late answer is not taken for a new one.
  const WalkResult table = session.walk(TestAgent::tableRoot(), 100);
  EXPECT_EQ(table.rows, TestAgent::tableRows());
}

TEST_F(AgentTest, cancelWithNoCallRunningCancelsTheNextCallOnly) {
  // A cancel with nothing running is kept for the next call, which throws before sending, so
  // requestCount stays 0. The call after that works normally.
  SnmpSession session(agent->target(Version::V2c));
  session.cancel();
  EXPECT_THROW(session.get({TestAgent::fixedValues()[0].oid}), SnmpError);
  EXPECT_EQ(session.requestCount(), 0);
  EXPECT_EQ(session.get({TestAgent::fixedValues()[0].oid}).at(0), TestAgent::fixedValues()[0]);
}

}  // namespace

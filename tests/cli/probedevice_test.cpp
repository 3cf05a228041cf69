// tolvane-cli probe against the test agent (Debian's snmpd on 127.0.0.1 and ::1).
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

#include "clitest.h"
#include "oidlibrary.h"
#include "silentport.h"
#include "snmptestsupport.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The agent's own values, as library entries: fixed values, its table, the growing counter, an
// object it lacks, the out-of-order subtree and MIB-2's sysDescr.
QByteArray agentLibrary() {
  OidLibrary library;
  auto add = [&](const char *name, const QString &oid, EntryKind kind, ValueMode mode, const char *units,
                 const char *scale = "1", bool isUnsigned = true) {
    auto *e = new OidEntry;
    e->name = QString::fromLatin1(name);
    e->oid = oid;
    e->kind = kind;
    e->valueMode = mode;
    e->unitType = UnitType::Custom;
    e->units = QString::fromLatin1(units);
    e->scale = QString::fromLatin1(scale);
    e->isUnsigned = isUnsigned;
    library.add(std::unique_ptr<OidEntry>(e));
  };
  // The test agent's subtree; the expected lines below read it as 1.3.6.1.4.1.99999.
  const QString root = oidToString(TestAgent::testRoot());
  // Signed with scale 1, so the agent's fixed integer shows as -42 and not as a large unsigned
  // number.
  add("T|fixed|integer", root + u".1.1.0"_s, EntryKind::Direct, ValueMode::Absolute, "#", "1", false);
  add("T|fixed|text", root + u".1.2.0"_s, EntryKind::Direct, ValueMode::String, "#");
  // Scale "1000" with units "k"; the expected line shows this value as "4000000 k".
  add("T|fixed|gauge", root + u".1.3.0"_s, EntryKind::Direct, ValueMode::Absolute, "k", "1000");
  add("T|table|name", root + u".2.1.1.2"_s, EntryKind::Table, ValueMode::String, "#");
  // A Difference entry: one run reads it twice, --interval apart, and the result is a rate per
  // second.
  add("T|counter|growing", oidToString(TestAgent::growingCounter()), EntryKind::Direct, ValueMode::Difference,
      "#");
  // No such object exists on the agent, so every run reports "the device has no object ...1.99".
  add("T|fixed|missing", root + u".1.99.0"_s, EntryKind::Direct, ValueMode::Absolute, "#");
  // Past the point where the out-of-order subtree turns back: never reached.
  add("T|disorder|late", oidToString(TestAgent::outOfOrderRoot()) + u".9.0"_s, EntryKind::Direct,
      ValueMode::Absolute, "#");
  // The eighth entry; the JSON test counts all 8 entries and finds the growing counter at index 4.
  add("SNMPv2-MIB|system|sys descr", u"1.3.6.1.2.1.1.1.0"_s, EntryKind::Direct, ValueMode::String, "#");
  return library.saveToBytes();
}

class ProbeDevice : public CliTest {
protected:
  void SetUp() override {
    // Fills agent; device() reads its port and the IPv6 case asks it for ::1.
    REQUIRE_TEST_AGENT(agent);
    lib = write(u"agent.vqlib"_s, agentLibrary());
    // The community file ends in a newline, so the command must read the community without the
    // line end.
    community = write(u"community"_s, TestAgent::community().toUtf8() + '\n');
  }

  // Runs the command with `environment` added to this process's own; TOLVANE_SNMP_* are removed
  // unless given.
  Outcome probe(const QStringList &args, const QProcessEnvironment &environment = {}) {
    QProcess process;
    // Starts from the real environment minus the three credential variables, so the host cannot
    // supply credentials; environment is inserted after the removal, so a case's own variables
    // win.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"TOLVANE_SNMP_COMMUNITY", "TOLVANE_SNMP_AUTH_PASS", "TOLVANE_SNMP_PRIV_PASS"})
      env.remove(QString::fromLatin1(name));
    env.insert(environment);
    process.setProcessEnvironment(env);
    // Runs the built binary directly instead of runCli, so that the environment can be set for the
    // child.
    process.start(QStringLiteral(TOLVANE_BIN_DIR "/tolvane-cli"), QStringList{u"probe"_s} + args);
    // Allows 60 s; on a timeout this check fails and the exit code and output are still read.
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
  }

  QStringList device(const QString &host = u"127.0.0.1"_s) const {
    // A 0.5 s timeout with no retries keeps the refused and silent cases short.
    return {u"--host"_s,    host,     u"--port"_s,    QString::number(agent->port()),
            u"--timeout"_s, u"0.5"_s, u"--retries"_s, u"0"_s};
  }
  // Each passphrase in a file of its own name, so the arguments of several runs can be made first.
  QStringList v3(const TestAgent::User &user, const QString &authPass, const QString &privPass) {
    // Maps the user's protocols onto the names the options take: MD5, SHA-256 or else SHA; DES or
    // else AES.
    const QString authName = user.authProtocol == SnmpTarget::AuthProtocol::MD5      ? u"MD5"_s
                             : user.authProtocol == SnmpTarget::AuthProtocol::SHA256 ? u"SHA-256"_s
                                                                                     : u"SHA"_s;
    const QString privName = user.privProtocol == SnmpTarget::PrivProtocol::DES ? u"DES"_s : u"AES"_s;
    // The privacy file ends in "\r\n" while the authentication file has no line end, so both ways
    // of ending a passphrase file are read.
    return device() +
           QStringList{u"--snmp-version"_s,   u"3"_s,
                       u"--user"_s,           user.name,
                       u"--auth-protocol"_s,  authName,
                       u"--auth-pass-file"_s, write(u"auth-"_s + authPass, authPass.toUtf8()),
                       u"--priv-protocol"_s,  privName,
                       u"--priv-pass-file"_s, write(u"priv-"_s + privPass, privPass.toUtf8() + "\r\n")};
  }

  // Collects the community, every user's passphrases and the wrong one used below; none may appear
  // in stdout or stderr, whatever the outcome.
  static void expectNoSecret(const Outcome &run) {
    QStringList secrets{TestAgent::community()};
    for (const TestAgent::User &user : TestAgent::users())
      secrets << user.authPassphrase << user.privPassphrase;
    secrets << u"wrong-auth-pass"_s;
    for (const QString &secret : secrets) {
      EXPECT_FALSE(run.out.contains(secret)) << secret;
      EXPECT_FALSE(run.err.contains(secret)) << secret;
    }
  }

  TestAgent *agent = nullptr;
  QString lib, community;
};

// The lines of the entries every successful run must show, whatever the credentials.
void expectAgentValues(const Outcome &run) {
  EXPECT_TRUE(run.out.contains(u"T|fixed|integer\t1.3.6.1.4.1.99999.1.1.0\tanswers\t-42 #\n"_s)) << run.out;
  EXPECT_TRUE(run.out.contains(u"T|fixed|text\t1.3.6.1.4.1.99999.1.2.0\tanswers\tTolvane test agent\n"_s))
      << run.out;
  EXPECT_TRUE(run.out.contains(u"T|fixed|gauge\t1.3.6.1.4.1.99999.1.3.0\tanswers\t4000000 k\n"_s)) << run.out;
  EXPECT_TRUE(run.out.contains(
      u"T|table|name\t1.3.6.1.4.1.99999.2.1.1.2\tanswers\t3 rows\n\t1\trow 1\n\t2\trow 2\n\t3\trow 3\n"_s))
      << run.out;
  EXPECT_TRUE(run.out.contains(
      u"T|fixed|missing\t1.3.6.1.4.1.99999.1.99.0\tthe device has no object 1.3.6.1.4.1.99999.1.99\t\n"_s))
      << run.out;
}

// Each way of giving credentials must read the same values and exit 0.
TEST_F(ProbeDevice, EveryVersionAndUserReadsTheValues) {
  struct Case {
    QString what;
    QStringList args;
    QProcessEnvironment env;
  };
  std::vector<Case> cases = {
      {u"v2c, community from a file"_s, device() + QStringList{u"--community-file"_s, community}, {}},
      {u"v1"_s, device() + QStringList{u"--snmp-version"_s, u"1"_s, u"--community-file"_s, community}, {}},
  };
  QProcessEnvironment fromEnvironment;
  // No --community-file: the community reaches the command only through TOLVANE_SNMP_COMMUNITY.
  fromEnvironment.insert(u"TOLVANE_SNMP_COMMUNITY"_s, TestAgent::community());
  cases.push_back({u"v2c, community from the environment"_s, device(), fromEnvironment});
  for (const TestAgent::User &user : TestAgent::users())
    cases.push_back({u"v3 "_s + user.name, v3(user, user.authPassphrase, user.privPassphrase), {}});
  // Added only where the agent also listens on ::1.
  if (agent->hasIpv6())
    cases.push_back(
        {u"v2c over ::1"_s, device(u"::1"_s) + QStringList{u"--community-file"_s, community}, {}});
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what.toStdString());
    // --interval 0 keeps these runs from waiting between the two readings of the Difference entry.
    const Outcome run = probe(c.args + QStringList{u"--interval"_s, u"0"_s, lib}, c.env);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    expectAgentValues(run);
    expectNoSecret(run);
  }
}

// Each refusal or silence must exit 1, name the cause on stderr and leak no secret.
TEST_F(ProbeDevice, RefusedOrSilentDevicesExitWithOne) {
  // Gives a port where nothing answers, for the timeout case.
  SilentPort silent;
  const TestAgent::User &user = TestAgent::users().front();
  struct Case {
    const char *what;
    QStringList args;
    QString error;
  };
  // A wrong community gets the same "no answer" as a silent port; the test expects no separate
  // refusal message.
  const Case cases[] = {
      {"wrong authentication passphrase", v3(user, u"wrong-auth-pass"_s, user.privPassphrase),
       u"authentication failure for user sha-aes"_s},
      {"unknown user",
       v3({u"nobody-here"_s, user.authProtocol, user.authPassphrase, user.privProtocol, user.privPassphrase},
          user.authPassphrase, user.privPassphrase),
       u"unknown user nobody-here"_s},
      {"wrong community",
       device() + QStringList{u"--community-file"_s, write(u"wrong"_s, "not-the-community")},
       u"no answer from 127.0.0.1:"_s},
      {"a port nobody answers on",
       {u"--host"_s, u"127.0.0.1"_s, u"--port"_s, QString::number(silent.port()), u"--timeout"_s, u"0.3"_s,
        u"--community-file"_s, community},
       u"no answer from 127.0.0.1:"_s + QString::number(silent.port())},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome run = probe(c.args + QStringList{lib});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_TRUE(run.err.contains(c.error)) << run.err;
    expectNoSecret(run);
  }
}

// With --interval 0.5 the two readings lie at least 0.5 s apart. number is the step divided by the
// seconds between them, so a step of 10 over 0.5 s would give 20.
TEST_F(ProbeDevice, DifferenceIsPerSecondOverTwoReadings) {
  const Outcome run = probe(device() + QStringList{u"--community-file"_s, community, u"--interval"_s,
                                                   u"0.5"_s, u"--format"_s, u"json"_s, lib});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const QJsonArray entries = QJsonDocument::fromJson(run.out.toUtf8()).object()[u"entries"_s].toArray();
  ASSERT_EQ(entries.size(), 8);
  const QJsonObject growing = entries[4][u"rows"_s][0].toObject();
  const double seconds = growing[u"seconds"_s].toDouble();
  EXPECT_GE(seconds, 0.5);
  // The agent's counter grows by counterStep() per read: the rate is that step over the time.
  EXPECT_NEAR(growing[u"number"_s].toDouble() * seconds, double(TestAgent::counterStep()), 1e-6) << run.out;
  // raw and second are the two readings as strings, and they differ by exactly one step.
  EXPECT_EQ(growing[u"second"_s].toString().toULongLong() - growing[u"raw"_s].toString().toULongLong(),
            TestAgent::counterStep());
}

// The agent's out-of-order subtree ends the walk early; the run still exits 0.
TEST_F(ProbeDevice, OutOfOrderSubtreeIsNamed) {
  const Outcome run =
      probe(device() + QStringList{u"--community-file"_s, community, u"--interval"_s, u"0"_s, lib});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The late entry lies past the point where the walk stopped, so it is "not checked" and the
  // reason names the subtree that was walked.
  EXPECT_TRUE(run.out.contains(
      u"T|disorder|late\t1.3.6.1.4.1.99999.3.9.0\tnot checked: the walk of 1.3.6.1.4.1.99999.3 "
      "stopped where the device answered "_s))
      << run.out;
  // The device's own fault, an OID that does not increase, is named in the output.
  EXPECT_TRUE(run.out.contains(u"OID not increasing"_s));
}

}  // namespace

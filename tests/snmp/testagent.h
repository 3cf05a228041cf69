#pragma once

#include <QString>
#include <QTemporaryDir>

#include <sys/types.h>

#include <memory>
#include <vector>

#include "snmptarget.h"
#include "snmpvalue.h"

// Debian's snmpd, started for tests and benchmarks on 127.0.0.1 and ::1 at a free high port,
// from a configuration generated in a temporary folder. It serves, besides its own MIB-2:
// - fixed values (fixedValues()) set by `override` and by a pass_persist script;
// - a table of three rows (tableRows()) and a counter that grows by counterStep() on every read,
//   from the same script (pass_persist, since `pass` answers are cached for 30 s);
// - an out-of-order subtree: GETNEXT of outOfOrderSecond() answers outOfOrderFirst();
// - a slow subtree: slowRowCount() rows, each answered after slowDelayMs(); it lies apart, after
//   snmpd's own snmpModules, so that no other walk reaches it.
// Communities: community() for v1 and v2c; v3 users(), all authPriv. As root, snmpd drops to
// `nobody` after binding. Nothing listens anywhere but on the loopback addresses.
//
// One agent per object; the destructor stops it by its process id.
class TestAgent {
public:
  struct User {
    QString name;
    SnmpTarget::AuthProtocol authProtocol;
    QString authPassphrase;
    SnmpTarget::PrivProtocol privProtocol;
    QString privPassphrase;
  };

  TestAgent();
  ~TestAgent();
  TestAgent(const TestAgent &) = delete;
  TestAgent &operator=(const TestAgent &) = delete;

  // Starts snmpd and waits until it answers. Returns an empty text on success, otherwise why the
  // agent is not there (snmpd not installed: skipReason() says so too; or its log on a failure).
  QString start();
  // Stops the agent (SIGTERM, then SIGKILL after 5 s). Called by the destructor.
  void stop();
  // Non-empty when snmpd is not installed: tests then skip with this text.
  static QString skipReason();

  quint16 port() const { return m_port; }
  // Whether the agent also listens on ::1 (false on hosts without IPv6 loopback).
  bool hasIpv6() const { return m_ipv6; }
  // snmpd's own output so far, for the message of a failing test.
  QString log() const;

  static QString community();
  static const std::vector<User> &users();
  // A target for this agent: v1/v2c with the right community, or v3 with `user`'s credentials.
  // Short timeout (0.5 s) and no retry, since the agent is local.
  SnmpTarget target(SnmpTarget::Version version, const QString &host = QStringLiteral("127.0.0.1")) const;
  SnmpTarget target(const User &user, const QString &host = QStringLiteral("127.0.0.1")) const;

  // Under this OID lies everything the agent serves besides its own MIB-2 (and the slow subtree).
  static Oid testRoot();
  static const std::vector<VarBind> &fixedValues();
  static Oid tableRoot();
  static const std::vector<VarBind> &tableRows();  // in OID order
  static Oid growingCounter();
  static quint64 counterStep() { return 100; }
  static Oid outOfOrderRoot();
  static Oid outOfOrderFirst();
  static Oid outOfOrderSecond();
  static Oid slowRoot();
  static int slowRowCount() { return 20; }
  static int slowDelayMs() { return 100; }

private:
  QString writeFiles();

  std::unique_ptr<QTemporaryDir> m_folder;
  quint16 m_port = 0;
  bool m_ipv6 = false;
  pid_t m_pid = -1;
};

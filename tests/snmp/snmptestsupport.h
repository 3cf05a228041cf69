#pragma once

#include <gtest/gtest.h>

#include <QString>

#include <ostream>

#include "qtprinters.h"
#include "snmpvalue.h"
#include "testagent.h"

// Shared pieces of the SNMP layer's tests: printers that make failures readable, and one agent
// per test process, started on first use.

inline void PrintTo(const Oid &oid, std::ostream *os) {
  *os << oidToString(oid).toStdString();
}

inline void PrintTo(const SnmpValue &v, std::ostream *os) {
  *os << "type " << int(v.type) << " integer " << v.integer << " number " << v.number << " octets "
      << v.octets.toHex().toStdString() << " oid " << oidToString(v.oid).toStdString();
}

inline void PrintTo(const VarBind &var, std::ostream *os) {
  *os << oidToString(var.oid).toStdString() << " = ";
  PrintTo(var.value, os);
}

// The agent of this test process, or nullptr with `why` set when there is none (snmpd missing, or
// it failed to start). Stopped when the process ends.
TestAgent *sharedAgent(QString *why);

// In a test fixture's SetUp(): skips when snmpd is not installed, fails when it would not start.
#define REQUIRE_TEST_AGENT(agent)                                                                  \
  do {                                                                                             \
    if (!TestAgent::skipReason().isEmpty()) GTEST_SKIP() << TestAgent::skipReason().toStdString(); \
    QString why_;                                                                                  \
    agent = sharedAgent(&why_);                                                                    \
    ASSERT_NE(agent, nullptr) << why_.toStdString();                                               \
  } while (false)

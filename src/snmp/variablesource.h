#pragma once

#include <QString>

#include <vector>

#include "snmpvalue.h"

// Why a walk ended.
enum class WalkEnd : quint8 {
  SubtreeDone,    // the next variable lies outside the subtree, or endOfMibView
  RowCap,         // the caller's row cap was reached; the subtree may hold more
  NotIncreasing,  // the agent answered an OID not greater than the one asked for
};

struct WalkResult {
  std::vector<VarBind> rows;  // in the order received, all inside the subtree
  WalkEnd end = WalkEnd::SubtreeDone;
  Oid notIncreasingAt;  // with WalkEnd::NotIncreasing: the OID the agent answered
};

// Where a check reads variables from: a device (through an SNMP session) or a saved walk. The
// check of a library talks to this interface only, so a saved walk and a device give the same
// marks for the same data. Failures of the whole source (timeout, authentication, cancel) raise
// SnmpError; an object a source does not have is a value whose type is an exception.
class VariableSource {
public:
  virtual ~VariableSource() = default;

  // The variables below `subtree` in OID order, at most `maxRows` of them.
  virtual WalkResult walk(const Oid &subtree, int maxRows) = 0;
  // The values of `oids`, one per OID in the same order (NoSuchObject / NoSuchInstance where the
  // source has none).
  virtual std::vector<VarBind> get(const std::vector<Oid> &oids) = 0;
  // How many requests went to the source so far (0 for a saved walk).
  virtual int requestCount() const = 0;
  // The source for messages: "127.0.0.1:16161", "[::1]:16161" or the walk file's name.
  virtual QString describe() const = 0;
};

#pragma once

#include <QHash>

#include <algorithm>
#include <functional>
#include <vector>

#include "snmperror.h"
#include "variablesource.h"

// A device in memory for the check's tests: answers walks from sorted rows, one request per walk,
// and remembers the subtrees walked. A test can make a walk fail or change values between walks.
class FakeSource final : public VariableSource {
public:
  explicit FakeSource(std::vector<VarBind> rows) : m_rows(std::move(rows)) {
    std::sort(m_rows.begin(), m_rows.end(), [](const VarBind &a, const VarBind &b) { return a.oid < b.oid; });
  }

  WalkResult walk(const Oid &subtree, int maxRows) override {
    ++m_requests;
    walked.push_back(subtree);
    if (failWith) failWith(subtree);
    if (beforeWalk) beforeWalk(m_rows);
    WalkResult result;
    for (const VarBind &row : m_rows) {
      if (!oidStartsWith(row.oid, subtree)) continue;
      if (int(result.rows.size()) >= maxRows) {
        result.end = WalkEnd::RowCap;
        break;
      }
      result.rows.push_back(row);
    }
    return result;
  }
  std::vector<VarBind> get(const std::vector<Oid> &) override { return {}; }
  int requestCount() const override { return m_requests; }
  QString describe() const override { return QStringLiteral("fake"); }

  std::vector<Oid> walked;
  // Called at each walk before it answers; may throw an SnmpError.
  std::function<void(const Oid &subtree)> failWith;
  // Called at each walk before it answers; may change the rows.
  std::function<void(std::vector<VarBind> &rows)> beforeWalk;

private:
  std::vector<VarBind> m_rows;
  int m_requests = 0;
};

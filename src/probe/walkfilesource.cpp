/*
 * Answers walks and gets from a saved walk's rows, kept sorted by OID; every lookup
 * binary-searches with lowerBound, so a walk scans forward from the subtree's first row and a get
 * finds either the exact row or a neighbour that tells what is missing.
 */
#include "walkfilesource.h"

#include <algorithm>

WalkFileSource::WalkFileSource(std::vector<VarBind> rows, QString name)
    : m_rows(std::move(rows)), m_name(std::move(name)) {
  Q_ASSERT(std::is_sorted(m_rows.begin(), m_rows.end(),
                          [](const VarBind &a, const VarBind &b) { return a.oid < b.oid; }));
}

std::vector<VarBind>::const_iterator WalkFileSource::lowerBound(const Oid &oid) const {
  return std::lower_bound(m_rows.begin(), m_rows.end(), oid,
                          [](const VarBind &row, const Oid &key) { return row.oid < key; });
}

WalkResult WalkFileSource::walk(const Oid &subtree, int maxRows) {
  WalkResult result;
  // A subtree's rows are contiguous in sorted order, so the first row outside it ends the scan.
  for (auto it = lowerBound(subtree); it != m_rows.end() && oidStartsWith(it->oid, subtree); ++it) {
    if (it->value.isException()) continue;
    // RowCap is set only when another variable exists past maxRows.
    if (int(result.rows.size()) >= maxRows) {
      result.end = WalkEnd::RowCap;
      break;
    }
    result.rows.push_back(*it);
  }
  return result;
}

std::vector<VarBind> WalkFileSource::get(const std::vector<Oid> &oids) {
  std::vector<VarBind> result;
  result.reserve(oids.size());
  for (const Oid &oid : oids) {
    const auto it = lowerBound(oid);
    if (it != m_rows.end() && it->oid == oid) {
      result.push_back(*it);
      continue;
    }
    const Oid object = oid.first(std::max<qsizetype>(oid.size() - 1, 0));
    const auto sibling = lowerBound(object);
    const bool hasObject = !object.isEmpty() && sibling != m_rows.end() &&
                           oidStartsWith(sibling->oid, object) && sibling->oid != object;
    result.push_back({oid, SnmpValue{hasObject ? SnmpType::NoSuchInstance : SnmpType::NoSuchObject}});
  }
  return result;
}

#pragma once

#include <QString>

#include <vector>

#include "variablesource.h"
#include "walkfile.h"

// A saved walk as a source of variables: walks and gets are answered from the file's rows, as the
// device answered when the walk was taken. Sends nothing anywhere; requestCount() stays 0.
class WalkFileSource final : public VariableSource {
public:
  // `rows` sorted by OID, each OID once (as WalkFileContents holds them). `name` is the file's
  // name, for messages.
  WalkFileSource(std::vector<VarBind> rows, QString name);

  // The rows below `subtree`, in order, at most `maxRows`. Rows a file gives as "No Such Object"
  // or "No Such Instance" are not variables and are left out.
  WalkResult walk(const Oid &subtree, int maxRows) override;
  // The row of each OID; for an OID the file does not hold, NoSuchInstance when the file holds
  // another instance of its object (a row under the OID without its last arc), else NoSuchObject.
  std::vector<VarBind> get(const std::vector<Oid> &oids) override;
  int requestCount() const override { return 0; }
  QString describe() const override { return m_name; }

private:
  std::vector<VarBind>::const_iterator lowerBound(const Oid &oid) const;

  std::vector<VarBind> m_rows;
  QString m_name;
};

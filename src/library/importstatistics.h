#pragma once

#include <QString>
#include <QStringList>

// The bookkeeping of one import: which modules were loaded and what became of every polled
// object. Lines are "name=value" records.
class ImportStatistics {
public:
  // Empties the six lists; `fileName` keeps its value.
  void clear();
  // Records a module as loaded (`ok`) or not found: one line per module name (case folded).
  void addModule(const QString &name, bool ok);
  // Appends a record: 2 used entry, 1 valid OID, 0 unresolved OID, anything else type not found.
  void addObject(const QString &name, const QString &value, int valid);
  // Appends the report lines to `lines`.
  void report(QStringList &lines) const;

  QStringList importedModules;
  QStringList missingModules;
  QStringList validOids;
  QStringList unresolvedOids;
  QStringList unknownTypeOids;
  QStringList usedOids;
  QString fileName;
};

#pragma once

#include <QString>
#include <QStringList>

// What became of a polled object of an import, as the statistics record it.
enum class ObjectOutcome {
  Entry,          // an entry was made (usedOids)
  ValidOid,       // its OID reaches iso (validOids)
  UnresolvedOid,  // its OID stops short of iso (unresolvedOids)
  UnknownType,    // a type it needs is defined nowhere (unknownTypeOids)
};

// The bookkeeping of one import, returned by it as a value: which modules were loaded and what
// became of every polled object. Lines are "name=value" records.
class ImportStatistics {
public:
  // Records a module as loaded (`ok`) or not found: one line per module name (case folded).
  void addModule(const QString &name, bool ok);
  // Appends the record "name=value" to the list of `outcome`.
  void addObject(const QString &name, const QString &value, ObjectOutcome outcome);
  // Appends the report lines to `lines`.
  void report(QStringList &lines) const;

  QStringList importedModules;
  QStringList missingModules;
  QStringList validOids;
  QStringList unresolvedOids;
  QStringList unknownTypeOids;
  QStringList usedOids;
  QString fileName;  // the imported file, named by the report
};

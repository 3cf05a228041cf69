/*
 * Keeps one import's records of loaded and missing modules and of polled objects as "name=value"
 * lines, and turns them into a text report. addModule and addObject fill the public lists while an
 * import runs. report only reads them and appends its lines to the caller's list. Every helper
 * splits a line at its first "=".
 */
#include "importstatistics.h"

#include <QHash>

namespace {

// Text before the first "=", or the whole line when there is none: "ifInOctets=1.3.6" gives
// "ifInOctets".
QStringView namePart(const QString &line) {
  const qsizetype eq = line.indexOf(u'=');
  return eq < 0 ? QStringView(line) : QStringView(line).first(eq);
}

// Text after the first "=", or an empty view when there is none: "a=b=c" gives "b=c".
QStringView valuePart(const QString &line) {
  const qsizetype eq = line.indexOf(u'=');
  return eq < 0 ? QStringView() : QStringView(line).mid(eq + 1);
}

// "  - name -> value" for every line, where the value is that of the first line of the same
// name (names compared without regard to case).
void listWithFirstValues(const QStringList &list, QStringList &lines) {
  // Keyed by the lowercased name, so "ifIndex" and "IFINDEX" both show the value of whichever
  // comes first in list order.
  QHash<QString, QString> firstValue;
  for (const QString &line : list) {
    const QString key = namePart(line).toString().toLower();
    if (!firstValue.contains(key)) firstValue.insert(key, valuePart(line).toString());
  }
  for (const QString &line : list)
    lines.append(QStringLiteral("  - ") + namePart(line) + QStringLiteral(" -> ") +
                 firstValue.value(namePart(line).toString().toLower()));
}

}  // namespace

void ImportStatistics::addModule(const QString &name, bool ok) {
  QStringList &list = ok ? importedModules : missingModules;
  const QString line = name + QStringLiteral("=1");
  for (QString &existing : list) {
    // A name already in this list, in any letter case, has its line replaced rather than added
    // again, so the list holds each name once.
    if (namePart(existing).compare(name, Qt::CaseInsensitive) == 0) {
      existing = line;
      return;
    }
  }
  list.append(line);
}

void ImportStatistics::addObject(const QString &name, const QString &value, ObjectOutcome outcome) {
  const QString line = name + u'=' + value;
  switch (outcome) {
    case ObjectOutcome::Entry:
      usedOids.append(line);
      return;
    case ObjectOutcome::ValidOid:
      validOids.append(line);
      return;
    case ObjectOutcome::UnresolvedOid:
      unresolvedOids.append(line);
      return;
    case ObjectOutcome::UnknownType:
      unknownTypeOids.append(line);
      return;
  }
}

void ImportStatistics::report(QStringList &lines) const {
  const qsizetype imported = importedModules.size();
  const qsizetype missing = missingModules.size();
  const qsizetype valid = validOids.size();
  const qsizetype invalid = unresolvedOids.size();
  const qsizetype notFound = unknownTypeOids.size();

  lines.append(QString());
  lines.append(QStringLiteral("Report for ") + fileName + u':');
  lines.append(QStringLiteral("Sucessfully included files: %1 of %2").arg(imported).arg(imported + missing));
  if (missing > 0) {
    lines.append(QStringLiteral("Import files/modules that could not be found: %1").arg(missing));
    // Only names are printed; every module line's value is "1".
    for (const QString &line : missingModules) lines.append(QStringLiteral("  - ") + namePart(line));
  }
  // Both list sizes are halved by integer division: 10 valid and 4 unresolved lines print "5 of
  // 7".
  lines.append(
      QStringLiteral("Sucessfully imported OIDs: %1 of %2").arg(valid / 2).arg(valid / 2 + invalid / 2));
  if (invalid > 0) {
    lines.append(QStringLiteral("OIDs that could not be completely resolved: %1").arg(invalid));
    listWithFirstValues(unresolvedOids, lines);
  }
  if (notFound > 0) {
    lines.append(QStringLiteral("OIDs that could not be found at all: %1").arg(notFound));
    listWithFirstValues(unknownTypeOids, lines);
  }
  lines.append(QStringLiteral("OIDs that were useful for Volq: %1").arg(usedOids.size()));
}

#include "asntype.h"

int AsnType::indexOfMember(const QString &c) const {
  for (qsizetype i = 0; i < members.size(); ++i) {
    const QString &line = members.at(i);
    const qsizetype eq = line.indexOf(u'=');
    if (QStringView(line).left(eq < 0 ? line.size() : eq) == c) return int(i);
  }
  return -1;
}

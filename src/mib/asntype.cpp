#include "asntype.h"

int tasntype::findchoice(const QString &c) const {
  for (qsizetype i = 0; i < choice.size(); ++i) {
    const QString &line = choice.at(i);
    const qsizetype eq = line.indexOf(u'=');
    if (QStringView(line).left(eq < 0 ? line.size() : eq) == c) return int(i);
  }
  return -1;
}

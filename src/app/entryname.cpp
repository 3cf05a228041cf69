#include "entryname.h"

namespace {
constexpr qsizetype kMaxPartLength = 1024;
}

EntryName EntryName::split(const QString &name) {
  const qsizetype first = name.indexOf(u'|');
  if (first < 0) return {name, name, name};
  EntryName parts;
  parts.agent = name.left(first);
  const QString rest = name.mid(first + 1, kMaxPartLength);
  const qsizetype second = rest.indexOf(u'|');
  if (second < 0) {
    parts.group = rest;
    parts.leaf = rest;
  } else {
    parts.group = rest.left(second);
    parts.leaf = rest.mid(second + 1, kMaxPartLength);
  }
  return parts;
}

QString EntryName::joined() const {
  return agent + u'|' + group + u'|' + leaf;
}

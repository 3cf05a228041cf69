/*
 * Splits an entry name into agent, group and leaf, either as copied strings for storing or as
 * views into the name for building trees, and joins the parts back with '|'.
 */
#include "entryname.h"

#include <algorithm>

namespace {
constexpr qsizetype kMaxPartLength = 1024;
}

EntryName EntryName::split(const QString &name) {
  if (!name.contains(u'|')) return {name, name, name};
  const Views views = splitViews(name);
  return {views.agent.toString(), views.group.toString(), views.leaf.toString()};
}

EntryName::Views EntryName::splitViews(QStringView name) {
  const qsizetype first = name.indexOf(u'|');
  if (first < 0) return {name, name, name};
  Views parts;
  parts.agent = name.first(first);
  // Only the first kMaxPartLength characters after the first '|' are kept: of 2000 there, 1024 are
  // split into group and leaf.
  const QStringView rest = name.sliced(first + 1).first(std::min(kMaxPartLength, name.size() - first - 1));
  const qsizetype second = rest.indexOf(u'|');
  if (second < 0) {
    parts.group = rest;
    parts.leaf = rest;
  } else {
    parts.group = rest.first(second);
    parts.leaf = rest.sliced(second + 1);
  }
  return parts;
}

QString EntryName::joined() const {
  return agent + u'|' + group + u'|' + leaf;
}

#pragma once

#include <QString>

// The three parts of an entry name "agent|group|name", split the one way the tree and the
// editor both use: the agent ends at the first '|', the group at the next one, and further '|'
// stay in the leaf name. A name without '|' is agent, group and leaf at once; a name with one
// '|' has the text after it as both group and leaf. Group and leaf come from at most the first
// 1024 characters after the agent's '|' (names are expected to be far shorter).
struct EntryName {
  QString agent;
  QString group;
  QString leaf;

  // The parts as views into the name, split the same way (no copies: for building trees).
  struct Views {
    QStringView agent;
    QStringView group;
    QStringView leaf;
  };

  static EntryName split(const QString &name);
  static Views splitViews(QStringView name);
  // agent|group|leaf, each part as it stands.
  QString joined() const;
};

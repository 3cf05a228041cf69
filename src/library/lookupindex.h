#pragma once

#include <QHash>
#include <QString>

#include <optional>
#include <set>

#include "lookupstore.h"

// The tables of a lookup map by content (values exactly, labels without regard to ASCII case),
// so that finding an equal table does not scan the map. Owned by the library next to its map and
// kept across imports: it follows the changes recorded through it and is built again from the
// map when the map changed in any other way since (LookupStore::revision).
class LookupIndex {
public:
  explicit LookupIndex(const LookupStore &map) : m_map(&map) {}

  // The smallest key (in the map's key order) of a table with the content of `prop`.
  std::optional<QString> find(const NamedLookup &prop);
  // Whether the index knows the map as it is now.
  bool isCurrent() const { return m_built && m_revision == m_map->revision(); }

  // Record a change just made to the map, when the index was current before it (after find, or
  // after another record call, with nothing else changed in between): a table stored under the
  // new key `key`; a table moved from `from` to the new key `to`; a change of usage lists only.
  void added(const QString &key, const NamedLookup &prop);
  void renamed(const QString &from, const QString &to, const NamedLookup &prop);
  void usageChanged();

  // The content key of a table: equal for tables that match.
  static QString contentKey(const NamedLookup &prop);

private:
  void build();

  const LookupStore *m_map;
  bool m_built = false;
  quint64 m_revision = 0;
  QHash<QString, std::set<QString>> m_keys;  // by content, in key order
};

/*
 * Groups a lookup map's keys by a content string per table, so find needs one hash lookup. build
 * reads the whole map and records its revision. added, renamed and usageChanged patch the groups
 * and take the new revision, so isCurrent stays true across changes made through them.
 */
#include "lookupindex.h"

#include "asciitext.h"

QString LookupIndex::contentKey(const NamedLookup &prop) {
  // The row count leads the key. Labels are lower-cased, so "Up" and "up" give one key, while
  // values must match exactly.
  QString key = QString::number(prop.rowCount());
  for (int i = 0; i < prop.rowCount(); ++i) {
    // Control characters that MIB texts cannot hold keep rows and columns apart.
    key += QChar(0x1e) + prop.value(i) + QChar(0x1f) + asciitext::toLower(prop.description(i));
  }
  return key;
}

void LookupIndex::build() {
  m_keys.clear();
  for (int i = 0; i < m_map->count(); ++i) m_keys[contentKey(*m_map->lookupAt(i))].insert(m_map->keyAt(i));
  m_built = true;
  m_revision = m_map->revision();
}

std::optional<QString> LookupIndex::find(const NamedLookup &prop) {
  if (!isCurrent()) build();
  auto it = m_keys.constFind(contentKey(prop));
  if (it == m_keys.cend() || it->empty()) return std::nullopt;
  // The set is ordered, so its first key is the smallest.
  return *it->begin();
}

void LookupIndex::added(const QString &key, const NamedLookup &prop) {
  if (!m_built) return;  // the next find builds from the map, which holds the new table
  m_keys[contentKey(prop)].insert(key);
  m_revision = m_map->revision();
}

void LookupIndex::renamed(const QString &from, const QString &to, const NamedLookup &prop) {
  if (!m_built) return;
  std::set<QString> &keys = m_keys[contentKey(prop)];
  keys.erase(from);
  keys.insert(to);
  m_revision = m_map->revision();
}

void LookupIndex::usageChanged() {
  if (m_built) m_revision = m_map->revision();
}

#include "lookupstore.h"

#include <algorithm>
#include <numeric>
#include <string_view>

#include "asciitext.h"
#include "xmlelement.h"

LookupStore::LookupStore() = default;

LookupStore::~LookupStore() {
  clear();
}

LookupStore::LoadedTables::const_iterator LookupStore::lowerBound(const QString &key) const {
  return std::lower_bound(m_entries.begin(), m_entries.end(), key,
                          [](const Entry &e, const QString &k) { return e.first < k; });
}

int LookupStore::count() const {
  return int(m_entries.size());
}

int LookupStore::indexOf(const QString &key) const {
  auto it = lowerBound(key);
  if (it == m_entries.end() || it->first != key) return -1;
  return int(it - m_entries.begin());
}

NamedLookup *LookupStore::lookup(const QString &index) {
  const int at = indexOf(index);
  if (at >= 0) return m_entries[size_t(at)].second.get();
  auto *prop = new NamedLookup(1);
  setLookup(index, prop);
  return prop;
}

void LookupStore::setLookup(const QString &index, NamedLookup *value) {
  ++m_revision;
  std::unique_ptr<NamedLookup> owned(value);
  auto it = m_entries.begin() + (lowerBound(index) - m_entries.cbegin());
  if (it != m_entries.end() && it->first == index) {
    if (it->second.get() == value) {
      owned.release();
      return;
    }
    it->second.reset();
    it = m_entries.erase(it);
  }
  if (value) {
    value->m_owner = this;
    value->m_keptUnchanged = false;
  }
  m_entries.emplace(it, index, std::move(owned));
}

bool LookupStore::contains(const QString &name) const {
  return indexOf(asciitext::toLower(name)) >= 0;
}

void LookupStore::remove(const QString &key) {
  ++m_revision;
  const int at = indexOf(key);
  if (at >= 0) m_entries.erase(m_entries.begin() + at);
}

void LookupStore::clear() {
  ++m_revision;
  m_entries.clear();
}

// Every caller walks 0..count()-1 of a map it holds; no file or user input chooses a position.
// A position outside is a fault of the program, so it stops, in release builds as well, with the
// message this map has always given for it.
QString LookupStore::keyAt(int index) const {
  if (index < 0 || size_t(index) >= m_entries.size())
    qFatal("TVekPropertyMap.GetNames: Map key out of bounds: %d(%zu)", index, m_entries.size());
  return m_entries[size_t(index)].first;
}

NamedLookup *LookupStore::lookupAt(int index) const {
  if (index < 0 || size_t(index) >= m_entries.size())
    qFatal("TVekPropertyMap.GetProperties: Map key out of bounds: %d(%zu)", index, m_entries.size());
  return m_entries[size_t(index)].second.get();
}

QString LookupStore::keyOf(const NamedLookup *prop) const {
  for (const Entry &e : m_entries)
    if (e.second.get() == prop) return e.first;
  return QString();
}

void LookupStore::saveToXml(XmlElement *node, const QStringList *skippedKeys, bool maskSecrets) const {
  for (const auto &[key, prop] : m_entries) {
    if (!prop || prop->hasNoData() || (prop->flags() & flagBit(LookupFlag::DontSave))) continue;
    if ((skippedKeys && skippedKeys->contains(key)) || key.isEmpty()) continue;
    XmlElement *child = node->addChild();
    child->setName(key);
    prop->saveToXml(child, maskSecrets);
  }
}

void LookupStore::loadFromXml(XmlElement *node) {
  clear();
  // Gather the tables in document order, then sort once: a file with many tables must not
  // shift the sorted list for every insertion.
  LoadedTables loaded;
  auto finish = [&] { replaceAll(std::move(loaded)); };
  try {
    for (int i = 0; i < node->childCount(); ++i) {
      XmlElement *child = node->childAt(i);
      loaded.emplace_back(asciitext::toLower(child->name()), std::make_unique<NamedLookup>(1));
      loaded.back().second->loadFromXml(child);
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void LookupStore::replaceAll(LoadedTables tables) {
  // Sorted in place, without a second list: a merge sort of positions (ties keep document
  // order, so of equal keys the first comes first and stays), then every table is moved once
  // to its place.
  const size_t n = tables.size();
  std::vector<quint32> order(n);
  std::iota(order.begin(), order.end(), 0u);
  auto units = [&](quint32 i) {
    const QString &key = tables[i].first;
    return std::u16string_view(QStringView(key).utf16(), size_t(key.size()));
  };
  std::stable_sort(order.begin(), order.end(), [&](quint32 a, quint32 b) { return units(a) < units(b); });
  // order[k] names the table that belongs at k; follow each cycle of the permutation.
  for (size_t k = 0; k < n; ++k) {
    if (order[k] == k) continue;
    Entry held = std::move(tables[k]);
    size_t at = k;
    while (order[at] != k) {
      const size_t from = order[at];
      tables[at] = std::move(tables[from]);
      order[at] = quint32(at);
      at = from;
    }
    tables[at] = std::move(held);
    order[at] = quint32(at);
  }
  order = {};
  tables.erase(std::unique(tables.begin(), tables.end(),
                           [](const Entry &a, const Entry &b) { return a.first == b.first; }),
               tables.end());
  m_entries = std::move(tables);
  ++m_revision;
  for (Entry &e : m_entries) {
    e.second->m_owner = this;
    e.second->m_keptUnchanged = false;
  }
}

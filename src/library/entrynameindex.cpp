/*
 * Maps entry names to positions in the library's list through an open-addressed table of position
 * + 1 values, reading each name back from that list. rebuild indexes a whole list and add indexes
 * one appended position. reserve keeps the table at most half full, so each probe in bucketOf
 * reaches an empty bucket.
 */
#include "entrynameindex.h"

#include <bit>

#include "oidentry.h"

void EntryNameIndex::clear() {
  m_buckets.clear();
  m_buckets.shrink_to_fit();
  m_names = 0;
  m_later.clear();
}

// Buckets hold position + 1 because 0 marks an empty bucket.
const QString &EntryNameIndex::nameIn(quint32 bucket) const {
  return (*m_entries)[bucket - 1]->name;
}

size_t EntryNameIndex::bucketOf(const QString &name) const {
  const size_t mask = m_buckets.size() - 1;
  // The mask works because sizes are powers of two.
  for (size_t b = qHash(name) & mask;; b = (b + 1) & mask)
    if (m_buckets[b] == 0 || nameIn(m_buckets[b]) == name) return b;
}

void EntryNameIndex::resize(size_t buckets) {
  std::vector<quint32> old = std::move(m_buckets);
  m_buckets.assign(buckets, 0);
  const size_t mask = buckets - 1;
  // The names are distinct, so each goes to the first empty bucket of its probe.
  for (quint32 stored : old) {
    if (stored == 0) continue;
    size_t b = qHash(nameIn(stored)) & mask;
    while (m_buckets[b] != 0) b = (b + 1) & mask;
    m_buckets[b] = stored;
  }
}

void EntryNameIndex::reserve(size_t count) {
  // Example: 10 names ask for max(20, 16) = 20, rounded up to 32 buckets; the table never shrinks
  // here.
  const size_t wanted = std::bit_ceil(std::max<size_t>(2 * count, 16));
  if (wanted > m_buckets.size()) resize(wanted);
}

void EntryNameIndex::rebuild() {
  clear();
  size_t held = 0;
  for (const auto &entry : *m_entries)
    if (entry) ++held;
  reserve(held);
  for (size_t i = 0; i < m_entries->size(); ++i) {
    const OidEntry *entry = (*m_entries)[i].get();
    if (!entry) continue;
    const size_t b = bucketOf(entry->name);
    if (m_buckets[b] == 0) {
      m_buckets[b] = quint32(i + 1);
      ++m_names;
    } else {
      // A repeated name keeps its earliest position in the bucket, and later positions queue in
      // ascending list order.
      m_later[entry->name].push_back(i);
    }
  }
}

qsizetype EntryNameIndex::add(const QString &name, size_t position) {
  // Positions are stored in 32 bits: the list would need tens of gigabytes to pass that.
  Q_ASSERT(position < 0xffffffffu);
  reserve(m_names + 1);
  const size_t b = bucketOf(name);
  if (m_buckets[b] == 0) {
    m_buckets[b] = quint32(position + 1);
    ++m_names;
    return -1;
  }
  const size_t first = m_buckets[b] - 1;
  const auto later = m_later.find(name);
  // With nothing queued, the new position replaces the old first. Otherwise the oldest queued
  // position becomes first and the new one joins the end of the queue, which stays ascending.
  if (later == m_later.end()) {
    m_buckets[b] = quint32(position + 1);
  } else {
    m_buckets[b] = quint32(later->front() + 1);
    later->pop_front();
    later->push_back(position);
  }
  return qsizetype(first);
}

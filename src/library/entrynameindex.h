#pragma once

#include <QHash>
#include <QString>

#include <deque>
#include <memory>
#include <vector>

class OidEntry;

// The positions of a library's entries by name (exact UTF-16 comparison), for OidLibrary::add.
// It keeps no names of its own: it hashes positions into a list and reads an entry's name from
// the library's list, so an entry costs a few bytes here. Entries must not be renamed while
// indexed (the library rebuilds the index after handing entries out for editing).
class EntryNameIndex {
public:
  using Entries = std::vector<std::unique_ptr<OidEntry>>;

  // Reads names from `entries`, which must outlive the index.
  explicit EntryNameIndex(const Entries &entries) : m_entries(&entries) {}

  void clear();
  // Indexes every entry the list holds (null places are holes), from scratch.
  void rebuild();
  // Makes room for `count` names in all.
  void reserve(size_t count);
  // Indexes `position`, which lies after every indexed position and whose entry (named `name`)
  // is appended to the list right after this call. Of the entries of that name indexed before,
  // the first leaves the index: its position is returned (-1 when there was none).
  qsizetype add(const QString &name, size_t position);

private:
  // The bucket that holds `name`, or the empty bucket where it belongs.
  size_t bucketOf(const QString &name) const;
  void resize(size_t buckets);
  const QString &nameIn(quint32 bucket) const;

  const Entries *m_entries;
  // Per name, the position + 1 of its first entry; 0 marks an empty bucket. Open addressing
  // with linear probing; at most half of the buckets are in use.
  std::vector<quint32> m_buckets;
  size_t m_names = 0;
  // The further positions of names held more than once, ascending. Only an editor's entries
  // share names, so this stays empty for a library read from a file.
  QHash<QString, std::deque<size_t>> m_later;
};

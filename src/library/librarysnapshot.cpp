/*
 * Takes and restores library snapshots, sharing unchanged pieces with a reference snapshot. take
 * reuses the reference's copy of each entry that still equals it and feeds (copy, source) pairs to
 * StateBuilder. StateBuilder groups these into chunks of kChunkSize and reuses the reference's
 * chunk wherever every pair is identical. takeTables does the same per lookup table by walking
 * both key-sorted lists together. restore hands entries back to the library, reusing its objects
 * by address, and rebuilds the lookup store only when the tables differ from the current ones.
 */
#include "librarysnapshot.h"

#include <algorithm>

#include "lookupstore.h"
#include "namedlookup.h"
#include "oidentry.h"
#include "oidlibrary.h"

namespace {

std::shared_ptr<const NamedLookup> copyOf(const NamedLookup &table) {
  auto copy = std::make_shared<NamedLookup>(table.columnCount());
  copy->assign(table);
  return copy;
}

}  // namespace

class LibrarySnapshot::StateBuilder {
public:
  StateBuilder(const State &reference, size_t count)
      : m_reference(reference), m_state(std::make_shared<State>()) {
    m_state->count = count;
    // Reserving only what is left keeps a short library from allocating a full chunk.
    m_chunk.reserve(std::min(count, kChunkSize));
  }

  void append(std::shared_ptr<const OidEntry> copy, const OidEntry *source) {
    m_chunk.push_back({std::move(copy), source});
    if (m_chunk.size() == kChunkSize) closeChunk();
  }

  // Whether every chunk is the reference's (once finished).
  bool allShared() const { return m_allShared && m_state->chunks.size() == m_reference.chunks.size(); }

  std::shared_ptr<State> finish(std::shared_ptr<const Tables> tables) {
    // A partly filled last chunk is closed here, and it can still match the reference's last
    // chunk.
    if (!m_chunk.empty()) closeChunk();
    m_state->tables = std::move(tables);
    return m_state;
  }

private:
  void closeChunk() {
    const size_t index = m_state->chunks.size();
    const auto same = [this](const Chunk &other) {
      // Pairs compare by pointer only, so a chunk is shared just when take reused the very copy
      // objects of the reference.
      if (other.size() != m_chunk.size()) return false;
      for (size_t i = 0; i < other.size(); ++i) {
        if (other[i].copy != m_chunk[i].copy || other[i].source != m_chunk[i].source) return false;
      }
      return true;
    };
    // The reference must have a chunk at this index too; a longer library gets unshared chunks,
    // which clears m_allShared.
    if (index < m_reference.chunks.size() && same(*m_reference.chunks[index])) {
      m_state->chunks.push_back(m_reference.chunks[index]);
    } else {
      m_allShared = false;
      m_state->chunks.push_back(std::make_shared<const Chunk>(std::move(m_chunk)));
    }
    m_chunk = Chunk();
    // Example: with count 2500, closing chunk 0 reserves min(2500 - 1024, 1024) = 1024, and
    // closing chunk 1 reserves 2500 - 2048 = 452.
    m_chunk.reserve(std::min(m_state->count - (index + 1) * kChunkSize, kChunkSize));
  }

  const State &m_reference;
  std::shared_ptr<State> m_state;
  Chunk m_chunk;
  bool m_allShared = true;
};

LibrarySnapshot::LibrarySnapshot() {
  auto state = std::make_shared<State>();
  state->tables = std::make_shared<const Tables>();
  m_state = std::move(state);
}

const OidEntry *LibrarySnapshot::entry(int index) const {
  if (index < 0 || index >= count()) return nullptr;
  return at(size_t(index)).copy.get();
}

// Matches the library object each copy came from, not the content.
int LibrarySnapshot::indexOf(const OidEntry *entry) const {
  for (size_t i = 0; i < m_state->count; ++i) {
    if (at(i).source == entry) return int(i);
  }
  return -1;
}

LibrarySnapshot LibrarySnapshot::take(const OidLibrary &library, const LibrarySnapshot &reference) {
  const size_t before = reference.m_state->count;
  // Built for this call only: kept in every snapshot, it would cost more than the snapshot.
  QHash<const OidEntry *, size_t> positions;
  positions.reserve(qsizetype(before));
  for (size_t i = 0; i < before; ++i) positions.insert(reference.at(i).source, i);

  const int count = library.count();
  StateBuilder builder(*reference.m_state, size_t(count));
  for (int i = 0; i < count; ++i) {
    const OidEntry *entry = library.entry(i);
    // The entry object is usually the one copied last time; after a restore, or for entries
    // that moved, the copy at the same position is the next best guess.
    std::shared_ptr<const OidEntry> copy;
    const auto at = positions.constFind(entry);
    // A copy is reused only while it still equals the entry. The fallback to the same position
    // covers entries whose objects are new at an unchanged place.
    if (at != positions.cend() && *reference.at(*at).copy == *entry) {
      copy = reference.at(*at).copy;
    } else if (size_t(i) < before && *reference.at(size_t(i)).copy == *entry) {
      copy = reference.at(size_t(i)).copy;
    } else {
      // A fresh copy makes its chunk differ from the reference's.
      copy = std::make_shared<const OidEntry>(*entry);
    }
    builder.append(std::move(copy), entry);
  }
  std::shared_ptr<const Tables> tables = takeTables(library, reference.m_state->tables);
  const bool sameTables = tables == reference.m_state->tables;
  std::shared_ptr<const State> state = builder.finish(std::move(tables));
  // Returning the reference itself keeps sharesStateWith true when nothing changed.
  if (builder.allShared() && sameTables) return reference;
  return LibrarySnapshot(std::move(state));
}

std::shared_ptr<const LibrarySnapshot::Tables> LibrarySnapshot::takeTables(
    const OidLibrary &library, const std::shared_ptr<const Tables> &reference) {
  const Tables &before = *reference;
  const LookupStore &store = library.lookups();
  const int count = store.count();
  auto tables = std::make_shared<Tables>();
  tables->reserve(size_t(count));
  bool unchanged = size_t(count) == before.size();
  size_t next = 0;  // both lists are sorted by key
  for (int i = 0; i < count; ++i) {
    QString key = store.keyAt(i);
    const NamedLookup *table = store.lookupAt(i);
    while (next < before.size() && before[next].first < key) ++next;
    std::shared_ptr<const NamedLookup> copy;
    bool shared = false;
    if (next < before.size() && before[next].first == key) {
      const std::shared_ptr<const NamedLookup> &old = before[next].second;
      // A table is shared when both sides are null or the contents are equal.
      shared = old ? table && old->sameContent(*table) : !table;
      if (shared) copy = old;
    }
    if (!shared && table) copy = copyOf(*table);
    // The list stays the reference's only if sizes match and every table is shared at the same
    // position; any added or dropped key yields a new list.
    unchanged = unchanged && shared && next == size_t(i);
    tables->emplace_back(std::move(key), std::move(copy));
  }
  if (unchanged) return reference;
  return tables;
}

LibrarySnapshot LibrarySnapshot::restore(OidLibrary &library, const LibrarySnapshot &current) const {
  // The library gives up its entry objects, and each is matched by address to the source recorded
  // in this snapshot.
  std::vector<std::unique_ptr<OidEntry>> held = library.takeEntries();
  QHash<const OidEntry *, size_t> heldAt;
  heldAt.reserve(qsizetype(held.size()));
  for (size_t i = 0; i < held.size(); ++i) heldAt.insert(held[i].get(), i);

  StateBuilder builder(*m_state, m_state->count);
  std::vector<std::unique_ptr<OidEntry>> entries;
  entries.reserve(m_state->count);
  for (size_t i = 0; i < m_state->count; ++i) {
    const Entry &saved = at(i);
    std::unique_ptr<OidEntry> entry;
    const auto found = heldAt.constFind(saved.source);
    // A matched object leaves a null place once moved out, so it is handed out only once.
    if (found != heldAt.cend() && held[*found]) {
      entry = std::move(held[*found]);
      // Refilling an existing object in place keeps pointers to it valid.
      if (!(*entry == *saved.copy)) entry->assign(*saved.copy);
    } else {
      // Held objects that no saved entry names are destroyed when held goes out of scope at the
      // end of this call.
      entry = std::make_unique<OidEntry>(*saved.copy);
    }
    // Sources are recorded as the objects now in the library, so the returned snapshot can be the
    // next reference or current.
    builder.append(saved.copy, entry.get());
    entries.push_back(std::move(entry));
  }
  library.setEntries(std::move(entries));
  // takeTables returns the reference's list whenever the tables are unchanged, so equal pointers
  // mean the store already matches.
  if (current.m_state->tables != m_state->tables) restoreTables(library);
  return LibrarySnapshot(builder.finish(m_state->tables));
}

void LibrarySnapshot::restoreTables(OidLibrary &library) const {
  LookupStore &store = library.lookups();
  // The store is filled with new tables, so shared snapshot tables are never handed to the
  // library.
  store.clear();
  for (const auto &[key, table] : *m_state->tables) {
    NamedLookup *copy = nullptr;
    if (table) {
      copy = new NamedLookup(table->columnCount());
      copy->assign(*table);
    }
    // Null tables are stored as null, as takeTables recorded them.
    store.setLookup(key, copy);
  }
}

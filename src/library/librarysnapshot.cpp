#include "librarysnapshot.h"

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

LibrarySnapshot::LibrarySnapshot() {
  auto state = std::make_shared<State>();
  state->tables = std::make_shared<const Tables>();
  m_state = std::move(state);
}

const OidEntry *LibrarySnapshot::entry(int index) const {
  if (index < 0 || index >= count()) return nullptr;
  return m_state->entries[size_t(index)].copy.get();
}

int LibrarySnapshot::indexOf(const OidEntry *entry) const {
  const State &state = *m_state;
  if (state.positions.isEmpty() && !state.entries.empty()) {
    state.positions.reserve(qsizetype(state.entries.size()));
    for (size_t i = 0; i < state.entries.size(); ++i) state.positions.insert(state.entries[i].source, int(i));
  }
  return state.positions.value(entry, -1);
}

LibrarySnapshot LibrarySnapshot::take(const OidLibrary &library, const LibrarySnapshot &reference) {
  const std::vector<Entry> &before = reference.m_state->entries;
  auto state = std::make_shared<State>();
  const int count = library.count();
  state->entries.reserve(size_t(count));
  bool unchanged = size_t(count) == before.size();
  for (int i = 0; i < count; ++i) {
    const OidEntry *entry = library.entry(i);
    // The entry object is usually the one copied last time; after a restore, or for entries
    // that moved, the copy at the same position is the next best guess.
    std::shared_ptr<const OidEntry> copy;
    const int at = reference.indexOf(entry);
    if (at >= 0 && *before[size_t(at)].copy == *entry) {
      copy = before[size_t(at)].copy;
    } else if (size_t(i) < before.size() && *before[size_t(i)].copy == *entry) {
      copy = before[size_t(i)].copy;
    } else {
      copy = std::make_shared<const OidEntry>(*entry);
    }
    unchanged = unchanged && copy == before[size_t(i)].copy && before[size_t(i)].source == entry;
    state->entries.push_back({std::move(copy), entry});
  }
  state->tables = takeTables(library, reference.m_state->tables);
  if (unchanged && state->tables == reference.m_state->tables) return reference;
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
      shared = old ? table && old->sameContent(*table) : !table;
      if (shared) copy = old;
    }
    if (!shared && table) copy = copyOf(*table);
    unchanged = unchanged && shared && next == size_t(i);
    tables->emplace_back(std::move(key), std::move(copy));
  }
  if (unchanged) return reference;
  return tables;
}

LibrarySnapshot LibrarySnapshot::restore(OidLibrary &library, const LibrarySnapshot &current) const {
  std::vector<std::unique_ptr<OidEntry>> held = library.takeEntries();
  QHash<const OidEntry *, size_t> heldAt;
  heldAt.reserve(qsizetype(held.size()));
  for (size_t i = 0; i < held.size(); ++i) heldAt.insert(held[i].get(), i);

  auto state = std::make_shared<State>();
  state->tables = m_state->tables;
  state->entries.reserve(m_state->entries.size());
  std::vector<std::unique_ptr<OidEntry>> entries;
  entries.reserve(m_state->entries.size());
  for (const Entry &saved : m_state->entries) {
    std::unique_ptr<OidEntry> entry;
    const auto at = heldAt.constFind(saved.source);
    if (at != heldAt.cend() && held[*at]) {
      entry = std::move(held[*at]);
      if (!(*entry == *saved.copy)) entry->assign(*saved.copy);
    } else {
      entry = std::make_unique<OidEntry>(*saved.copy);
    }
    state->entries.push_back({saved.copy, entry.get()});
    entries.push_back(std::move(entry));
  }
  library.setEntries(std::move(entries));
  if (current.m_state->tables != m_state->tables) restoreTables(library);
  return LibrarySnapshot(std::move(state));
}

void LibrarySnapshot::restoreTables(OidLibrary &library) const {
  LookupStore &store = library.lookups();
  store.clear();
  for (const auto &[key, table] : *m_state->tables) {
    NamedLookup *copy = nullptr;
    if (table) {
      copy = new NamedLookup(table->columnCount());
      copy->assign(*table);
    }
    store.setLookup(key, copy);
  }
}

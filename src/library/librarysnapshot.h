#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class NamedLookup;
class OidEntry;
class OidLibrary;

// A library's state, exactly: copies of its entries in order and of its lookup tables, from
// which the library can be put back as it was (an undo step keeps two). Snapshots never change
// after they are taken, and copy cheaply. A snapshot taken against another one shares the copies
// of the entries and tables that did not change, so a series of snapshots of a large library costs
// memory mainly for what changed between them.
class LibrarySnapshot {
public:
  // The state of an empty library.
  LibrarySnapshot();

  // What `library` holds now. Entries and tables equal to those of `reference` are shared with it;
  // when nothing differs, the result is `reference` itself.
  static LibrarySnapshot take(const OidLibrary &library, const LibrarySnapshot &reference = {});

  // Puts `library` back into this state: the entries in order (names unchecked, so entries of one
  // name all stay) and the lookup tables. `current` must describe the library as it is now (the
  // snapshot last taken or restored); tables are left alone when they are already this state's.
  // Entry objects the library still holds are kept, refilled where they changed, so pointers to
  // entries that exist in both states stay valid. Returns this state as the library now holds it,
  // to be passed as `current` next time.
  LibrarySnapshot restore(OidLibrary &library, const LibrarySnapshot &current) const;

  int count() const { return static_cast<int>(m_state->count); }
  // The copy of the entry at `index`, or nullptr.
  const OidEntry *entry(int index) const;
  // The position of the library's entry object `entry` when the snapshot was taken or restored,
  // or -1 (a linear search).
  int indexOf(const OidEntry *entry) const;
  // Whether both hold the same copies: the same state, known without comparing entries.
  bool sharesStateWith(const LibrarySnapshot &other) const { return m_state == other.m_state; }

private:
  struct Entry {
    std::shared_ptr<const OidEntry> copy;
    const OidEntry *source;  // the library's object it was copied from; compared, never used
  };
  // Entries are kept in chunks that later snapshots share while they hold the same: a step that
  // changes one entry of a large library costs a chunk, not a list of the whole library.
  static constexpr size_t kChunkSize = 1024;
  using Chunk = std::vector<Entry>;
  using Tables = std::vector<std::pair<QString, std::shared_ptr<const NamedLookup>>>;
  struct State {
    std::vector<std::shared_ptr<const Chunk>> chunks;
    size_t count = 0;
    std::shared_ptr<const Tables> tables;
  };
  // Collects entries into chunks, each shared with `reference`'s chunk at its place when equal.
  class StateBuilder;

  explicit LibrarySnapshot(std::shared_ptr<const State> state) : m_state(std::move(state)) {}
  const Entry &at(size_t index) const { return (*m_state->chunks[index / kChunkSize])[index % kChunkSize]; }
  static std::shared_ptr<const Tables> takeTables(const OidLibrary &library,
                                                  const std::shared_ptr<const Tables> &reference);
  void restoreTables(OidLibrary &library) const;

  std::shared_ptr<const State> m_state;
};

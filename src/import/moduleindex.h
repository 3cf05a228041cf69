#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

#include "filesource.h"

// The module names that the files of one folder declare, as a file that outlives the process, so
// that a new process reads only the files that changed since. Each entry is keyed by the file's
// name, size and modification time and is used only while all three match; a file changed in
// place without a change of size or modification time is not noticed.
//
// It may also keep the folder's listing, valid while the folder's own stamp is unchanged: files
// are added, removed and renamed only through the folder, which changes its modification time.
//
// Every process that imports reads the indexes of the folders it searches, so an index is flat:
// all its texts in one pool, entries and listed names in folder order (filenameorder) referring
// to stretches of it. Reading one costs a few allocations, whatever the number of files.
//
// The file is outside input: it is read with a bounded size, carries a version and a checksum,
// and is rejected whole when any of them, its folder, a reference into its pool or the order of
// its names does not match.
class ModuleIndex {
public:
  // A stretch of the text pool.
  struct TextRef {
    quint32 at = 0;
    quint32 size = 0;
    friend bool operator==(const TextRef &, const TextRef &) = default;
  };
  struct Entry {
    TextRef name;
    FileStamp stamp;
    TextRef module;  // in capitals, empty when the file declares none
  };

  // The name of the index a folder may carry itself (written by the build for stdmib/). Hidden,
  // so folder listings never show it.
  static constexpr char16_t kFolderIndexName[] = u".tolvane-modules";
  // Index files larger than this are refused unread.
  static constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;

  // The names of the folder's files (FileSource::listFiles) in folder order, as they were while
  // the folder had `folderStamp`.
  struct Listing {
    FileStamp folderStamp;
    QStringList names;
    friend bool operator==(const Listing &, const Listing &) = default;
  };

  ModuleIndex() = default;
  // An empty index of `folder`, an absolute path ending in "/".
  explicit ModuleIndex(QString folder) : m_folder(std::move(folder)) {}

  const QString &folder() const { return m_folder; }
  // The pool every TextRef of this index points into.
  const QString &text() const { return m_text; }
  QStringView textOf(TextRef ref) const { return QStringView(m_text).sliced(ref.at, ref.size); }
  // Appends `text` to `pool` and gives its stretch.
  static TextRef appendTo(QString &pool, QStringView text) {
    const TextRef ref{quint32(pool.size()), quint32(text.size())};
    pool.append(text);
    return ref;
  }

  // Entries in folder order of their names, one per name.
  const std::vector<Entry> &entries() const { return m_entries; }
  bool isEmpty() const { return m_entries.empty(); }
  // The module of the file `name`, when the index holds it with exactly `stamp`.
  std::optional<QStringView> find(QStringView name, const FileStamp &stamp) const;
  // Adds or replaces the entry of `name`. Cheapest in folder order.
  void insert(QStringView name, const FileStamp &stamp, QStringView module);
  bool sameEntries(const ModuleIndex &other) const;

  bool hasListing() const { return m_hasListing; }
  const FileStamp &listingStamp() const { return m_listingStamp; }
  // The listed names, in folder order.
  const std::vector<TextRef> &listed() const { return m_listed; }
  std::optional<Listing> listing() const;
  // Keeps `listing` (its names in folder order, each once), or none.
  void setListing(const std::optional<Listing> &listing);

  QByteArray toBytes() const;
  // The index in `bytes`, or nothing when they are not a whole, intact index of `folder`.
  static std::optional<ModuleIndex> fromBytes(QByteArrayView bytes, const QString &folder);

  // Reads the index of `folder` from the file `path`; nothing when it is missing, too large or
  // damaged.
  static std::optional<ModuleIndex> load(const QString &path, const QString &folder);
  // Writes the index to `path` (creating its folder) through a temporary file, so a reader never
  // sees half of it. Returns false when it cannot be written; nothing else depends on it.
  bool save(const QString &path) const;

  // The file that keeps the index of `folder` in the cache folder `cacheFolder`.
  static QString cachePath(const QString &cacheFolder, const QString &folder);
  // The cache folder of module indexes: the environment variable TOLVANE_CACHE_DIR when set, else
  // "module-index" in the user's cache folder of the program.
  static QString defaultCacheFolder();

  friend bool operator==(const ModuleIndex &a, const ModuleIndex &b);

private:
  TextRef add(QStringView text) { return appendTo(m_text, text); }
  // The first entry whose name is not before `name` in folder order.
  std::vector<Entry>::const_iterator lowerBound(QStringView name) const;

  QString m_folder;
  QString m_text;
  std::vector<Entry> m_entries;
  bool m_hasListing = false;
  FileStamp m_listingStamp;
  std::vector<TextRef> m_listed;
};

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

#include "filesource.h"

// The module names that the files of one folder declare, as a file that outlives the process, so
// that a new process reads only the files that changed since. Each entry is keyed by the file's
// name, size and modification time and is used only while all three match; a file changed in
// place without a change of size or modification time is not noticed.
//
// It may also keep the folder's listing, valid while the folder's own stamp is unchanged: files
// are added, removed and renamed only through the folder, which changes its modification time.
//
// The file is outside input: it is read with a bounded size, carries a version and a checksum,
// and is rejected whole when any of them or its folder does not match.
class ModuleIndex {
public:
  struct Entry {
    FileStamp stamp;
    QString module;  // in capitals, empty when the file declares none
    friend bool operator==(const Entry &, const Entry &) = default;
  };

  // The name of the index a folder may carry itself (written by the build for stdmib/). Hidden,
  // so folder listings never show it.
  static constexpr char16_t kFolderIndexName[] = u".tolvane-modules";
  // Index files larger than this are refused unread.
  static constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;

  // The names of the folder's files (FileSource::listFiles) in listing order, as they were while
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
  const QHash<QString, Entry> &entries() const { return m_entries; }
  bool isEmpty() const { return m_entries.isEmpty(); }

  // The module of the file `name`, when the index holds it with exactly `stamp`.
  const Entry *find(const QString &name, const FileStamp &stamp) const;
  void insert(const QString &name, const Entry &entry) { m_entries.insert(name, entry); }

  const std::optional<Listing> &listing() const { return m_listing; }
  void setListing(std::optional<Listing> listing) { m_listing = std::move(listing); }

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

  friend bool operator==(const ModuleIndex &, const ModuleIndex &) = default;

private:
  QString m_folder;
  QHash<QString, Entry> m_entries;
  std::optional<Listing> m_listing;
};

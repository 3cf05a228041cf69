/*
 * Keeps one folder's map from file names to declared modules as a vector of entries sorted in
 * folder order, each holding TextRef stretches into a single string pool, plus an optional listing
 * of names that points into the same pool. find and insert binary-search that order, and insert's
 * fast path appends when names arrive already sorted. toBytes rebuilds a compact copy before
 * writing a fixed header (magic, version, payload length, checksum) and the payload. fromBytes
 * checks the header, every pool reference and the strict name order, and rejects the whole file on
 * the first mismatch. load and save read and write the file through the cache-file helpers at a
 * path derived from the folder.
 */
#include "moduleindex.h"

#include <QCryptographicHash>
#include <QStandardPaths>
#include <QtEndian>

#include <algorithm>
#include <cstring>

#include "cachefile.h"
#include "filenameorder.h"

// File layout, integers little-endian:
//   magic "TLVMODIX", version (u32), payload length (u32), checksum of the payload (u64),
//   payload:
//     folder: length in UTF-16 units (u32) and its units;
//     pool: length in UTF-16 units (u32) and its units;
//     entry count (u32), per entry: name (at, size: u32 each), module (at, size), size (i64),
//       modification time (i64);
//     whether a listing follows (u32 0 or 1), and if so the folder's size (i64) and modification
//       time (i64), the name count (u32) and per name its stretch of the pool (at, size).
//   Entries and listed names are in folder order, each name once.

namespace {

// The header is 8 + 4 + 4 + 8 = 24 bytes. An entry is 32 bytes: four u32 for the name and module
// stretches, then the i64 size and modification time. A listed name is one stretch of 8 bytes.
constexpr char kMagic[] = "TLVMODIX";
constexpr qsizetype kMagicSize = 8;
constexpr quint32 kVersion = 3;
constexpr qsizetype kChecksumSize = 8;
constexpr qsizetype kHeaderSize = kMagicSize + 4 + 4 + kChecksumSize;
constexpr qsizetype kEntrySize = 4 * 4 + 8 + 8;
constexpr qsizetype kListedSize = 4 + 4;

// A stored name must be non-empty and hold no '/' or NUL, so it cannot point outside the folder or
// cut a path short.
bool isFileName(QStringView name) {
  const char16_t *c = name.utf16();
  for (const char16_t *end = c + name.size(); c != end; ++c)
    if (*c == u'/' || *c == u'\0') return false;
  return !name.isEmpty();
}

// The sum is taken in 64 bits, so at = 0xFFFFFFF0 with size = 0x20 exceeds the pool instead of
// wrapping to a small value.
bool inPool(ModuleIndex::TextRef ref, qsizetype poolSize) {
  return qint64(ref.at) + qint64(ref.size) <= qint64(poolSize);
}

void putRef(CacheWriter &out, ModuleIndex::TextRef ref) {
  out.u32(ref.at);
  out.u32(ref.size);
}

}  // namespace

// This binary search is only correct while m_entries stays sorted by filenameorder::compare, which
// insert and fromBytes both keep.
std::vector<ModuleIndex::Entry>::const_iterator ModuleIndex::lowerBound(QStringView name) const {
  return std::lower_bound(
      m_entries.cbegin(), m_entries.cend(), name,
      [this](const Entry &e, QStringView key) { return filenameorder::compare(textOf(e.name), key) < 0; });
}

// Only an entry with the same name and an equal stamp counts; a changed size or modification time
// gives nothing, and the caller rereads the file.
std::optional<QStringView> ModuleIndex::find(QStringView name, const FileStamp &stamp) const {
  const auto it = lowerBound(name);
  if (it == m_entries.cend() || textOf(it->name) != name || !(it->stamp == stamp)) return std::nullopt;
  return textOf(it->module);
}

// When the last name already sorts before `name`, the entry is appended without a search.
void ModuleIndex::insert(QStringView name, const FileStamp &stamp, QStringView module) {
  // Folder order is how indexes are built: appending is the common case.
  auto it = m_entries.end();
  if (!m_entries.empty() && filenameorder::compare(textOf(m_entries.back().name), name) >= 0)
    it = m_entries.begin() + (lowerBound(name) - m_entries.cbegin());
  // A replacement appends the new module text to the pool and leaves the old stretch unused;
  // toBytes drops such leftovers.
  if (it != m_entries.end() && textOf(it->name) == name) {
    it->stamp = stamp;
    it->module = add(module);
    return;
  }
  const qsizetype at = it - m_entries.begin();
  const TextRef nameRef = add(name);
  m_entries.insert(m_entries.begin() + at, Entry{nameRef, stamp, add(module)});
}

// Texts are compared rather than TextRefs, because two indexes with the same entries can lay out
// their pools differently.
bool ModuleIndex::sameEntries(const ModuleIndex &other) const {
  if (m_entries.size() != other.m_entries.size()) return false;
  for (size_t i = 0; i < m_entries.size(); ++i) {
    const Entry &a = m_entries[i], &b = other.m_entries[i];
    if (!(a.stamp == b.stamp) || textOf(a.name) != other.textOf(b.name) ||
        textOf(a.module) != other.textOf(b.module))
      return false;
  }
  return true;
}

std::optional<ModuleIndex::Listing> ModuleIndex::listing() const {
  if (!m_hasListing) return std::nullopt;
  Listing listing{m_listingStamp, {}};
  listing.names.reserve(qsizetype(m_listed.size()));
  for (const TextRef &ref : m_listed) listing.names.append(textOf(ref).toString());
  return listing;
}

// The names are sorted only when they are out of order, and then exact duplicates are dropped.
// Both lists are sorted, so `e` only moves forward, and the walk takes about one pass over each.
void ModuleIndex::setListing(const std::optional<Listing> &listing) {
  m_hasListing = listing.has_value();
  m_listingStamp = listing ? listing->folderStamp : FileStamp();
  m_listed.clear();
  if (!listing) return;
  QStringList names = listing->names;
  if (!std::is_sorted(names.cbegin(), names.cend(), filenameorder::less))
    std::sort(names.begin(), names.end(), filenameorder::less);
  names.erase(std::unique(names.begin(), names.end()), names.end());
  m_listed.reserve(size_t(names.size()));
  // Listed names are mostly entries' names too: they share the entries' stretches of the pool.
  size_t e = 0;
  for (const QString &name : std::as_const(names)) {
    while (e < m_entries.size() && filenameorder::compare(textOf(m_entries[e].name), name) < 0) ++e;
    // Reusing the entry's own stretch is what lets fromBytes recognise entry names by equal
    // TextRef.
    m_listed.push_back(e < m_entries.size() && textOf(m_entries[e].name) == name ? m_entries[e].name
                                                                                 : add(name));
  }
}

// Pool layout is ignored: the folder, the entries' texts and stamps, and the listing's stamp and
// texts decide.
bool operator==(const ModuleIndex &a, const ModuleIndex &b) {
  if (a.m_folder != b.m_folder || !a.sameEntries(b) || a.m_hasListing != b.m_hasListing ||
      !(a.m_listingStamp == b.m_listingStamp) || a.m_listed.size() != b.m_listed.size())
    return false;
  for (size_t i = 0; i < a.m_listed.size(); ++i)
    if (a.textOf(a.m_listed[i]) != b.textOf(b.m_listed[i])) return false;
  return true;
}

// Rebuilding through `compact` lays entries out in order and drops pool text left behind by
// replacements in insert.
QByteArray ModuleIndex::toBytes() const {
  // A pool of only what the entries and the listing use, each listed name that is an entry's
  // name stored once.
  ModuleIndex compact(m_folder);
  compact.m_entries.reserve(m_entries.size());
  for (const Entry &e : m_entries)
    compact.m_entries.push_back({compact.add(textOf(e.name)), e.stamp, compact.add(textOf(e.module))});
  compact.setListing(listing());

  CacheWriter payload;
  payload.u32(quint32(m_folder.size()));
  payload.utf16(m_folder);
  payload.u32(quint32(compact.m_text.size()));
  payload.utf16(compact.m_text);
  payload.u32(quint32(compact.m_entries.size()));
  for (const Entry &e : compact.m_entries) {
    putRef(payload, e.name);
    putRef(payload, e.module);
    payload.i64(e.stamp.size);
    payload.i64(e.stamp.mtime);
  }
  payload.u32(compact.m_hasListing ? 1 : 0);
  if (compact.m_hasListing) {
    payload.i64(compact.m_listingStamp.size);
    payload.i64(compact.m_listingStamp.mtime);
    payload.u32(quint32(compact.m_listed.size()));
    for (const TextRef &ref : compact.m_listed) putRef(payload, ref);
  }
  CacheWriter out;
  out.bytes().append(kMagic, kMagicSize);
  out.u32(kVersion);
  out.u32(quint32(payload.bytes().size()));
  // The unsigned checksum is written through its i64 bit pattern; fromBytes reads it back as
  // quint64 at offset 16.
  out.i64(qint64(cacheChecksum(payload.bytes())));
  return out.bytes() + payload.bytes();
}

std::optional<ModuleIndex> ModuleIndex::fromBytes(QByteArrayView bytes, const QString &folder) {
  // The checks run in this order: size bound, magic, version at offset 8, payload length at offset
  // 12, then the checksum at offset 16 over the payload alone.
  if (bytes.size() < kHeaderSize || bytes.size() > kMaxFileBytes ||
      std::memcmp(bytes.data(), kMagic, kMagicSize) != 0)
    return std::nullopt;
  if (qFromLittleEndian<quint32>(bytes.data() + kMagicSize) != kVersion) return std::nullopt;
  const QByteArrayView payload = bytes.sliced(kHeaderSize);
  if (qFromLittleEndian<quint32>(bytes.data() + kMagicSize + 4) != quint64(payload.size()))
    return std::nullopt;
  if (qFromLittleEndian<quint64>(bytes.data() + kMagicSize + 8) != cacheChecksum(payload))
    return std::nullopt;

  CacheReader in(payload);
  ModuleIndex index(in.utf16(in.count(2)));
  // Different folders can share a cache path only through a hash collision or a copied file; the
  // stored folder must equal the requested one.
  if (!in.ok() || index.m_folder != folder) return std::nullopt;
  index.m_text = in.utf16(in.count(2));
  const qsizetype pool = index.m_text.size();
  const qsizetype entries = in.count(kEntrySize);
  const char *block = in.take(entries * kEntrySize);
  if (!in.ok()) return std::nullopt;
  index.m_entries.reserve(size_t(entries));
  for (qsizetype i = 0; i < entries; ++i, block += kEntrySize) {
    Entry e;
    e.name = {qFromLittleEndian<quint32>(block), qFromLittleEndian<quint32>(block + 4)};
    e.module = {qFromLittleEndian<quint32>(block + 8), qFromLittleEndian<quint32>(block + 12)};
    // The layout stores no existence flag, so every loaded stamp is marked as existing.
    e.stamp.exists = true;
    e.stamp.size = qFromLittleEndian<qint64>(block + 16);
    e.stamp.mtime = qFromLittleEndian<qint64>(block + 24);
    // Each stretch is checked against the pool before textOf slices it.
    if (!inPool(e.name, pool) || !inPool(e.module, pool) || e.stamp.size < 0 ||
        !isFileName(index.textOf(e.name)))
      return std::nullopt;
    // Strictly in folder order: sorted, and each name once.
    if (!index.m_entries.empty() &&
        filenameorder::compare(index.textOf(index.m_entries.back().name), index.textOf(e.name)) >= 0)
      return std::nullopt;
    index.m_entries.push_back(e);
  }
  const quint32 hasListing = in.u32();
  // Any value other than 0 or 1 counts as damage.
  if (!in.ok() || hasListing > 1) return std::nullopt;
  if (hasListing) {
    index.m_hasListing = true;
    index.m_listingStamp.exists = true;
    index.m_listingStamp.size = in.i64();
    index.m_listingStamp.mtime = in.i64();
    const qsizetype names = in.count(kListedSize);
    const char *refs = in.take(names * kListedSize);
    if (!in.ok()) return std::nullopt;
    index.m_listed.reserve(size_t(names));
    // Listed names are mostly the entries' names, stretch for stretch, and were checked with
    // them: two such names in a row are in order when their entries are.
    size_t entry = 0;
    qsizetype previousEntry = -1;
    for (qsizetype i = 0; i < names; ++i, refs += kListedSize) {
      const TextRef ref{qFromLittleEndian<quint32>(refs), qFromLittleEndian<quint32>(refs + 4)};
      if (!inPool(ref, pool)) return std::nullopt;
      while (entry < index.m_entries.size() && index.m_entries[entry].name.at < ref.at) ++entry;
      const bool isEntryName = entry < index.m_entries.size() && index.m_entries[entry].name == ref;
      const QStringView name = index.textOf(ref);
      // Names not shared with an entry must pass the file-name check themselves. Every listed name
      // starting with '.' is refused.
      if ((!isEntryName && !isFileName(name)) || name.startsWith(u'.')) return std::nullopt;
      // Two consecutive shared names whose entries are 3 and then 5 are known to be in order
      // without a string compare. Any other pair is compared directly.
      const bool ordered = isEntryName && previousEntry >= 0 && qsizetype(entry) > previousEntry;
      if (!ordered && !index.m_listed.empty() &&
          filenameorder::compare(index.textOf(index.m_listed.back()), name) >= 0)
        return std::nullopt;
      previousEntry = isEntryName ? qsizetype(entry) : -1;
      index.m_listed.push_back(ref);
    }
  }
  // Trailing bytes after the listing make the file invalid.
  if (!in.atEnd()) return std::nullopt;
  return index;
}

// The read is bounded by kMaxFileBytes, and an unreadable file gives nothing, as a damaged one
// does.
std::optional<ModuleIndex> ModuleIndex::load(const QString &path, const QString &folder) {
  const std::optional<QByteArray> bytes = readCacheFile(path, kMaxFileBytes);
  return bytes ? fromBytes(*bytes, folder) : std::nullopt;
}

bool ModuleIndex::save(const QString &path) const {
  return writeCacheFile(path, toBytes());
}

// The file name is the 40-character hex SHA-1 of the folder's UTF-8 path plus ".idx". The stored
// folder guards against collisions.
QString ModuleIndex::cachePath(const QString &cacheFolder, const QString &folder) {
  const QByteArray key = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex();
  return cacheFolder + u'/' + QString::fromLatin1(key) + QStringLiteral(".idx");
}

// An empty environment variable counts as unset. An empty result means there is no cache location
// at all.
QString ModuleIndex::defaultCacheFolder() {
  const QString fromEnvironment = qEnvironmentVariable("TOLVANE_CACHE_DIR");
  if (!fromEnvironment.isEmpty()) return fromEnvironment;
  const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  return cache.isEmpty() ? QString() : cache + QStringLiteral("/module-index");
}

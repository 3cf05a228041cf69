#include "moduleindex.h"

#include <QCryptographicHash>
#include <QStandardPaths>
#include <QtEndian>

#include <algorithm>
#include <cstring>

#include "cachefile.h"

// File layout, integers little-endian:
//   magic "TLVMODIX", version (u32), payload length (u32), checksum of the payload (u64),
//   payload: folder (text), entry count (u32), per entry: size (i64), modification time (i64),
//   file name (text), module (text); then whether a listing follows (u32 0 or 1) and if so the
//   folder's size (i64) and modification time (i64), the name count (u32) and the names (text).
//   A text is its length in UTF-16 units (u32) and its UTF-16 units.

namespace {

constexpr char kMagic[] = "TLVMODIX";
constexpr qsizetype kMagicSize = 8;
constexpr quint32 kVersion = 2;
constexpr qsizetype kChecksumSize = 8;
constexpr qsizetype kHeaderSize = kMagicSize + 4 + 4 + kChecksumSize;
constexpr qsizetype kMinEntrySize = 8 + 8 + 4 + 4;

void putText(CacheWriter &out, const QString &text) {
  out.u32(quint32(text.size()));
  out.utf16(text);
}

QString readText(CacheReader &in) {
  return in.utf16(in.count(2));
}

bool isFileName(const QString &name) {
  return !name.isEmpty() && std::none_of(name.cbegin(), name.cend(), [](QChar c) { return c == u'/' || c == u'\0'; });
}

}  // namespace

const ModuleIndex::Entry *ModuleIndex::find(const QString &name, const FileStamp &stamp) const {
  const auto it = m_entries.constFind(name);
  return it != m_entries.cend() && it->stamp == stamp ? &*it : nullptr;
}

QByteArray ModuleIndex::toBytes() const {
  CacheWriter payload;
  putText(payload, m_folder);
  payload.u32(quint32(m_entries.size()));
  for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
    payload.i64(it->stamp.size);
    payload.i64(it->stamp.mtime);
    putText(payload, it.key());
    putText(payload, it->module);
  }
  payload.u32(m_listing ? 1 : 0);
  if (m_listing) {
    payload.i64(m_listing->folderStamp.size);
    payload.i64(m_listing->folderStamp.mtime);
    payload.u32(quint32(m_listing->names.size()));
    for (const QString &name : m_listing->names)
      putText(payload, name);
  }
  CacheWriter out;
  out.bytes().append(kMagic, kMagicSize);
  out.u32(kVersion);
  out.u32(quint32(payload.bytes().size()));
  out.i64(qint64(cacheChecksum(payload.bytes())));
  return out.bytes() + payload.bytes();
}

std::optional<ModuleIndex> ModuleIndex::fromBytes(QByteArrayView bytes, const QString &folder) {
  if (bytes.size() < kHeaderSize || bytes.size() > kMaxFileBytes || std::memcmp(bytes.data(), kMagic, kMagicSize) != 0)
    return std::nullopt;
  if (qFromLittleEndian<quint32>(bytes.data() + kMagicSize) != kVersion)
    return std::nullopt;
  const QByteArrayView payload = bytes.sliced(kHeaderSize);
  if (qFromLittleEndian<quint32>(bytes.data() + kMagicSize + 4) != quint64(payload.size()))
    return std::nullopt;
  if (qFromLittleEndian<quint64>(bytes.data() + kMagicSize + 8) != cacheChecksum(payload))
    return std::nullopt;

  CacheReader reader(payload);
  ModuleIndex index(readText(reader));
  if (!reader.ok() || index.m_folder != folder)
    return std::nullopt;
  const qsizetype count = reader.count(kMinEntrySize);
  if (!reader.ok())
    return std::nullopt;
  index.m_entries.reserve(qsizetype(count));
  for (qsizetype i = 0; i < count; ++i) {
    Entry entry;
    entry.stamp.exists = true;
    entry.stamp.size = reader.i64();
    entry.stamp.mtime = reader.i64();
    const QString name = readText(reader);
    entry.module = readText(reader);
    if (!reader.ok() || !isFileName(name) || entry.stamp.size < 0 || index.m_entries.contains(name))
      return std::nullopt;
    index.m_entries.insert(name, entry);
  }
  const quint32 hasListing = reader.u32();
  if (!reader.ok() || hasListing > 1)
    return std::nullopt;
  if (hasListing) {
    Listing listing;
    listing.folderStamp.exists = true;
    listing.folderStamp.size = reader.i64();
    listing.folderStamp.mtime = reader.i64();
    const qsizetype names = reader.count(4);
    if (!reader.ok())
      return std::nullopt;
    listing.names.reserve(names);
    for (qsizetype i = 0; i < names; ++i) {
      QString name = readText(reader);
      if (!reader.ok() || !isFileName(name) || name.startsWith(u'.'))
        return std::nullopt;
      listing.names.append(std::move(name));
    }
    index.m_listing = std::move(listing);
  }
  if (!reader.atEnd())
    return std::nullopt;
  return index;
}

std::optional<ModuleIndex> ModuleIndex::load(const QString &path, const QString &folder) {
  const std::optional<QByteArray> bytes = readCacheFile(path, kMaxFileBytes);
  return bytes ? fromBytes(*bytes, folder) : std::nullopt;
}

bool ModuleIndex::save(const QString &path) const {
  return writeCacheFile(path, toBytes());
}

QString ModuleIndex::cachePath(const QString &cacheFolder, const QString &folder) {
  const QByteArray key = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex();
  return cacheFolder + u'/' + QString::fromLatin1(key) + QStringLiteral(".idx");
}

QString ModuleIndex::defaultCacheFolder() {
  const QString fromEnvironment = qEnvironmentVariable("TOLVANE_CACHE_DIR");
  if (!fromEnvironment.isEmpty())
    return fromEnvironment;
  const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  return cache.isEmpty() ? QString() : cache + QStringLiteral("/module-index");
}

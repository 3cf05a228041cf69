#include "moduleindex.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtEndian>

#include <algorithm>
#include <cstring>

#include "cachechecksum.h"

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

void putU32(QByteArray &out, quint32 value) {
  char bytes[4];
  qToLittleEndian(value, bytes);
  out.append(bytes, 4);
}

void putI64(QByteArray &out, qint64 value) {
  char bytes[8];
  qToLittleEndian(value, bytes);
  out.append(bytes, 8);
}

void putText(QByteArray &out, const QString &text) {
  putU32(out, quint32(text.size()));
  const qsizetype at = out.size();
  out.resize(at + 2 * text.size());
  qToLittleEndian<char16_t>(text.utf16(), text.size(), out.data() + at);
}

// Reads the payload front to back; every read checks the bytes left, and the first failure
// sticks.
class PayloadReader {
public:
  explicit PayloadReader(QByteArrayView bytes) : m_bytes(bytes) {}

  bool ok() const { return m_ok; }
  bool atEnd() const { return m_pos == m_bytes.size(); }
  qsizetype left() const { return m_bytes.size() - m_pos; }

  quint32 u32() {
    if (!take(4))
      return 0;
    return qFromLittleEndian<quint32>(m_bytes.data() + m_pos - 4);
  }
  qint64 i64() {
    if (!take(8))
      return 0;
    return qFromLittleEndian<qint64>(m_bytes.data() + m_pos - 8);
  }
  QString text() {
    const quint32 length = u32();
    if (!m_ok || qint64(length) > left() / 2) {
      m_ok = false;
      return QString();
    }
    QString out(qsizetype(length), Qt::Uninitialized);
    qFromLittleEndian<char16_t>(m_bytes.data() + m_pos, qsizetype(length), out.data());
    m_pos += 2 * qsizetype(length);
    return out;
  }

private:
  bool take(qsizetype count) {
    if (!m_ok || left() < count) {
      m_ok = false;
      return false;
    }
    m_pos += count;
    return true;
  }

  QByteArrayView m_bytes;
  qsizetype m_pos = 0;
  bool m_ok = true;
};

bool isFileName(const QString &name) {
  return !name.isEmpty() && std::none_of(name.cbegin(), name.cend(), [](QChar c) { return c == u'/' || c == u'\0'; });
}

}  // namespace

const ModuleIndex::Entry *ModuleIndex::find(const QString &name, const FileStamp &stamp) const {
  const auto it = m_entries.constFind(name);
  return it != m_entries.cend() && it->stamp == stamp ? &*it : nullptr;
}

QByteArray ModuleIndex::toBytes() const {
  QByteArray payload;
  putText(payload, m_folder);
  putU32(payload, quint32(m_entries.size()));
  for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
    putI64(payload, it->stamp.size);
    putI64(payload, it->stamp.mtime);
    putText(payload, it.key());
    putText(payload, it->module);
  }
  putU32(payload, m_listing ? 1 : 0);
  if (m_listing) {
    putI64(payload, m_listing->folderStamp.size);
    putI64(payload, m_listing->folderStamp.mtime);
    putU32(payload, quint32(m_listing->names.size()));
    for (const QString &name : m_listing->names)
      putText(payload, name);
  }
  QByteArray out(kMagic, kMagicSize);
  putU32(out, kVersion);
  putU32(out, quint32(payload.size()));
  char checksum[8];
  qToLittleEndian(cacheChecksum(payload), checksum);
  out.append(checksum, 8);
  out.append(payload);
  return out;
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

  PayloadReader reader(payload);
  ModuleIndex index(reader.text());
  if (!reader.ok() || index.m_folder != folder)
    return std::nullopt;
  const quint32 count = reader.u32();
  if (!reader.ok() || qint64(count) > reader.left() / kMinEntrySize)
    return std::nullopt;
  index.m_entries.reserve(qsizetype(count));
  for (quint32 i = 0; i < count; ++i) {
    Entry entry;
    entry.stamp.exists = true;
    entry.stamp.size = reader.i64();
    entry.stamp.mtime = reader.i64();
    const QString name = reader.text();
    entry.module = reader.text();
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
    const quint32 names = reader.u32();
    if (!reader.ok() || qint64(names) > reader.left() / 4)
      return std::nullopt;
    listing.names.reserve(qsizetype(names));
    for (quint32 i = 0; i < names; ++i) {
      QString name = reader.text();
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
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
    return std::nullopt;
  // Sized by the file, not by the limit: reading up to the limit would reserve all of it.
  const qint64 size = file.size();
  if (size <= 0 || size > kMaxFileBytes)
    return std::nullopt;
  QByteArray bytes(qsizetype(size), Qt::Uninitialized);
  if (file.read(bytes.data(), size) != size)
    return std::nullopt;
  return fromBytes(bytes, folder);
}

bool ModuleIndex::save(const QString &path) const {
  const qsizetype slash = path.lastIndexOf(u'/');
  if (slash > 0 && !QDir().mkpath(path.left(slash)))
    return false;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return false;
  file.write(toBytes());
  return file.commit();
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

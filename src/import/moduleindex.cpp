#include "moduleindex.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUtf8StringView>
#include <QtEndian>

#include <cstring>

// File layout, integers little-endian:
//   magic "TLVMODIX", version (u32), payload length (u32), SHA-1 of the payload (20 bytes),
//   payload: folder (text), entry count (u32), per entry: size (i64), modification time (i64),
//   file name (text), module (text); a text is its UTF-8 length (u32) and its UTF-8 bytes.

namespace {

constexpr char kMagic[] = "TLVMODIX";
constexpr qsizetype kMagicSize = 8;
constexpr quint32 kVersion = 1;
constexpr qsizetype kHashSize = 20;
constexpr qsizetype kHeaderSize = kMagicSize + 4 + 4 + kHashSize;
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
  const QByteArray utf8 = text.toUtf8();
  putU32(out, quint32(utf8.size()));
  out.append(utf8);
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
    if (!m_ok || qint64(length) > left()) {
      m_ok = false;
      return QString();
    }
    const QByteArrayView utf8 = m_bytes.sliced(m_pos, length);
    m_pos += length;
    if (!QUtf8StringView(utf8.data(), utf8.size()).isValidUtf8()) {
      m_ok = false;
      return QString();
    }
    return QString::fromUtf8(utf8);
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
  return !name.isEmpty() && !name.contains(u'/') && !name.contains(QChar(u'\0'));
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
  QByteArray out(kMagic, kMagicSize);
  putU32(out, kVersion);
  putU32(out, quint32(payload.size()));
  out.append(QCryptographicHash::hash(payload, QCryptographicHash::Sha1));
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
  if (QCryptographicHash::hash(payload, QCryptographicHash::Sha1) != bytes.sliced(kMagicSize + 8, kHashSize))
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
  if (!reader.atEnd())
    return std::nullopt;
  return index;
}

std::optional<ModuleIndex> ModuleIndex::load(const QString &path, const QString &folder) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return std::nullopt;
  const QByteArray bytes = file.read(kMaxFileBytes + 1);
  if (file.error() != QFileDevice::NoError)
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

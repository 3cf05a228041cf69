#include "cachefile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QtEndian>

#include <bit>
#include <cerrno>
#include <filesystem>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

quint64 cacheChecksum(QByteArrayView bytes) {
  constexpr quint64 k1 = 0x9E3779B185EBCA87ull;
  constexpr quint64 k2 = 0xC2B2AE3D27D4EB4Full;
  constexpr quint64 k3 = 0x165667B19E3779F9ull;
  const auto round = [](quint64 acc, quint64 word) { return std::rotl(acc + word * k2, 31) * k1; };
  const auto word = [](const char *p) { return qFromLittleEndian<quint64>(p); };
  const char *p = bytes.data();
  const qsizetype n = bytes.size();
  qsizetype i = 0;
  quint64 lanes[4] = {k1 + k2, k2, 0, 0 - k1};
  for (; i + 32 <= n; i += 32)
    for (int l = 0; l < 4; ++l) lanes[l] = round(lanes[l], word(p + i + 8 * l));
  quint64 h =
      std::rotl(lanes[0], 1) + std::rotl(lanes[1], 7) + std::rotl(lanes[2], 12) + std::rotl(lanes[3], 18);
  for (const quint64 lane : lanes) h = (h ^ round(0, lane)) * k1 + k3;
  h += quint64(n);
  for (; i + 8 <= n; i += 8) h = std::rotl(h ^ round(0, word(p + i)), 27) * k1 + k3;
  for (; i < n; ++i) h = std::rotl(h ^ (quint64(quint8(p[i])) * k3), 11) * k1;
  h ^= h >> 33;
  h *= k2;
  h ^= h >> 29;
  h *= k3;
  return h ^ (h >> 32);
}

bool settledForCache(const FileStamp &stamp) {
  return stamp.mtime < (QDateTime::currentMSecsSinceEpoch() - 2000) * 1000000;
}

std::optional<QByteArray> readCacheFile(const QString &path, qint64 maxBytes) {
#ifndef _WIN32
  // Opened without waiting and taken only when it is a regular file: a FIFO or a device of the
  // name would block the open or the read until something wrote to it.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  // Sized by the file, not by the limit: reading up to the limit would reserve all of it.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 || st.st_size > maxBytes) {
    ::close(fd);
    return std::nullopt;
  }
  const qint64 size = qint64(st.st_size);
  QByteArray bytes(qsizetype(size), Qt::Uninitialized);
  qint64 done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, bytes.data() + done, size_t(size - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  ::close(fd);
  if (done != size) return std::nullopt;
  return bytes;
#else
  std::error_code error;
  if (!std::filesystem::is_regular_file(std::filesystem::path(path.toStdWString()), error))
    return std::nullopt;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return std::nullopt;
  // Sized by the file, not by the limit: reading up to the limit would reserve all of it.
  const qint64 size = file.size();
  if (size <= 0 || size > maxBytes) return std::nullopt;
  QByteArray bytes(qsizetype(size), Qt::Uninitialized);
  if (file.read(bytes.data(), size) != size) return std::nullopt;
  return bytes;
#endif
}

bool writeCacheFile(const QString &path, const QByteArray &bytes) {
  const qsizetype slash = path.lastIndexOf(u'/');
  if (slash > 0 && !QDir().mkpath(path.left(slash))) return false;
  // A temporary file beside the target, renamed over it: readers see the old file or the new
  // one. Not synced to disk first, as a saved document is: a cache file that a crash leaves
  // damaged fails its checksum and is written again, and a sync cost milliseconds per file,
  // more than the parse it keeps.
  QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
  if (!file.open() || file.write(bytes) != bytes.size() || !file.flush()) return false;
  file.close();
  std::error_code error;
#ifdef _WIN32
  std::filesystem::rename(file.fileName().toStdWString(), path.toStdWString(), error);
#else
  std::filesystem::rename(QFile::encodeName(file.fileName()).toStdString(),
                          QFile::encodeName(path).toStdString(), error);
#endif
  if (error) return false;
  file.setAutoRemove(false);  // renamed: nothing is left to remove
  return true;
}

void CacheWriter::u32(quint32 value) {
  char bytes[4];
  qToLittleEndian(value, bytes);
  m_out.append(bytes, 4);
}

void CacheWriter::i64(qint64 value) {
  char bytes[8];
  qToLittleEndian(value, bytes);
  m_out.append(bytes, 8);
}

void CacheWriter::utf16(QStringView text) {
  if (text.isEmpty()) return;  // a null text has no units to copy from
  const qsizetype at = m_out.size();
  m_out.resize(at + 2 * text.size());
  qToLittleEndian<char16_t>(text.utf16(), text.size(), m_out.data() + at);
}

void CacheWriter::latin1(QStringView text) {
  const qsizetype at = m_out.size();
  m_out.resize(at + text.size());
  char *out = m_out.data() + at;
  for (qsizetype i = 0; i < text.size(); ++i) out[i] = char(text[i].unicode());
}

const char *CacheReader::take(qsizetype n) {
  if (!m_ok || n < 0 || left() < n) {
    m_ok = false;
    return nullptr;
  }
  const char *at = m_bytes.data() + m_pos;
  m_pos += n;
  return at;
}

quint8 CacheReader::u8() {
  const char *at = take(1);
  return at ? quint8(*at) : 0;
}

quint32 CacheReader::u32() {
  const char *at = take(4);
  return at ? qFromLittleEndian<quint32>(at) : 0;
}

qint64 CacheReader::i64() {
  const char *at = take(8);
  return at ? qFromLittleEndian<qint64>(at) : 0;
}

qsizetype CacheReader::count(qsizetype itemSize) {
  const quint32 n = u32();
  if (qint64(n) > left() / itemSize) m_ok = false;
  return m_ok ? qsizetype(n) : 0;
}

QString CacheReader::utf16(qsizetype length) {
  if (length > left() / 2) return fail();
  const char *at = take(2 * length);
  if (!at) return QString();
  QString text(length, Qt::Uninitialized);
  qFromLittleEndian<char16_t>(at, length, text.data());
  return text;
}

QString CacheReader::latin1(qsizetype length) {
  const char *at = take(length);
  return at ? QString::fromLatin1(at, length) : QString();
}

QString CacheReader::fail() {
  m_ok = false;
  return QString();
}

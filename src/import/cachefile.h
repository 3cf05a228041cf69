#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

#include "filesource.h"

// What the files the import keeps between processes (the module index, the stored parses) have
// in common: little-endian fields, read back with every read bounded; a checksum; whole-file
// reads and atomic writes; and the rule for what may be kept at all. The files are outside
// input: nothing in them is trusted beyond what their readers check.

// A 64-bit checksum over whole words, four lanes at a time (the rounds of xxHash64): it notices
// damage, and costs little beside reading the file. Not a defence against a file forged on
// purpose.
quint64 cacheChecksum(QByteArrayView bytes);

// Whether what was read of a file with `stamp` may be kept for later processes: a file changed
// within the last seconds may change again without a new modification time (timestamps are
// coarser than writes).
bool settledForCache(const FileStamp &stamp);

// The whole file at `path`, or nothing when it is missing, empty, unreadable, not a regular file
// (a FIFO is never waited for) or larger than `maxBytes` (refused unread).
std::optional<QByteArray> readCacheFile(const QString &path, qint64 maxBytes);
// Writes `bytes` to `path`, creating its folder, through a temporary file and a rename, so a
// reader sees the old file or the new one. False when it cannot be written.
bool writeCacheFile(const QString &path, const QByteArray &bytes);

class CacheWriter {
public:
  QByteArray &bytes() { return m_out; }

  void u8(quint8 value) { m_out.append(char(value)); }
  void u32(quint32 value);
  void i32(qint32 value) { u32(quint32(value)); }
  void i64(qint64 value);
  // The text's UTF-16 code units, nothing else.
  void utf16(QStringView text);
  // The text as Latin-1 bytes, nothing else; every code unit must be below 0x100.
  void latin1(QStringView text);

private:
  QByteArray m_out;
};

// Reads fields front to back; every read checks the bytes left, and the first failure sticks
// (reads after it return empty values).
class CacheReader {
public:
  explicit CacheReader(QByteArrayView bytes) : m_bytes(bytes) {}

  bool ok() const { return m_ok; }
  bool atEnd() const { return m_pos == m_bytes.size(); }
  qsizetype left() const { return m_bytes.size() - m_pos; }
  qsizetype position() const { return m_pos; }
  void skip(qsizetype n) { take(n); }

  quint8 u8();
  quint32 u32();
  qint32 i32() { return qint32(u32()); }
  qint64 i64();
  // A count of items of at least `itemSize` bytes each, refused when they cannot all follow.
  qsizetype count(qsizetype itemSize);
  // `length` UTF-16 code units, or Latin-1 bytes, as a text.
  QString utf16(qsizetype length);
  QString latin1(qsizetype length);
  // Makes the read fail; returns an empty text for callers that return one.
  QString fail();
  // The next `n` bytes, for a block of fixed-size fields read in one go; null (and the read
  // failed) when fewer are left.
  const char *take(qsizetype n);

private:
  QByteArrayView m_bytes;
  qsizetype m_pos = 0;
  bool m_ok = true;
};

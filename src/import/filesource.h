#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

#include "readresult.h"

// File access of the import, behind an interface so that tests can run the module search and
// the header scan over an in-memory folder tree.

// Size and modification time of a file or folder; `exists` is false when there is none.
struct FileStamp {
  bool exists = false;
  qint64 size = 0;
  qint64 mtime = 0;  // nanoseconds since the epoch, or any other monotonic unit of the source
  friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

// The first bytes of a file, or all of them.
struct FileBytes {
  QByteArray bytes;
  bool whole = false;  // the bytes are the whole file
};

class FileSource {
public:
  virtual ~FileSource() = default;

  // keyAt (without folder) of the regular files of `folder`, symbolic links followed, hidden
  // files (a leading ".") left out, in any order. A missing folder lists nothing. Names that no
  // text can stand for (not valid in the file system's encoding) are left out as well: no path
  // made of a text could open them.
  virtual QStringList listFiles(const QString &folder) = 0;
  // The names the last listFiles of `folder` left out because no text stands for them, each
  // shown with its undecodable bytes as "\xNN", for messages.
  virtual QStringList undecodableNames(const QString &folder) const {
    Q_UNUSED(folder);
    return {};
  }
  // Whether the last listFiles of `folder` followed a symbolic link: such a listing can change
  // without a change of the folder's own stamp (the link's target may go).
  virtual bool listingFollowedLinks(const QString &folder) const {
    Q_UNUSED(folder);
    return false;
  }
  // Stamp of a file or folder; `exists` false when there is nothing at `path`.
  virtual FileStamp stamp(const QString &path) = 0;
  // Stamps of the files `names` of `folder`, in the same order. The names may point into the
  // caller's storage: they are read during the call only.
  virtual QList<FileStamp> stamps(const QString &folder, const QStringList &names) {
    QList<FileStamp> out;
    out.reserve(names.size());
    for (const QString &name : names) out.append(stamp(folder + name));
    return out;
  }
  // Reads and decodes a MIB text file exactly as the reader loads it (mibtext::decode), or
  // gives a message naming the file when it cannot be read.
  virtual ReadResult<QString> readText(const QString &path) = 0;
  // Reads the first `limit` bytes of a file, or all of them when `limit` is negative, or gives
  // the message readText would give when the file cannot be read.
  virtual ReadResult<FileBytes> readBytes(const QString &path, qint64 limit) = 0;
  // Why the file at `path` cannot be read (the message readText would give), or an empty text
  // when its first byte can be read.
  virtual QString readProblem(const QString &path) {
    const ReadResult<FileBytes> read = readBytes(path, 1);
    return read ? QString() : read.error();
  }
};

// The real file system.
class DiskFileSource final : public FileSource {
public:
  QStringList listFiles(const QString &folder) override;
  bool listingFollowedLinks(const QString &folder) const override { return m_linkedFolders.contains(folder); }
  QStringList undecodableNames(const QString &folder) const override { return m_undecodable.value(folder); }
  FileStamp stamp(const QString &path) override;
  QList<FileStamp> stamps(const QString &folder, const QStringList &names) override;
  ReadResult<QString> readText(const QString &path) override;
  ReadResult<FileBytes> readBytes(const QString &path, qint64 limit) override;

private:
  QSet<QString> m_linkedFolders;
  QHash<QString, QStringList> m_undecodable;
};

// Files held in memory, keyed by full path with "/" as separator. Setting a file bumps its
// modification time, so caches notice the change.
class MemoryFileSource final : public FileSource {
public:
  void setFile(const QString &path, const QString &text);
  void removeFile(const QString &path);
  // Sets a file to raw bytes, as a file on disk holds them.
  void setBytes(const QString &path, const QByteArray &bytes);
  // How many times a file was read (readText or readBytes); lets tests see what a cache saved.
  int readCount() const { return m_reads; }

  QStringList listFiles(const QString &folder) override;
  FileStamp stamp(const QString &path) override;
  ReadResult<QString> readText(const QString &path) override;
  ReadResult<FileBytes> readBytes(const QString &path, qint64 limit) override;
  QString readProblem(const QString &path) override;  // not counted as a read

private:
  struct File {
    QByteArray bytes;
    qint64 mtime = 0;
  };
  QHash<QString, File> m_files;
  QHash<QString, qint64> m_folderTimes;
  qint64 m_clock = 0;
  int m_reads = 0;
};

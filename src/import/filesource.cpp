/*
 * Gives the import one way to list folders, stamp files and read them, whether from disk or from
 * memory. DiskFileSource uses POSIX directory and stat calls off Windows and std::filesystem on
 * Windows. While it lists a folder it records whether the folder held symbolic links and, off
 * Windows, which names were not valid UTF-8; each new listing of that folder replaces what was
 * recorded. MemoryFileSource keeps whole files in a map keyed by path and counts reads. Its
 * counter clock gives each write a later mtime and also stamps the file's folder, so adding or
 * removing a file makes the folder look newer.
 */
#include "filesource.h"

#include <QFile>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "folderpath.h"
#include "mibtext.h"

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
fs::path toPath(const QString &path) {
  return fs::path(path.toStdWString());
}

QString fromPath(const fs::path &path) {
  return QString::fromStdWString(path.wstring());
}
#endif

// The folder part of a path, with its trailing slash: "a/b.mib" gives "a/". A path without a slash
// gives an empty text.
QString folderOf(const QString &path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  return slash < 0 ? QString() : path.left(slash + 1);
}

#ifndef _WIN32
// A file name's bytes as a text when it is valid UTF-8 (what QFile::encodeName gives back for
// the text), else nothing.
std::optional<QString> decodedName(const char *bytes) {
  // Pure ASCII names skip decoding. Any other name must encode back to exactly the same bytes, so
  // a name with invalid UTF-8, which would decode with replacement characters, is refused.
  const QByteArrayView name(bytes);
  if (std::all_of(name.begin(), name.end(), [](char c) { return (c & 0x80) == 0; }))
    return QString::fromLatin1(name);
  QString text = QString::fromUtf8(name);
  if (text.toUtf8() != name) return std::nullopt;
  return text;
}

// A name that no text stands for, shown with every byte outside ASCII as "\xNN".
QString shownName(const char *bytes) {
  QString shown;
  for (const char *c = bytes; *c; ++c) {
    const uchar byte = uchar(*c);
    // Printable ASCII stays as it is. Every other byte becomes "\x" and two capital hex digits, so
    // 0xE9 is shown as "\xE9".
    if (byte < 0x80 && byte >= 0x20)
      shown += QChar(char16_t(byte));
    else
      shown += QStringLiteral("\\x") + QString::number(byte, 16).toUpper().rightJustified(2, u'0');
  }
  return shown;
}
#endif

}  // namespace

QStringList DiskFileSource::listFiles(const QString &folder) {
  QStringList names;
  const QString path = folder.isEmpty() ? QStringLiteral(".") : folder;
#ifndef _WIN32
  // readdir's entry types answer for almost every file without a stat of its own.
  m_linkedFolders.remove(folder);
  m_undecodable.remove(folder);
  DIR *dir = ::opendir(QFile::encodeName(path).constData());
  if (!dir) return names;
  while (const dirent *entry = ::readdir(dir)) {
    // A leading dot hides the file; this also skips "." and "..".
    if (entry->d_name[0] == '.') continue;
    bool regular = entry->d_type == DT_REG;
    // fstatat with flags 0 follows the link. A link to a regular file is listed; a link to a
    // folder, or a dangling link, is not. Any link still marks the folder.
    if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      if (entry->d_type == DT_LNK) m_linkedFolders.insert(folder);
      struct stat st {};
      regular = ::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
    }
    if (!regular) continue;
    // QFile::decodeName, without a converter per name: names are UTF-8 here. A name that is not
    // valid UTF-8 would come back as another name, which no open finds.
    if (std::optional<QString> name = decodedName(entry->d_name))
      names.append(std::move(*name));
    else
      m_undecodable[folder].append(shownName(entry->d_name));
  }
  ::closedir(dir);
#else
  m_linkedFolders.remove(folder);
  std::error_code ec;
  fs::directory_iterator it(toPath(path), ec);
  if (ec) return names;
  for (const fs::directory_entry &entry : it) {
    const QString name = fromPath(entry.path().filename());
    // The same dot rule as the POSIX branch.
    if (name.isEmpty() || name.startsWith(u'.')) continue;
    std::error_code typeError;
    // Errors in typeError are not checked; a failed type query leaves the entry unmarked or
    // unlisted.
    if (entry.is_symlink(typeError)) m_linkedFolders.insert(folder);
    if (entry.is_regular_file(typeError)) names.append(name);
  }
#endif
  return names;
}

FileStamp DiskFileSource::stamp(const QString &path) {
  FileStamp s;
#ifndef _WIN32
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
    s.exists = true;
    // Only a regular file gets a size. The mtime is in nanoseconds since the epoch.
    s.size = S_ISREG(st.st_mode) ? qint64(st.st_size) : 0;
    s.mtime = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  }
  return s;
#else
  std::error_code ec;
  const fs::path p = toPath(path);
  const fs::file_status status = fs::status(p, ec);
  // A path whose status or write time cannot be read counts as missing.
  if (ec || !fs::exists(status)) return s;
  const auto time = fs::last_write_time(p, ec);
  if (ec) return s;
  s.exists = true;
  s.mtime = std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
  if (fs::is_regular_file(status)) {
    const auto size = fs::file_size(p, ec);
    s.size = ec ? 0 : qint64(size);
  }
  return s;
#endif
}

QList<FileStamp> DiskFileSource::stamps(const QString &folder, const QStringList &names) {
#ifdef _WIN32
  return FileSource::stamps(folder, names);
#else
  // One fstatat per file, relative to the open folder: no path walk per file.
  QList<FileStamp> out(names.size());
  // The folder is opened once, and each name is then stamped relative to it. If the open fails,
  // every stamp keeps its default of not existing.
  const int dir = ::open(QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder).constData(),
                         O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return out;
  QByteArray encoded;
  for (qsizetype k = 0; k < names.size(); ++k) {
    const QString &name = names.at(k);
    // QFile::encodeName without a converter per name: names are UTF-8 here, and mostly ASCII.
    encoded.resize(name.size());
    char *bytes = encoded.data();
    const QChar *units = name.constData();
    qsizetype i = 0;
    // ASCII units are copied straight into the resized buffer. At the first unit outside ASCII,
    // the whole name is encoded with toUtf8 instead.
    for (; i < name.size() && units[i].unicode() < 0x80; ++i) bytes[i] = char(units[i].unicode());
    if (i < name.size()) encoded = name.toUtf8();
    struct stat st {};
    if (::fstatat(dir, encoded.constData(), &st, 0) == 0) {
      FileStamp &s = out[k];
      s.exists = true;
      s.size = S_ISREG(st.st_mode) ? qint64(st.st_size) : 0;
      s.mtime = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }
  }
  ::close(dir);
  return out;
#endif
}

ReadResult<QString> DiskFileSource::readText(const QString &path) {
  return mibtext::readFile(path);
}

ReadResult<FileBytes> DiskFileSource::readBytes(const QString &path, qint64 limit) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return ReadResult<FileBytes>::failure(
        QStringLiteral("Cannot open \"%1\": %2").arg(path, file.errorString()));
  FileBytes read;
  read.bytes = limit < 0 ? file.readAll() : file.read(limit);
  if (file.error() != QFileDevice::NoError)
    return ReadResult<FileBytes>::failure(
        QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString()));
  // The read is whole when there is no limit, when fewer bytes than the limit came back, or when
  // the file ended exactly at the limit. With limit 100, a 100-byte file gives atEnd true, so it
  // is whole.
  read.whole = limit < 0 || read.bytes.size() < limit || file.atEnd();
  return read;
}

void MemoryFileSource::setFile(const QString &path, const QString &text) {
  setBytes(path, text.toUtf8());
}

void MemoryFileSource::setBytes(const QString &path, const QByteArray &bytes) {
  // Every write takes a new, higher clock value. That value is both the file's mtime and its
  // folder's time.
  const qint64 now = ++m_clock;
  File &file = m_files[path];
  file.bytes = bytes;
  file.mtime = now;
  m_folderTimes[folderOf(path)] = now;
}

void MemoryFileSource::removeFile(const QString &path) {
  // The folder time moves only when a file was actually removed.
  if (m_files.remove(path)) m_folderTimes[folderOf(path)] = ++m_clock;
}

QStringList MemoryFileSource::listFiles(const QString &folder) {
  const QString prefix = folderpath::withTrailingSeparator(folder, EmptyFolder::Current);
  QStringList names;
  for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) {
    // Keys under the prefix with no further slash are direct children. "a/x.mib" is listed for
    // "a"; "a/b/x.mib" is not.
    if (!it.key().startsWith(prefix)) continue;
    const QString name = it.key().mid(prefix.size());
    if (!name.contains(u'/') && !name.startsWith(u'.')) names.append(name);
  }
  return names;
}

FileStamp MemoryFileSource::stamp(const QString &path) {
  FileStamp s;
  if (auto it = m_files.constFind(path); it != m_files.cend()) {
    s.exists = true;
    s.size = it->bytes.size();
    s.mtime = it->mtime;
  } else if (auto folder =
                 m_folderTimes.constFind(folderpath::withTrailingSeparator(path, EmptyFolder::Current));
             folder != m_folderTimes.cend()) {
    s.exists = true;
    s.mtime = *folder;
  }
  return s;
}

ReadResult<QString> MemoryFileSource::readText(const QString &path) {
  ++m_reads;
  auto it = m_files.constFind(path);
  if (it == m_files.cend())
    return ReadResult<QString>::failure(QStringLiteral("Cannot open \"%1\": No such file").arg(path));
  return mibtext::decode(it->bytes);
}

QString MemoryFileSource::readProblem(const QString &path) {
  return m_files.contains(path) ? QString() : QStringLiteral("Cannot open \"%1\": No such file").arg(path);
}

ReadResult<FileBytes> MemoryFileSource::readBytes(const QString &path, qint64 limit) {
  ++m_reads;
  auto it = m_files.constFind(path);
  if (it == m_files.cend())
    return ReadResult<FileBytes>::failure(QStringLiteral("Cannot open \"%1\": No such file").arg(path));
  FileBytes read;
  // The read is whole when the file fits within the limit. With limit 100, a 100-byte file is
  // whole, and a 101-byte file is cut to its first 100 bytes.
  read.whole = limit < 0 || it->bytes.size() <= limit;
  read.bytes = read.whole ? it->bytes : it->bytes.left(limit);
  return read;
}

#include "savefile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "libraryerror.h"
#include "regularfile.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace {

LibraryError createError(const QString &name, const QString &reason) {
  return LibraryError(QStringLiteral("Cannot create file \"") + name + QStringLiteral("\": ") + reason);
}

LibraryError writeError(const QString &name, const QString &reason) {
  return LibraryError(QStringLiteral("Cannot write file \"") + name + QStringLiteral("\": ") + reason);
}

// Runs `write` on an open file. A refusal of the content keeps its own message; a failing
// device names its cause. `cleanUp` runs before anything is raised.
void writeThrough(QFileDevice &file, const QString &name, const std::function<void(QIODevice &)> &write,
                  const std::function<void()> &cleanUp = {}) {
  try {
    write(file);
    if (!file.flush()) throw writeError(name, file.errorString());
  } catch (const LibraryError &) {
    const bool deviceFailed = file.error() != QFileDevice::NoError;
    const QString reason = file.errorString();
    if (cleanUp) cleanUp();
    if (deviceFailed) throw writeError(name, reason);
    throw;
  }
}

// Writes into a device, a FIFO or a socket: renaming a temporary file over it would replace it
// by a regular file.
void writeInto(const QString &name, const std::function<void(QIODevice &)> &write) {
  QFile file(name);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) throw createError(name, file.errorString());
  writeThrough(file, name, write);
}

#ifdef Q_OS_UNIX

QString systemError(int code) {
  return QString::fromLocal8Bit(std::strerror(code));
}

// Rewrites the regular file `name` in place. The old content is read first and put back when
// writing fails, so the file is never left cut short.
void writeInPlace(const QString &name, const std::function<void(QIODevice &)> &write) {
  // Not blocking: between the caller's look and this open the name may have become a FIFO.
  const int fd = ::open(QFile::encodeName(name).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw createError(name, systemError(errno));
  QFile file;
  file.open(fd, QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle);
  struct stat info {};
  if (::fstat(fd, &info) != 0) throw createError(name, systemError(errno));
  if (!S_ISREG(info.st_mode)) throw createError(name, QStringLiteral("it is not a regular file"));
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (info.st_size > kMaxInPlaceBytes)
    throw writeError(name, QStringLiteral("the file can only be rewritten in place, and it is larger than ") +
                               QString::number(kMaxInPlaceBytes >> 20) +
                               QStringLiteral(" MB, too large to keep a copy of its old content"));
  const QByteArray old = file.readAll();
  if (old.size() != info.st_size)
    throw writeError(name, QStringLiteral("its old content could not be read: ") + file.errorString());

  // Overwritten from the start and cut to length at the end: until then the old bytes past the
  // point reached stay, so putting the old content back never needs more room on the disk.
  auto restore = [&] {
    qint64 done = 0;
    while (done < old.size()) {
      const ssize_t n = ::pwrite(fd, old.constData() + done, size_t(old.size() - done), done);
      if (n <= 0) break;
      done += n;
    }
    return done == old.size() && ::ftruncate(fd, old.size()) == 0;
  };
  try {
    if (!file.seek(0)) throw writeError(name, file.errorString());
    writeThrough(file, name, write);
    if (!file.resize(file.pos())) throw writeError(name, file.errorString());
  } catch (const LibraryError &error) {
    if (restore()) throw LibraryError(error.message() + QStringLiteral("; the file keeps its old content."));
    throw LibraryError(error.message() + QStringLiteral("; its old content could not be put back either: ") +
                       systemError(errno));
  }
}

// Replaces the regular or missing file `name` through a temporary file that is given the old
// file's owner, group and mode. Returns false, having changed nothing, when that cannot be
// done (no file can be created beside it, or the owner and group cannot be kept).
bool replace(const QString &name, const struct stat *old, const std::function<void(QIODevice &)> &write) {
  QSaveFile file(name);
  // Unbuffered: the writer gathers its output itself, and a failing write then names its cause
  // at once.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    if (old) return false;
    throw createError(name, file.errorString());
  }
  if (old) {
    const int fd = file.handle();
    struct stat created {};
    const bool keepsOwner =
        ::fstat(fd, &created) == 0 && ((created.st_uid == old->st_uid && created.st_gid == old->st_gid) ||
                                       ::fchown(fd, old->st_uid, old->st_gid) == 0);
    // After the owner: changing it clears the set-user and set-group bits.
    if (!keepsOwner || ::fchmod(fd, old->st_mode & 07777) != 0) {
      file.cancelWriting();
      return false;
    }
  }
  writeThrough(file, name, write, [&] { file.cancelWriting(); });
  if (!file.commit()) throw writeError(name, file.errorString());
  return true;
}

#endif

}  // namespace

void saveFile(const QString &name, const std::function<void(QIODevice &)> &write, SpecialTarget special) {
#ifdef Q_OS_UNIX
  struct stat info {};
  if (::stat(QFile::encodeName(name).constData(), &info) != 0) {
    if (errno != ENOENT) throw createError(name, systemError(errno));
    replace(name, nullptr, write);
    return;
  }
  if (S_ISDIR(info.st_mode)) throw createError(name, systemError(EISDIR));
  if (!S_ISREG(info.st_mode)) {
    if (special == SpecialTarget::Refuse) throw createError(name, notRegularFileReason(name));
    writeInto(name, write);
    return;
  }
  if (info.st_nlink > 1 || !replace(name, &info, write)) writeInPlace(name, write);
#else
  const QFileInfo target(name);
  if (target.exists() && !target.isFile() && !target.isDir()) {
    if (special == SpecialTarget::Refuse) throw createError(name, notRegularFileReason(name));
    writeInto(name, write);
    return;
  }
  QSaveFile file(name);
  // Without the right to create files beside the target, rewrite it in place.
  file.setDirectWriteFallback(true);
  if (!file.open(QIODevice::WriteOnly)) throw createError(name, file.errorString());
  writeThrough(file, name, write, [&] { file.cancelWriting(); });
  if (!file.commit()) throw writeError(name, file.errorString());
#endif
}

QByteArray bytesWrittenBy(const std::function<void(QIODevice &)> &write) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  write(buffer);
  return bytes;
}

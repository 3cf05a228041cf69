/*
 * Opens library files only when they are regular files, and describes what a path is when it is
 * not. On Unix the checks use stat on the path or fstat on the open descriptor; elsewhere they use
 * QFileInfo.
 */
#include "regularfile.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace {

#ifdef Q_OS_UNIX
// The tests run in this order; any other mode, a zero mode included, gives "not a file".
QString kindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return QStringLiteral("a FIFO");
  if (S_ISCHR(mode)) return QStringLiteral("a character device");
  if (S_ISBLK(mode)) return QStringLiteral("a block device");
  if (S_ISSOCK(mode)) return QStringLiteral("a socket");
  if (S_ISDIR(mode)) return QStringLiteral("a folder");
  return QStringLiteral("not a file");
}

QString notRegular(mode_t mode) {
  return QStringLiteral("it is ") + kindOf(mode) + QStringLiteral(", not a regular file");
}
#endif

}  // namespace

// When stat fails, or off Unix, the general reason is returned instead.
QString notRegularFileReason([[maybe_unused]] const QString &name) {
#ifdef Q_OS_UNIX
  struct stat info {};
  if (::stat(QFile::encodeName(name).constData(), &info) == 0) return notRegular(info.st_mode);
#endif
  return QStringLiteral("it is not a regular file");
}

QString openRegularFile(QFile &file, const QString &name) {
#ifdef Q_OS_UNIX
  // Opened without waiting and looked at through the open descriptor, so that a name changed
  // between a look and the open cannot slip a FIFO in.
  const int fd = ::open(QFile::encodeName(name).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return QString::fromLocal8Bit(std::strerror(errno));
  struct stat info {};
  // If fstat fails, `info` stays zeroed, so the reason reads "not a file".
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const QString reason = notRegular(info.st_mode);
    ::close(fd);
    return reason;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  file.setFileName(name);
  // QFile takes over the descriptor and closes it when the file is closed.
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return file.errorString();
  }
  return QString();
#else
  const QFileInfo info(name);
  // A missing file passes this check, so the failed open then gives the system's reason.
  if (info.exists() && !info.isFile()) return QStringLiteral("it is not a regular file");
  file.setFileName(name);
  return file.open(QIODevice::ReadOnly) ? QString() : file.errorString();
#endif
}

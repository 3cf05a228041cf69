#include "savefile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "libraryerror.h"

namespace {

LibraryError createError(const QString &name, const QString &reason) {
  return LibraryError(QStringLiteral("Cannot create file \"") + name + QStringLiteral("\": ") + reason);
}

LibraryError writeError(const QString &name, const QString &reason) {
  return LibraryError(QStringLiteral("Cannot write file \"") + name + QStringLiteral("\": ") + reason);
}

}  // namespace

void saveFile(const QString &name, const std::function<void(QIODevice &)> &write) {
  const QFileInfo target(name);
  if (target.exists() && !target.isFile() && !target.isDir()) {
    // Renaming a temporary file over a device or a FIFO would replace it by a regular file.
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly)) throw createError(name, file.errorString());
    try {
      write(file);
    } catch (const LibraryError &) {
      if (file.error() != QFileDevice::NoError) throw writeError(name, file.errorString());
      throw;
    }
    if (!file.flush()) throw writeError(name, file.errorString());
    return;
  }
  QSaveFile file(name);
  // Without the right to create files beside the target, rewrite it in place.
  file.setDirectWriteFallback(true);
  if (!file.open(QIODevice::WriteOnly)) throw createError(name, file.errorString());
  try {
    write(file);
  } catch (const LibraryError &) {
    // A refusal of the content keeps its own message; a failing device names its cause.
    const bool deviceFailed = file.error() != QFileDevice::NoError;
    const QString reason = file.errorString();
    file.cancelWriting();
    if (deviceFailed) throw writeError(name, reason);
    throw;
  }
  if (!file.commit()) throw writeError(name, file.errorString());
}

QByteArray bytesWrittenBy(const std::function<void(QIODevice &)> &write) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  write(buffer);
  return bytes;
}

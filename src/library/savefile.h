#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

// Writes a file through `write`, which fills the open device and raises LibraryError when it
// fails. A regular file (or a new one) is replaced only once `write` has finished, through a
// temporary file beside it, so a failed save leaves the old file whole. Where no temporary
// file can be created beside it (a folder in which the user may rewrite the file but not
// create files) the file is written in place. A target that exists and is not a regular file
// (a device, a FIFO, a socket) is always written in place and never replaced. Raises
// LibraryError naming the file when it cannot be created or written.
void saveFile(const QString &name, const std::function<void(QIODevice &)> &write);

// The bytes `write` writes to a device, collected in memory.
QByteArray bytesWrittenBy(const std::function<void(QIODevice &)> &write);

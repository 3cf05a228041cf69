#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

// What saveFile does with a target that exists and is not a regular file (a device, a FIFO, a
// socket): the editor refuses it, since opening a FIFO for writing waits for a reader; a
// command-line run writes into it, as a shell redirection would.
enum class SpecialTarget { Refuse, WriteInto };

// Writes a file through `write`, which fills the open device and raises LibraryError when it
// fails. A regular file (or a new one) is replaced only once `write` has finished, through a
// temporary file beside it, so a failed save leaves the old file whole; the new file keeps the
// old one's owner, group and mode.
//
// The file is written in place instead when it cannot be replaced that way: when no file can be
// created beside it, when the new file could not be given the old owner and group (another
// user's file in a shared folder), and when it has more than one name (a hard link), so that
// every name sees the new content. Before writing in place the old content is read into memory
// (a file over kMaxInPlaceBytes is refused instead), and a failed write puts it back.
//
// A target that is not a regular file is refused or written into, as `special` says; it is never
// replaced. Raises LibraryError naming the file when it cannot be created or written.
void saveFile(const QString &name, const std::function<void(QIODevice &)> &write,
              SpecialTarget special = SpecialTarget::Refuse);

// The largest file saveFile rewrites in place: its old content is held in memory meanwhile.
inline constexpr qint64 kMaxInPlaceBytes = qint64(1) << 30;

// The bytes `write` writes to a device, collected in memory.
QByteArray bytesWrittenBy(const std::function<void(QIODevice &)> &write);

#pragma once

#include <QString>

class QFile;

// Library files are regular files. Opening a FIFO for reading waits until something writes to
// it, and a device may never end, so readers refuse anything else before reading a byte.

// Opens `name` for reading without waiting, whatever it names. Returns an empty text when
// `file` is open on a regular file, else why it is not (the system's reason, or that it is not
// a regular file) with `file` closed.
QString openRegularFile(QFile &file, const QString &name);

// Why `name`, which exists and is no regular file, cannot be used as a library file: names what
// it is (a FIFO, a device, a socket, a folder).
QString notRegularFileReason(const QString &name);

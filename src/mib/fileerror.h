#pragma once

#include <QString>

#include "error.h"

// A MIB file that cannot be opened or read. The message names the file.
class FileError : public Error {
public:
  explicit FileError(const QString &message) : Error(message) {}
};

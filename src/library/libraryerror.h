#pragma once

#include "error.h"

// The error raised by the library layer: a file that cannot be read or written, XML that cannot
// be read, a lookup table name a file could not hold. The message is shown as it stands.
class LibraryError : public Error {
public:
  using Error::Error;
};

#pragma once

#include "error.h"

// An import that cannot go on for a reason that is neither a syntax error of a module nor an
// unreadable file: a table row whose type is unknown, a borrowed index without its row, an empty
// OID value on a chain. The message names the object.
class ImportError : public Error {
public:
  using Error::Error;
};

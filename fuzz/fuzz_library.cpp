// Library files from outside: loading arbitrary bytes must end in a library, a refusal message
// or a LibraryError, and whatever loaded must save again.
#include <cstddef>
#include <cstdint>

#include "libraryerror.h"
#include "oidlibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  OidLibrary lib;
  try {
    lib.loadBytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
  } catch (const LibraryError &) {
  }
  QStringList lines;
  for (int i = 0; i < lib.lookups().count() && i < 8; ++i)
    lib.fillWithLookup(lines, lib.lookups().keyAt(i));
  lib.optimizeLookups();
  const QByteArray saved = lib.saveToBytes();
  OidLibrary again;
  try {
    again.loadBytes(saved);
  } catch (const LibraryError &) {
  }
  return 0;
}

// Library files from outside: loading arbitrary bytes must end in a library, a refusal message
// or a LibraryError, and whatever loaded must save again.
#include <cstddef>
#include <cstdint>

#include "libraryerror.h"
#include "oidfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  TOidFile lib;
  try {
    lib.loadfrombytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
  } catch (const LibraryError &) {
  }
  QStringList lines;
  for (int i = 0; i < lib.Lookups().Count() && i < 8; ++i)
    lib.fillWithLookup(lines, lib.Lookups().getnames(i));
  lib.optimizeLookups();
  const QByteArray saved = lib.savetobytes();
  TOidFile again;
  try {
    again.loadfrombytes(saved);
  } catch (const LibraryError &) {
  }
  return 0;
}

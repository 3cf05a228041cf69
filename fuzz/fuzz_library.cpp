// Library files from outside: loading arbitrary bytes must end in a library, a refusal message
// or a LibraryError, and whatever loaded must save again, unless a lookup table's name is one
// the writer refuses (a name an element could not be read back with).
#include <cstddef>
#include <cstdint>

#include "libraryerror.h"
#include "oidlibrary.h"
#include "xmldocument.h"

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
  QByteArray saved;
  try {
    saved = lib.saveToBytes();
  } catch (const LibraryError &) {
    bool refusedName = false;
    for (int i = 0; i < lib.lookups().count(); ++i)
      refusedName = refusedName || !XmlDocument::isElementName(lib.lookups().keyAt(i));
    if (!refusedName) __builtin_trap();
    return 0;
  }
  OidLibrary again;
  try {
    again.loadBytes(saved);
  } catch (const LibraryError &) {
  }
  return 0;
}

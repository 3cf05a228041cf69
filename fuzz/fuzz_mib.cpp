// Loads and parses arbitrary bytes as a MIB module. Parse errors are the expected outcome for
// most inputs; anything else (a crash, a hang, a sanitizer report) is a fault.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

#include "mibfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  tmibfile reader;
  reader.setverbose(2);
  int statuses = 0;
  reader.setonstatus([&statuses](const void *, const QString &) { ++statuses; });
  try {
    reader.loadfrombytes(bytes, QStringLiteral("fuzz.mib"));
    reader.parse();
    // Walk what was stored, as the import does.
    for (int i = 0; i < reader.valuecount(); ++i) {
      const tmibentry *entry = reader.getvalue(i);
      (void)reader.findsyntax(entry);
      if (!entry->value().isEmpty()) (void)reader.searchvalue(entry->value().first().name);
    }
    for (int i = 0; i < reader.typecount(); ++i) (void)reader.findtype(reader.gettype(i)->typ());
  } catch (const eparseexception &e) {
    if (e.position() < 1) __builtin_trap();  // every error must point into (or just past) the text
  }
  return 0;
}

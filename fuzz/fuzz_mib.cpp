// Loads and parses arbitrary bytes as a MIB module. Parse errors are the expected outcome for
// most inputs; anything else (a crash, a hang, a sanitizer report) is a fault.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

#include "mibreader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  MibReader reader;
  reader.setVerbose(2);
  int statuses = 0;
  reader.setStatusHandler([&statuses](const void *, const QString &) { ++statuses; });
  try {
    reader.loadBytes(bytes, QStringLiteral("fuzz.mib"));
    reader.parse();
    // Walk what was stored, as the import does.
    for (int i = 0; i < reader.valueCount(); ++i) {
      const MibValue *entry = reader.value(i);
      (void)reader.resolveSyntax(entry);
      if (!entry->value().isEmpty()) (void)reader.findValue(entry->value().first().name);
    }
    for (int i = 0; i < reader.typeCount(); ++i) (void)reader.findType(reader.type(i)->type().name);
  } catch (const ParseError &e) {
    if (e.position() < 1) __builtin_trap();  // every error must point into (or just past) the text
  }
  return 0;
}

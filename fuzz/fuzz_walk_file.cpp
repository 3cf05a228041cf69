// Saved walks from outside: any bytes must read into sorted, distinct rows within the caps, with
// messages for what was skipped, and a source over those rows must answer walks and gets.
#include <cstddef>
#include <cstdint>

#include "walkfile.h"
#include "walkfilesource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  WalkFileContents contents =
      parseWalkText(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
  for (size_t i = 0; i < contents.rows.size(); ++i) {
    if (i > 0 && !(contents.rows[i - 1].oid < contents.rows[i].oid)) __builtin_trap();
    if (contents.rows[i].value.octets.size() > WalkFileReader::kMaxValueBytes) __builtin_trap();
  }
  if (contents.messages.size() > size_t(WalkFileReader::kMaxMessages) ||
      contents.messageCount < int(contents.messages.size()))
    __builtin_trap();
  for (const WalkFileMessage &message : contents.messages)
    if (message.line < 1) __builtin_trap();

  std::vector<Oid> probes;
  if (!contents.rows.empty()) {
    probes.push_back(contents.rows.front().oid);
    probes.push_back(contents.rows.back().oid.first(1));
  }
  WalkFileSource source(std::move(contents.rows), QStringLiteral("fuzz"));
  for (const Oid &oid : probes) {
    const WalkResult walk = source.walk(oid, 3);
    if (walk.rows.size() > 3) __builtin_trap();
    for (const VarBind &row : walk.rows)
      if (!oidStartsWith(row.oid, oid) || row.value.isException()) __builtin_trap();
  }
  if (source.get(probes).size() != probes.size()) __builtin_trap();
  return 0;
}

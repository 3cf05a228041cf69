// Stored parses (ParsedModuleStore), fed arbitrary bytes three ways: as a whole entry, as the
// payload behind the checksum (which random bytes rarely pass), and as MIB text whose parse is
// stored and loaded back. A payload the decoder accepts must store and load back to an equal
// module; so must every module the parser makes. A mismatch, a crash, a hang, a sanitizer report
// or an allocation beyond the limit is a fault.

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <cstddef>
#include <cstdint>

#include "mibreader.h"
#include "parsedmodulestore.h"

namespace {

const QString kPath = QStringLiteral("/f");

void checkRoundTrip(const ParsedModule &module) {
  const QByteArray bytes = ParsedModuleStore::toBytes(module);
  const std::shared_ptr<ParsedModule> back =
      ParsedModuleStore::fromBytes(bytes, module.path, module.stamp, module.hasStatusTexts);
  if (!back || !sameParse(*back, module))
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
  FileStamp stamp{true, 1, 2};

  // As a whole entry, with the stamp its header names (so that only the checksum stands between
  // the bytes and the decoder).
  if (input.size() >= 52) {
    stamp.size = qFromLittleEndian<qint64>(input.constData() + 36);
    stamp.mtime = qFromLittleEndian<qint64>(input.constData() + 44);
  }
  if (const auto module = ParsedModuleStore::fromBytes(input, kPath, stamp, false))
    checkRoundTrip(*module);

  // As a payload, with and without status texts.
  for (const bool needStatusTexts : {false, true})
    if (const auto module = ParsedModuleStore::fromPayload(input, kPath, stamp, needStatusTexts))
      checkRoundTrip(*module);

  // As MIB text: what the parser makes, the store keeps.
  auto module = std::make_shared<ParsedModule>();
  module->path = kPath;
  module->stamp = stamp;
  module->reader = std::make_unique<MibReader>();
  try {
    module->reader->setVerbose(2);
    module->reader->setStatusHandler(
        [&module](const void *, const QString &text) { module->statusTexts.append(text); });
    module->reader->loadBytes(input, kPath);
    module->reader->parse();
  } catch (const ParseError &) {
    return 0;
  }
  module->reader->setStatusHandler(nullptr);
  module->reader->loadText(QString(), kPath);
  module->hasStatusTexts = true;
  module->cost = qint64(size);
  checkRoundTrip(*module);
  return 0;
}

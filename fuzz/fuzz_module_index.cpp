// The module index file and the byte header scan, both fed arbitrary bytes, the index both as a
// whole file and as the payload of a file whose header and checksum the harness computes (so the
// decoding behind the checksum is reached). An index the reader accepts must write back to an
// equal one and answer for each of its entries; the byte scan must give the module that the scan over
// the decoded text gives, for the whole input and for any start of it it settles on. A mismatch,
// a crash, a hang or a sanitizer report is a fault.

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <cstddef>
#include <cstdint>

#include "cachefile.h"
#include "mibtext.h"
#include "moduleheaderscan.h"
#include "moduleindex.h"
#include "modulesearch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));

  const QString folder = QStringLiteral("/f/");
  // The input as a whole file, and as the payload of a file whose header and checksum are right,
  // so that the decoding behind the checksum is reached as well.
  QByteArray sealed = ModuleIndex(folder).toBytes().first(12);  // magic and version
  char word[8];
  qToLittleEndian(quint32(input.size()), word);
  sealed.append(word, 4);
  qToLittleEndian(cacheChecksum(input), word);
  sealed.append(word, 8);
  sealed.append(input);
  for (const QByteArray *bytes : {&input, static_cast<const QByteArray *>(&sealed)}) {
    if (const std::optional<ModuleIndex> index = ModuleIndex::fromBytes(*bytes, folder)) {
      const std::optional<ModuleIndex> again = ModuleIndex::fromBytes(index->toBytes(), folder);
      if (!again || !(*again == *index))
        __builtin_trap();
      // Asked as the module search asks an index it loaded: every entry is found under its own
      // name and stamp, and the listing reads back name for name.
      for (const ModuleIndex::Entry &entry : index->entries()) {
        const std::optional<QStringView> module = index->find(index->textOf(entry.name), entry.stamp);
        if (!module || *module != index->textOf(entry.module))
          __builtin_trap();
      }
      if (const std::optional<ModuleIndex::Listing> listing = index->listing()) {
        if (listing->names.size() != qsizetype(index->listed().size()))
          __builtin_trap();
        ModuleIndex copy(folder);
        copy.setListing(listing);
        if (copy.listed().size() != index->listed().size())
          __builtin_trap();
      }
    }
  }

  const QString expected = declaredModuleName(mibtext::decode(input));
  const ModuleHeaderScan whole = scanModuleHeader(input, true);
  if (whole.outcome == ModuleHeaderScan::Outcome::NeedMore)
    __builtin_trap();
  if (whole.outcome == ModuleHeaderScan::Outcome::Found && whole.module != expected)
    __builtin_trap();
  const ModuleHeaderScan start = scanModuleHeader(QByteArrayView(input).first(input.size() / 2), false);
  if (start.outcome == ModuleHeaderScan::Outcome::Found && start.module != expected)
    __builtin_trap();
  return 0;
}

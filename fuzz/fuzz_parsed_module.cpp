// Stored parses (ParsedModuleStore), fed arbitrary bytes four ways: as a whole entry, as the
// payload behind the checksum (which random bytes rarely pass), as the payload of an entry whose
// header and checksum the harness computes (so the store's own load reaches the decoder) whose
// module is then imported as the store's load hands it to an import, and as MIB text whose parse
// is stored and loaded back. A payload the decoder accepts must store and load back to an equal
// module, and must import without a fault; so must every module the parser makes. A mismatch, a
// crash, a hang, a sanitizer report or an allocation beyond the limit is a fault.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <cstddef>
#include <cstdint>

#include "cachefile.h"
#include "importerror.h"
#include "mibimport.h"
#include "mibreader.h"
#include "oidlibrary.h"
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

// An entry of `payload` for a file with `stamp`: the header this build writes (magic, version,
// fingerprint) with the payload's length, the stamp and the payload's checksum.
QByteArray sealedEntry(const QByteArray &payload, const FileStamp &stamp) {
  static const QByteArray head = [] {
    ParsedModule empty;
    empty.path = kPath;
    empty.stamp = FileStamp{true, 1, 2};
    empty.reader = std::make_unique<MibReader>();
    return ParsedModuleStore::toBytes(empty).first(36);  // magic, version, length, fingerprint
  }();
  QByteArray out = head;
  qToLittleEndian(quint32(payload.size()), out.data() + 12);
  char word[8];
  qToLittleEndian(stamp.size, word);
  out.append(word, 8);
  qToLittleEndian(stamp.mtime, word);
  out.append(word, 8);
  qToLittleEndian(cacheChecksum(payload), word);
  out.append(word, 8);
  out.append(payload);
  return out;
}

// The project's standard modules in an in-memory program folder, and one session over them for
// every input, so that each standard module is parsed once.
struct Program {
  MemoryFileSource files;
  std::unique_ptr<ImportSession> session;

  Program() {
    const QDir dir(QStringLiteral(TOLVANE_SOURCE_DIR "/stdmib"));
    for (const QString &name : dir.entryList(QDir::Files)) {
      QFile file(dir.filePath(name));
      if (file.open(QIODevice::ReadOnly)) files.setBytes(QStringLiteral("/prog/stdmib/") + name, file.readAll());
    }
    session = std::make_unique<ImportSession>(ProgramFolder(QStringLiteral("/prog")), files);
  }
};

// Imports the module a store entry gave for the file kPath, as an import that finds it in the
// store does: every fault an outside entry can cause is an error the import raises.
void importStored(Program &program, std::shared_ptr<ParsedModule> module) {
  program.session->parsedModules().insert(std::move(module));
  OidLibrary library;
  try {
    const ImportResult result = importMibFile(
        library, kPath, ImportFolders{QStringLiteral("/u/"), QStringLiteral("/prog/stdmib/"), {}},
        *program.session);
    QStringList report;
    result.statistics.report(report);
  } catch (const ParseError &e) {
    if (e.position() < 1)
      __builtin_trap();
  } catch (const FileError &) {
  } catch (const ImportError &) {
  }
  (void)library.saveToBytes();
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
  stamp = FileStamp{true, 1, 2};
  for (const bool needStatusTexts : {false, true})
    if (const auto module = ParsedModuleStore::fromPayload(input, kPath, stamp, needStatusTexts))
      checkRoundTrip(*module);

  // As the payload of an intact entry of the file kPath, loaded and imported.
  static Program program;
  program.files.setBytes(kPath, QByteArrayLiteral("stored"));  // a new stamp: the entry is this one's
  const FileStamp fileStamp = program.files.stamp(kPath);
  if (const auto module = ParsedModuleStore::fromBytes(sealedEntry(input, fileStamp), kPath, fileStamp, false)) {
    checkRoundTrip(*module);
    importStored(program, module);
  }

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
  module->cost = module->reader->source().size() * qint64(sizeof(QChar));  // as the import counts it
  module->reader->loadText(QString(), kPath);
  module->hasStatusTexts = true;
  checkRoundTrip(*module);
  return 0;
}

// Imports arbitrary bytes as a MIB file, with the project's standard modules in an in-memory
// program folder. A NUL byte splits the input: the part after it becomes a second module in the
// user folder, found when the first imports it. Parse errors, missing modules and unplaceable
// tables are expected outcomes; a crash, a hang or a sanitizer report is a fault.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>

#include "importerror.h"
#include "mibimport.h"
#include "mibreader.h"
#include "oidlibrary.h"

namespace {

// The standard modules, read and decoded once: every input shares the texts.
const QHash<QString, QString> &standardModules() {
  static const QHash<QString, QString> modules = [] {
    QHash<QString, QString> out;
    const QDir dir(QStringLiteral(TOLVANE_SOURCE_DIR "/stdmib"));
    for (const QString &name : dir.entryList(QDir::Files)) {
      QFile file(dir.filePath(name));
      if (file.open(QIODevice::ReadOnly))
        out.insert(QStringLiteral("/prog/stdmib/") + name, QString::fromUtf8(file.readAll()));
    }
    return out;
  }();
  return modules;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
  MemoryFileSource files;
  for (auto it = standardModules().cbegin(); it != standardModules().cend(); ++it)
    files.setFile(it.key(), *it);
  const qsizetype split = input.indexOf('\0');
  files.setFile(QStringLiteral("/u/FUZZ.mib"), QString::fromLatin1(split < 0 ? input : input.left(split)));
  if (split >= 0)
    files.setFile(QStringLiteral("/u/EXTRA.mib"), QString::fromLatin1(input.mid(split + 1)));

  ImportSession session(ProgramFolder(QStringLiteral("/prog")), files);
  OidLibrary library;
  int statuses = 0;
  ImportObserver observer;
  observer.verbosity = 2;
  observer.onStatus = [&statuses](const QString &) { ++statuses; };
  observer.onProgress = [](ProgressKind, const QString &, const QString &) {};
  for (int round = 0; round < 2; ++round) {  // the second import runs from the session's caches
    try {
      const ImportResult result =
          importMibFile(library, QStringLiteral("/u/FUZZ.mib"),
                        ImportFolders{QStringLiteral("/u/"), QStringLiteral("/prog/stdmib/"), {}}, session, observer);
      QStringList report;
      result.statistics.report(report);
    } catch (const ParseError &e) {
      if (e.position() < 1)
        __builtin_trap();
    } catch (const FileError &) {
    } catch (const ImportError &) {
    }
  }
  (void)library.saveToBytes();
  return 0;
}

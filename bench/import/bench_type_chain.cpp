// Import of a module whose one object uses the first of a chain of type aliases
// (T0 ::= T1, T1 ::= T2, ..., Tn ::= Integer32), the standard modules in memory. Resolving the
// object's syntax walks the whole chain once; the time should grow with the chain's length, not
// with its square.
//
//   build/bin/bench_type_chain [LENGTH...]     default: 100000 400000 600000

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

#include "mibimport.h"
#include "mibreader.h"
#include "oidlibrary.h"

namespace {

QByteArray chainModule(int length) {
  QByteArray text =
      "CHAIN-MIB DEFINITIONS ::= BEGIN\n"
      "IMPORTS OBJECT-TYPE, Integer32, enterprises FROM SNMPv2-SMI;\n";
  text.reserve(qsizetype(length) * 20 + 512);
  for (int i = 0; i < length; ++i) text += 'T' + QByteArray::number(i) + " ::= T" + QByteArray::number(i + 1) + '\n';
  text += 'T' + QByteArray::number(length) + " ::= Integer32\n";
  text +=
      "chain OBJECT IDENTIFIER ::= { enterprises 1 }\n"
      "chainValue OBJECT-TYPE SYNTAX T0 MAX-ACCESS read-only STATUS current DESCRIPTION \"v\" ::= { chain 1 }\n"
      "END\n";
  return text;
}

}  // namespace

int main(int argc, char *argv[]) {
  QCoreApplication app(argc, argv);
  QList<int> lengths;
  for (const QString &arg : QCoreApplication::arguments().mid(1)) lengths.append(arg.toInt());
  if (lengths.isEmpty()) lengths = {100000, 400000, 600000};

  MemoryFileSource files;
  const QDir stdmib(QStringLiteral(TOLVANE_SOURCE_DIR "/stdmib"));
  for (const QString &name : stdmib.entryList(QDir::Files)) {
    QFile file(stdmib.filePath(name));
    if (file.open(QIODevice::ReadOnly)) files.setBytes(QStringLiteral("/prog/stdmib/") + name, file.readAll());
  }
  std::printf("%10s %10s %10s %10s %s\n", "aliases", "bytes", "parse s", "import s", "entries");
  for (const int length : std::as_const(lengths)) {
    const QByteArray text = chainModule(length);
    QElapsedTimer timer;
    timer.start();
    {
      MibReader reader;
      reader.loadBytes(text, QStringLiteral("/u/CHAIN-MIB.mib"));
      reader.parse();
    }
    const double parse = double(timer.nsecsElapsed()) / 1e9;

    files.setBytes(QStringLiteral("/u/CHAIN-MIB.mib"), text);
    ImportSession session(ProgramFolder(QStringLiteral("/prog")), files);
    OidLibrary library;
    timer.restart();
    try {
      importMibFile(library, QStringLiteral("/u/CHAIN-MIB.mib"),
                    ImportFolders{QStringLiteral("/u/"), QStringLiteral("/prog/stdmib/"), {}}, session);
    } catch (const Error &e) {
      std::fprintf(stderr, "bench_type_chain: %s\n", e.what());
      return 1;
    }
    const double import = double(timer.nsecsElapsed()) / 1e9;
    std::printf("%10d %10lld %10.3f %10.3f %d\n", length, static_cast<long long>(text.size()), parse, import,
                library.count());
    std::fflush(stdout);  // each row as it is measured: the long ones may be cut short
  }
  return 0;
}

// What a stored parse saves: for every file of the given folders, reading and parsing it (as the
// import does for a module it has not seen) against loading its stored parse from disk
// (ParsedModuleStore::load, read and decode), with the sizes of the sources and of the entries.
//
//   bench_module_store [--rounds N] [DIR...]   default: the shared rfc/, cisco/ and juniper/ folders

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include "filesource.h"
#include "mibreader.h"
#include "mibtext.h"
#include "parsedmodulestore.h"

int main(int argc, char *argv[]) {
  QCoreApplication app(argc, argv);
  QStringList args = QCoreApplication::arguments().mid(1);
  int rounds = 3;
  // --rounds is recognised only as the first argument. Everything after it is a folder.
  if (args.size() >= 2 && args.first() == u"--rounds") {
    rounds = std::max(1, args.at(1).toInt());
    args = args.mid(2);
  }
  if (args.isEmpty())
    args = {QStringLiteral(TOLVANE_SHARED_DIR "/mibs/rfc"), QStringLiteral(TOLVANE_SHARED_DIR "/mibs/cisco"),
            QStringLiteral(TOLVANE_SHARED_DIR "/mibs/juniper")};

  QTemporaryDir temp;
  // The store sits under a fresh temporary directory, so every run begins with no stored entries.
  ParsedModuleStore store(temp.path() + QStringLiteral("/parsed-modules"));
  DiskFileSource files;
  // Two seconds before now, converted from milliseconds to nanoseconds to compare with
  // stamp.mtime. Files modified at or after this moment are skipped.
  const qint64 settled = (QDateTime::currentMSecsSinceEpoch() - 2000) * 1000000;
  for (const QString &dir : std::as_const(args)) {
    QStringList paths;
    for (const QString &name : QDir(dir).entryList(QDir::Files, QDir::Name))
      paths.append(QDir(dir).absoluteFilePath(name));
    double parseSeconds = 0, loadSeconds = 0;
    qint64 sourceBytes = 0, entryBytes = 0;
    int stored = 0;
    for (const QString &path : std::as_const(paths)) {
      const FileStamp stamp = files.stamp(path);
      if (!stamp.exists || stamp.mtime >= settled)
        continue;
      // Both values keep the best round. 1e9 remains if no round completes.
      double parse = 1e9, load = 1e9;
      ParsedModule module;
      for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        const ReadResult<QString> text = files.readText(path);
        // A read failure or ParseError ends the rounds. If the first round fails, module.reader
        // stays empty and the file is skipped below.
        if (!text)
          break;
        auto reader = std::make_unique<MibReader>();
        try {
          reader->loadText(*text, path);
          reader->parse();
        } catch (const ParseError &) {
          break;
        }
        // This reload with empty text happens inside the timed span, so its cost counts toward
        // read+parse.
        reader->loadText(QString(), path);
        parse = std::min(parse, double(timer.nsecsElapsed()) / 1e9);
        module.path = path;
        module.stamp = stamp;
        // The cost is the size of the UTF-16 text in bytes: 10,000 characters give 20,000.
        module.cost = text->size() * qint64(sizeof(QChar));
        // Each round replaces the module's reader, so the reader saved is the one from the last
        // completed round.
        module.reader = std::move(reader);
      }
      if (!module.reader || !store.save(module))
        continue;
      for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        const std::shared_ptr<ParsedModule> loaded = store.load(path, stamp);
        load = std::min(load, double(timer.nsecsElapsed()) / 1e9);
        // Every loaded copy must match the parse with sameParse. One mismatch ends the benchmark
        // with exit code 1.
        if (!loaded || !sameParse(*loaded, module)) {
          std::fprintf(stderr, "bench_module_store: %s does not load back\n", qUtf8Printable(path));
          return 1;
        }
      }
      parseSeconds += parse;
      loadSeconds += load;
      sourceBytes += stamp.size;
      entryBytes += QFileInfo(store.entryPath(path)).size();
      ++stored;
    }
    // The 1e-9 floor avoids dividing by zero for a folder with no stored modules.
    std::printf("%-8s %4d modules, %6.1f MB source, %6.1f MB stored: read+parse %7.1f ms, load %6.1f ms, "
                "load/parse %.3f\n",
                qUtf8Printable(QFileInfo(dir).fileName()), stored, double(sourceBytes) / 1e6, double(entryBytes) / 1e6,
                parseSeconds * 1e3, loadSeconds * 1e3, loadSeconds / std::max(parseSeconds, 1e-9));
  }
  return 0;
}

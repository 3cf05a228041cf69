// Parses every file of the given folders, one reader per file, as the import reads modules, and
// reports the throughput. With --single FILE it parses that one file (for peak-memory checks).
//
//   bench_parse [DIR...]        default: the shared rfc/ and cisco/ folders
//   bench_parse --single FILE

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

#include "mibreader.h"

namespace {

struct Result {
  bool parsed = false;
  qint64 bytes = 0;
};

Result parseFile(const QString &path) {
  MibReader reader;
  Result result;
  result.bytes = QFileInfo(path).size();
  try {
    reader.loadFile(path);
    reader.parse();
    result.parsed = true;
  } catch (const ParseError &) {
  } catch (const FileError &e) {
    std::fprintf(stderr, "%s\n", e.what());
  }
  return result;
}

}  // namespace

int main(int argc, char *argv[]) {
  QCoreApplication app(argc, argv);
  QStringList args = QCoreApplication::arguments().mid(1);
  if (args.size() == 2 && args.first() == u"--single") {
    const Result r = parseFile(args.at(1));
    std::printf("%s: %s, %lld bytes\n", qUtf8Printable(args.at(1)), r.parsed ? "parsed" : "parse error",
                static_cast<long long>(r.bytes));
    return 0;
  }
  if (args.isEmpty())
    args = {QStringLiteral(TOLVANE_SHARED_DIR "/mibs/rfc"), QStringLiteral(TOLVANE_SHARED_DIR "/mibs/cisco")};

  QStringList files;
  for (const QString &dir : std::as_const(args)) {
    const QDir d(dir);
    if (!d.exists()) {
      std::fprintf(stderr, "bench_parse: no folder %s\n", qUtf8Printable(dir));
      return 2;
    }
    for (const QString &name : d.entryList(QDir::Files, QDir::Name)) files.append(d.filePath(name));
  }

  QElapsedTimer timer;
  timer.start();
  qint64 bytes = 0;
  int parsed = 0;
  for (const QString &file : std::as_const(files)) {
    const Result r = parseFile(file);
    bytes += r.bytes;
    parsed += r.parsed;
  }
  const double seconds = double(timer.nsecsElapsed()) / 1e9;
  std::printf("files: %lld (%d parsed)\nbytes: %.1f MB\nseconds: %.3f\nMB/s: %.1f\nfiles/s: %.0f\n",
              static_cast<long long>(files.size()), parsed, double(bytes) / 1e6, seconds,
              double(bytes) / 1e6 / seconds, double(files.size()) / seconds);
  return 0;
}

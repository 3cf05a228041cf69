#include <cstdio>

#include "commands.h"
#include "diagnostic.h"
#include "mibreader.h"
#include "mibtext.h"

namespace cli {

namespace {

constexpr char kParseUsage[] = "usage: tolvane-cli parse [--verbose] FILE...\n";

}  // namespace

// Loads and parses the files one after another into one reader, as the import does.
int runParse(const QStringList &args) {
  bool verbose = false;
  QStringList files;
  bool optionsEnded = false;
  for (const QString &arg : args) {
    if (optionsEnded) {
      files.append(arg);
    } else if (arg == u"--") {  // the arguments after it are files, whatever they start with
      optionsEnded = true;
    } else if (arg == u"--verbose" || arg == u"-v") {
      verbose = true;
    } else if (arg.startsWith(u'-') && arg.size() > 1) {
      printText(stderr, QStringLiteral("tolvane-cli parse: unknown option \"") + arg +
                            QStringLiteral("\"\n") + QLatin1StringView(kParseUsage));
      return 2;
    } else {
      files.append(arg);
    }
  }
  if (files.isEmpty()) {
    std::fputs(kParseUsage, stderr);
    return 2;
  }

  MibReader reader;
  if (verbose) {
    reader.setVerbose(2);
    reader.setStatusHandler([](const void *, const QString &status) { printLine(stdout, status); });
  }
  for (const QString &file : std::as_const(files)) {
    try {
      reader.loadFile(file);
      reader.parse();
    } catch (const FileError &e) {
      printLine(stderr, u"tolvane-cli parse: " + e.message());
      return 2;
    } catch (const ParseError &e) {
      // Show the line as it stands in the file, not as the lexer's letter changes left it.
      ReadResult<QString> read = mibtext::readFile(e.fileName());
      const QString text = read ? std::move(*read) : reader.source();
      std::fflush(stdout);
      printDiagnostic(stderr, e.fileName(), text, e.position(), e.message());
      return 1;
    }
  }
  auto counted = [](qsizetype n, const char *noun) {
    QString text = QString::number(n) + u' ' + QLatin1StringView(noun);
    if (n != 1) text += u's';
    return text;
  };
  printLine(stdout, counted(files.size(), "module") + u", " + counted(reader.typeCount(), "type") + u", " +
                        counted(reader.valueCount(), "value"));
  return finishOutput(stdout, QStringLiteral("tolvane-cli parse")) ? 0 : 2;
}

}  // namespace cli

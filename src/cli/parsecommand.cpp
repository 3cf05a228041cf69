#include <cstdio>

#include "commands.h"
#include "diagnostic.h"
#include "mibfile.h"
#include "mibtext.h"

namespace cli {

namespace {

constexpr char kParseUsage[] = "usage: tolvane-cli parse [--verbose] FILE...\n";

void printline(std::FILE *out, const QString &text) {
  std::fputs((text + u'\n').toUtf8().constData(), out);
}

}  // namespace

// Loads and parses the files one after another into one reader, as the import does.
int runParse(const QStringList &args) {
  bool verbose = false;
  QStringList files;
  for (const QString &arg : args) {
    if (arg == u"--verbose" || arg == u"-v") {
      verbose = true;
    } else if (arg.startsWith(u'-') && arg.size() > 1) {
      std::fprintf(stderr, "tolvane-cli parse: unknown option \"%s\"\n%s", qUtf8Printable(arg), kParseUsage);
      return 2;
    } else {
      files.append(arg);
    }
  }
  if (files.isEmpty()) {
    std::fputs(kParseUsage, stderr);
    return 2;
  }

  tmibfile reader;
  if (verbose) {
    reader.setverbose(2);
    reader.setonstatus([](const void *, const QString &status) { printline(stdout, status); });
  }
  for (const QString &file : std::as_const(files)) {
    try {
      reader.loadfromfile(file);
      reader.parse();
    } catch (const efileerror &e) {
      printline(stderr, u"tolvane-cli parse: " + e.message());
      return 2;
    } catch (const eparseexception &e) {
      // Show the line as it stands in the file, not as the lexer's letter changes left it.
      QString text;
      QString error;
      if (!mibtext::readFile(e.filename(), text, error)) text = reader.source();
      std::fflush(stdout);
      printdiagnostic(stderr, e.filename(), text, e.position(), e.message());
      return 1;
    }
  }
  auto counted = [](qsizetype n, const char *noun) {
    QString text = QString::number(n) + u' ' + QLatin1StringView(noun);
    if (n != 1) text += u's';
    return text;
  };
  printline(stdout, counted(files.size(), "module") + u", " + counted(reader.typecount(), "type") + u", " +
                        counted(reader.valuecount(), "value"));
  return 0;
}

}  // namespace cli

/*
 * Checks the process arguments and hands everything after the command word to one of four command
 * functions, whose return value becomes the exit status. The application and organization names
 * are set first, and an argument that is not valid UTF-8 stops the run before any argument is
 * read. The help, version and usage paths answer only when they are the first argument.
 */
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

#include "commands.h"
#include "diagnostic.h"
#include "processinfo.h"
#include "version.h"

namespace {

constexpr char kUsage[] =
    "usage: tolvane-cli COMMAND [OPTIONS] FILE...\n"
    "       tolvane-cli --help | --version\n"
    "\n"
    "commands:\n"
    "  parse [--verbose] FILE...        parse MIB files into one reader and print a summary\n"
    "  dump [--format tsv|json] FILE    print every entry and lookup table of a .vqlib file\n"
    "  import [OPTIONS] FILE...         import MIB files into one library\n"
    "         --user-dir DIR  --std-dir DIR  --program-dir DIR  -o OUT.vqlib (- for standard output)  "
    "--verbose\n"
    "  probe [OPTIONS] LIB.vqlib        check which entries a device or a saved walk answers, with the "
    "values\n"
    "         --host H [--port P] [--snmp-version 1|2c|3] [--community-file F] [--user U] [--auth-protocol "
    "P]\n"
    "         [--auth-pass-file F] [--priv-protocol P] [--priv-pass-file F] [--timeout S] [--retries N]\n"
    "         or --walk FILE (snmpwalk -On output or .snmprec); [--interval S] [--format text|json] [--keep "
    "-o OUT.vqlib]\n"
    "\n"
    "exit status: 0 success, 1 input refused, 2 unreadable file or bad arguments\n";

}  // namespace

int main(int argc, char *argv[]) {
#ifndef Q_OS_LINUX
  QCoreApplication app(argc, argv);
#endif
  // The editor's names: both keep their caches in the same user folder.
  QCoreApplication::setApplicationName(QStringLiteral("Tolvane"));
  QCoreApplication::setOrganizationName(QStringLiteral("Quandrel"));
  cli::reportOversizedWrites();
  // Checked before the list is built, so no command ever sees an argument whose decoded text
  // differs from the real bytes; such a run exits with 2.
  if (const QString bad = cli::undecodableArgument(argc, argv); !bad.isEmpty()) {
    cli::printLine(stderr, QStringLiteral("tolvane-cli: the argument \"") + bad +
                               QStringLiteral("\" is not valid UTF-8; a file of that name cannot be named "
                                              "exactly, so nothing was done"));
    return 2;
  }
  // mid(1) drops the program name, so the first element is the command word.
  QStringList args = cli::commandLineArguments(argc, argv).mid(1);
  // No argument at all is a usage error: the text goes to stderr with status 2. An explicit --help
  // or -h sends it to stdout with status 0.
  if (args.isEmpty() || args.first() == u"--help" || args.first() == u"-h") {
    std::fputs(kUsage, args.isEmpty() ? stderr : stdout);
    return args.isEmpty() ? 2 : 0;
  }
  if (args.first() == u"--version") {
    std::fputs("tolvane-cli " TOLVANE_VERSION "\n", stdout);
    return 0;
  }
  // takeFirst removes the command word, so each run function gets only its own options and files,
  // e.g. "parse -v a.mib" passes ["-v", "a.mib"].
  const QString command = args.takeFirst();
  if (command == u"parse") return cli::runParse(args);
  if (command == u"dump") return cli::runDump(args);
  if (command == u"import") return cli::runImport(args);
  if (command == u"probe") return cli::runProbe(args);
  // An unknown command gets the full usage text after its name, and exit status 2 as for bad
  // arguments.
  cli::printText(stderr, QStringLiteral("tolvane-cli: unknown command \"") + command +
                             QStringLiteral("\"\n\n") + QLatin1StringView(kUsage));
  return 2;
}

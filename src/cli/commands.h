#pragma once

#include <QStringList>

// The subcommands of tolvane-cli. Each takes the arguments after its own name and returns the
// process exit code: 0 success, 1 input refused, 2 unreadable file or bad arguments. Each runs
// once, as the last thing a process does.
namespace cli {

int runParse(const QStringList &args);
int runDump(const QStringList &args);
int runImport(const QStringList &args);
int runProbe(const QStringList &args);

}  // namespace cli

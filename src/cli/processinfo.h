#pragma once

#include <QString>
#include <QStringList>

// What the process was started with: its arguments and the folder of its executable.
//
// On Linux both come straight from argv and /proc, without a QCoreApplication: constructing one
// sets the C library's locale from the environment, which costs more than importing a small
// module, and nothing here reads or writes locale-dependent text. Elsewhere main keeps a
// QCoreApplication and these ask it.
namespace cli {

QStringList commandLineArguments(int argc, char *argv[]);
QString executableFolder();

// The folder of the program files (stdmib/, replacelist.txt): beside the executable in a build
// tree, share/tolvane under the prefix when installed.
QString programFolderPath();

}  // namespace cli

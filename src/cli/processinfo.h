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
// The first argument whose bytes no text names exactly (not valid UTF-8 on Linux), shown with
// those bytes escaped as \xHH; empty when there is none. A file name given that way would be
// read as another name, so such an argument is refused rather than used.
QString undecodableArgument(int argc, char *argv[]);
// Makes a write beyond the file-size limit fail with "File too large", like any write error,
// instead of ending the process by the signal the system sends then.
void reportOversizedWrites();
QString executableFolder();

// The folder of the program files (stdmib/, replacelist.txt): beside the executable in a build
// tree, share/tolvane under the prefix when installed.
QString programFolderPath();

}  // namespace cli

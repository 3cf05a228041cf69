#include "commands.h"

#include <cstdio>

namespace cli {

int runImport(const QStringList &) {
  std::fputs("tolvane-cli import: not available in this build yet\n", stderr);
  return 2;
}

}  // namespace cli

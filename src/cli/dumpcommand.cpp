#include "commands.h"

#include <cstdio>

namespace cli {

int runDump(const QStringList &) {
  std::fputs("tolvane-cli dump: not available in this build yet\n", stderr);
  return 2;
}

}  // namespace cli

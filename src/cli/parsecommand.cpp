#include "commands.h"

#include <cstdio>

namespace cli {

int runParse(const QStringList &) {
  std::fputs("tolvane-cli parse: not available in this build yet\n", stderr);
  return 2;
}

}  // namespace cli

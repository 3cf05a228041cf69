#include "processinfo.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace cli {

QStringList commandLineArguments([[maybe_unused]] int argc, [[maybe_unused]] char *argv[]) {
#ifdef Q_OS_LINUX
  QStringList args;
  args.reserve(argc);
  for (int i = 0; i < argc; ++i) args.append(QString::fromLocal8Bit(argv[i]));
  return args;
#else
  return QCoreApplication::arguments();
#endif
}

QString executableFolder() {
#ifdef Q_OS_LINUX
  const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
  if (!self.isEmpty())
    return QFileInfo(self).absolutePath();
#endif
  return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

}  // namespace cli

/*
 * Gives the process's arguments and the folder of its executable: on Linux from argv and /proc,
 * elsewhere from QCoreApplication. It also finds an argument whose bytes do not survive decoding
 * and re-encoding as a file name, and has SIGXFSZ ignored.
 */
#include "processinfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <csignal>

#include "programfolder.h"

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

QString undecodableArgument([[maybe_unused]] int argc, [[maybe_unused]] char *argv[]) {
#ifdef Q_OS_UNIX
  // Starts at 1, skipping the program's own name.
  for (int i = 1; i < argc; ++i) {
    const QByteArray raw(argv[i]);
    // An argument that decodes and re-encodes to the same bytes names a file exactly; a lone byte
    // 0xFF does not and is shown as "\xFF".
    if (QFile::encodeName(QFile::decodeName(raw)) == raw) continue;
    QString shown;
    for (const char c : raw) {
      const auto byte = uchar(c);
      if (byte >= 0x20 && byte < 0x7f)
        shown += QLatin1Char(c);
      else
        shown += QStringLiteral("\\x") + QString::number(byte, 16).rightJustified(2, u'0').toUpper();
    }
    return shown;
  }
#endif
  return QString();
}

void reportOversizedWrites() {
#ifdef SIGXFSZ
  // With the signal ignored, a write past the limit fails with EFBIG instead of ending the
  // process.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

QString executableFolder() {
#ifdef Q_OS_LINUX
  // The link's target is the executable's absolute path: one readlink, where canonicalFilePath
  // would look at every folder on the way.
  const QString self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
  if (!self.isEmpty()) return QFileInfo(self).absolutePath();
#endif
  // Without a QCoreApplication instance this returns an empty text rather than calling
  // applicationDirPath.
  return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

QString programFolderPath() {
  return ProgramFolder::forExecutable(executableFolder()).root();
}

}  // namespace cli

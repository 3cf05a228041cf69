#include "programfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace {

bool holdsProgramFiles(const QString &folder) {
  return QFileInfo(folder + QStringLiteral("/stdmib")).isDir();
}

// Whether this process may create files in `folder`: access() asks the kernel with the real
// credentials, which QFileInfo::isWritable only approximates from the mode bits.
bool canWriteIn(const QString &folder) {
  const QByteArray name = QFile::encodeName(folder);
  return ::access(name.constData(), W_OK | X_OK) == 0;
}

}  // namespace

ProgramFolder ProgramFolder::forExecutable(const QString &executableDir) {
  if (holdsProgramFiles(executableDir)) return ProgramFolder(executableDir);
  const QString installed = QDir::cleanPath(executableDir + QStringLiteral("/../share/tolvane"));
  if (holdsProgramFiles(installed)) return ProgramFolder(installed, true);
  return ProgramFolder(executableDir);
}

QString ProgramFolder::writableLogsDir(const QString &userDataDir) const {
  const QString own = logsDir();
  const bool ownWritable =
      QFileInfo(own).isDir() ? canWriteIn(own) : canWriteIn(m_root.isEmpty() ? QStringLiteral(".") : m_root);
  if (!m_installed && ownWritable) return own;
  const QString data =
      userDataDir.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : userDataDir;
  return data + QStringLiteral("/logs");
}

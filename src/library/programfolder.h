#pragma once

#include <QString>

// The program's own folder and the files it keeps there. The core never guesses where it is
// installed: the apps pass the folder that `forExecutable` finds, tests and the command line pass
// their own.
class ProgramFolder final {
public:
  explicit ProgramFolder(QString root, bool installed = false)
      : m_root(std::move(root)), m_installed(installed) {}

  // The folder of the program files for an executable in `executableDir`: the executable's own
  // folder in a build tree (stdmib/ beside it), else share/tolvane under the installation prefix
  // (bin/../share/tolvane) when that holds them, else the executable's folder all the same.
  static ProgramFolder forExecutable(const QString &executableDir);

  const QString &root() const { return m_root; }
  // Whether the files are those of an installation (share/tolvane), which belong to the
  // package, not to the user.
  bool isInstalled() const { return m_installed; }
  QString stdmibDir() const { return path(QStringLiteral("stdmib")); }
  QString standardModule() const { return path(QStringLiteral("stdmib/QUANDREL-STANDARD-MIB.mib")); }
  QString replaceList() const { return path(QStringLiteral("replacelist.txt")); }
  QString logsDir() const { return path(QStringLiteral("logs")); }
  QString helpPage() const { return path(QStringLiteral("doc/QuandrelTolvane.htm")); }

  // Where the program writes its logs: logs/ in the program folder while that folder (or an
  // existing logs/) can be written and is not an installation's; otherwise logs/ in the user's
  // data folder. `userDataDir` empty means QStandardPaths' AppDataLocation.
  QString writableLogsDir(const QString &userDataDir = {}) const;

private:
  QString path(const QString &relative) const {
    return m_root.isEmpty() ? relative : m_root + u'/' + relative;
  }

  QString m_root;
  bool m_installed = false;
};

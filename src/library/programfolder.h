#pragma once

#include <QString>

// The program's own folder and the files it keeps there. The core never guesses where it is
// installed: the apps pass the executable's folder, tests and the command line pass their own.
class ProgramFolder final {
public:
  explicit ProgramFolder(QString root) : m_root(std::move(root)) {}

  const QString &root() const { return m_root; }
  QString stdmibDir() const { return path(QStringLiteral("stdmib")); }
  QString standardModule() const { return path(QStringLiteral("stdmib/QUANDREL-STANDARD-MIB.mib")); }
  QString replaceList() const { return path(QStringLiteral("replacelist.txt")); }
  QString logsDir() const { return path(QStringLiteral("logs")); }
  QString helpPage() const { return path(QStringLiteral("doc/QuandrelTolvane.htm")); }

private:
  QString path(const QString &relative) const {
    return m_root.isEmpty() ? relative : m_root + u'/' + relative;
  }

  QString m_root;
};

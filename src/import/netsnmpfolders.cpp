/*
 * Works out the folders net-snmp searches for MIB files: the well-known install folders, kept only
 * where they exist, then replaced, preceded or followed by the folders of a MIBDIRS value. The
 * FileSource overload reads the environment and the home folder and passes them to the testable
 * overload, which calls foldersOfMibDirs.
 */
#include "netsnmpfolders.h"

#include <QDir>

#include "filesource.h"
#include "folderpath.h"

namespace {

void appendOnce(QStringList &list, const QString &folder) {
  if (!list.contains(folder)) list.append(folder);
}

// Windows paths hold ':' after the drive letter, so MIBDIRS lists are split by ';' there.
QChar mibDirsSeparator() {
#ifdef Q_OS_WIN
  return u';';
#else
  return u':';
#endif
}

}  // namespace

QStringList wellKnownMibFolders(const QString &home) {
  QStringList folders;
  if (!home.isEmpty())
    folders.append(folderpath::withTrailingSeparator(home, EmptyFolder::Root) +
                   QStringLiteral(".snmp/mibs/"));
  folders << QStringLiteral("/usr/share/snmp/mibs/") << QStringLiteral("/usr/share/mibs/ietf/")
          << QStringLiteral("/usr/share/mibs/iana/") << QStringLiteral("/usr/share/mibs/irtf/")
          << QStringLiteral("/usr/share/mibs/site/") << QStringLiteral("/var/lib/mibs/ietf/")
          << QStringLiteral("/var/lib/mibs/iana/");
  return folders;
}

QStringList foldersOfMibDirs(const QString &value, const QStringList &defaults, const QString &home,
                             QChar separator) {
  const bool append = value.startsWith(u'+');
  const bool prepend = value.startsWith(u'-');
  QStringList named;
  // Only one leading sign is stripped: "+/a:/b" names "/a/" and "/b/", placed after the defaults.
  for (QStringView part : QStringView(value).mid(append || prepend ? 1 : 0).split(separator)) {
    if (!part.isEmpty())
      // "$HOME" with no home folder leaves an empty name: the root folder, as it always was.
      named.append(folderpath::withTrailingSeparator(part.toString().replace(QStringLiteral("$HOME"), home),
                                                     EmptyFolder::Root));
  }
  QStringList ordered;
  if (append)
    ordered = defaults + named;
  else if (prepend)
    ordered = named + defaults;
  else
    ordered = named;
  QStringList folders;
  // A folder named twice keeps its first place: "-/usr/share/snmp/mibs/" puts it first and drops
  // its later default copy.
  for (const QString &folder : std::as_const(ordered)) appendOnce(folders, folder);
  return folders;
}

QStringList netSnmpMibFolders(const std::optional<QString> &mibdirs, const QString &home,
                              const std::function<bool(const QString &)> &exists) {
  QStringList defaults;
  for (const QString &folder : wellKnownMibFolders(home))
    if (exists(folder)) defaults.append(folder);
  // A MIBDIRS that is set but empty reaches foldersOfMibDirs and yields no folders at all.
  if (!mibdirs) return defaults;
  return foldersOfMibDirs(*mibdirs, defaults, home, mibDirsSeparator());
}

QStringList netSnmpMibFolders(FileSource &files) {
  std::optional<QString> mibdirs;
  // Checking isSet first tells an empty MIBDIRS from an unset one.
  if (qEnvironmentVariableIsSet("MIBDIRS")) mibdirs = qEnvironmentVariable("MIBDIRS");
  return netSnmpMibFolders(mibdirs, QDir::homePath(),
                           [&files](const QString &folder) { return files.stamp(folder).exists; });
}

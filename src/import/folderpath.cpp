/*
 * Adds a trailing separator to folder names and builds the extra module search list: the named
 * folders first, then net-snmp's.
 */
#include "folderpath.h"

#include "netsnmpfolders.h"

namespace folderpath {

QString withTrailingSeparator(const QString &folder, EmptyFolder empty, QChar separator) {
  if (folder.isEmpty()) return empty == EmptyFolder::Root ? QString(separator) : QString();
  if (folder.endsWith(u'/') || folder.endsWith(u'\\')) return folder;
  return folder + separator;
}

QStringList extraMibFolders(const QStringList &named, FileSource &files) {
  return named + netSnmpMibFolders(files);
}

}  // namespace folderpath

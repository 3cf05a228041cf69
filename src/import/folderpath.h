#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

class FileSource;

// What an empty folder name is completed to.
enum class EmptyFolder {
  Current,  // it stays empty: a path made from it is relative to the current folder
  Root,     // it becomes the separator alone, the root folder
};

namespace folderpath {

// `folder` ending in a path separator: unchanged when it already ends in "/" or "\" (folders
// written on Windows keep theirs on every system), else with `separator` appended. An empty
// name is completed as `empty` says.
QString withTrailingSeparator(const QString &folder, EmptyFolder empty, QChar separator = u'/');

// The extra folders of an import, in search order: `named` (the user's own list, as given),
// then net-snmp's folders on this machine (netSnmpMibFolders), existence asked of `files`. The
// editor and the command line both search these after the user and standard folders.
QStringList extraMibFolders(const QStringList &named, FileSource &files);

}  // namespace folderpath

#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class FileSource;

// The folders in which net-snmp's tools look for MIB files, offered to the import as extra
// folders so that modules a net-snmp user already has are found without copying them.

// The folders net-snmp installations keep MIB files in, in the order they are searched:
// ~/.snmp/mibs, /usr/share/snmp/mibs, /usr/share/mibs/{ietf,iana,irtf,site} and
// /var/lib/mibs/{ietf,iana}. `home` is the user's home folder (none when empty). Each ends in "/".
QStringList wellKnownMibFolders(const QString &home);

// The folders a MIBDIRS value names, in net-snmp's syntax: folders split by `separator` (":", or
// ";" on Windows), "$HOME" standing for `home`. A leading "+" adds them after `defaults`, a
// leading "-" before them; otherwise they replace `defaults`, and an empty value names no folder
// at all. Empty parts are skipped, and a folder named twice is kept at its first place. Each
// folder ends in "/" (or the "\" it already ends in).
QStringList foldersOfMibDirs(const QString &value, const QStringList &defaults, const QString &home,
                             QChar separator);

// The net-snmp folders the import searches: those of `mibdirs` (the MIBDIRS variable; nullopt
// when it is not set) over the well-known folders as defaults, of which only those for which
// `exists` holds are kept.
QStringList netSnmpMibFolders(const std::optional<QString> &mibdirs, const QString &home,
                              const std::function<bool(const QString &)> &exists);

// The same for this process: its MIBDIRS and home folder, existence asked of `files`.
QStringList netSnmpMibFolders(FileSource &files);

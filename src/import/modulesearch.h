#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

#include "filesource.h"

// Finding the file that defines an imported module: fixed file names first, then a scan of the
// module headers of a folder's files.

// Receives (message, sub-message) while a search runs.
using SearchProgress = std::function<void(const QString &msg, const QString &submsg)>;

// The text without "--" comments and without its first C-style block comment; used only to
// read module headers.
QString stripcomments(const QString &text);

// The module name a file's header declares, in capitals, or an empty text when the first
// "DEFINITIONS" of the comment-stripped text is not followed by "::=".
QString declaredModuleName(const QString &text);

// Orders file names as folders list them here: ASCII letters folded to small ones, then by
// UTF-16 code units, so a folder gives the same order on every platform.
bool fileNameLess(const QString &a, const QString &b);

// Whether `name` matches the wildcard `pattern` ("*" and "?"), ignoring ASCII letter case.
bool matchesMask(const QString &name, const QString &pattern);

// What the module search knows about folders, kept across imports by the object that owns the
// library (the editor, a command-line run). Each folder's listing and each file's declared
// module are re-read only when the folder's or the file's size or modification time changed;
// within one import (between two beginImport calls) every folder and file is checked once.
class ModuleFileCache {
public:
  explicit ModuleFileCache(FileSource &files) : m_files(&files) {}

  FileSource &files() const { return *m_files; }

  // Starts a new import: stamps are checked again on next use.
  void beginImport() { ++m_generation; }

  // The files of `folder` (a path ending in a separator, or empty for the current folder) in
  // name order.
  const QStringList &listing(const QString &folder);
  // The actual name of the file of `folder` whose name equals `name` without regard to ASCII
  // letter case (the first in name order), or an empty text.
  QString findName(const QString &folder, const QString &name);
  // The module `folder` + `name` declares (declaredModuleName), reading the file only when it
  // changed. `onRead` is called before a file is read. Throws efileerror when it cannot be read.
  QString declaredModule(const QString &folder, const QString &name, const std::function<void()> &onRead);

private:
  struct Header {
    FileStamp stamp;
    quint64 checked = 0;
    QString module;
  };
  struct Folder {
    FileStamp stamp;
    quint64 checked = 0;
    bool listed = false;
    QStringList names;
    QHash<QString, QString> byFoldedName;
    QHash<QString, Header> headers;
  };
  Folder &refresh(const QString &folder);

  FileSource *m_files;
  quint64 m_generation = 1;
  QHash<QString, Folder> m_folders;
};

// Header scan: the full path of the first file (in name order) matching `mask` (a folder
// followed by a wildcard pattern such as "*.mib") whose header declares `module`, or an empty
// text. The chosen file (by file name, ignoring case) is never taken. Reports progress with the
// module name in capitals and the candidate's name for every file it has to read.
QString findmibfile(ModuleFileCache &cache, const QString &module, const QString &mask,
                    const QString &chosenFile, const SearchProgress &progress);

// The file of `module` in `folder` (ending in a separator): the fixed names M.mib, M.my, M.txt,
// MSMI.mib, MSMI.my, M-V1SMI.my, M without its first "-MIB" (or "-mib") plus ".mib", then the
// header scans of *.mib, *.my and *.txt. File names compare without regard to case. Empty when
// none is found.
QString findModuleInFolder(ModuleFileCache &cache, const QString &module, const QString &folder,
                           const QString &chosenFile, const SearchProgress &progress);

#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

#include "filesource.h"
#include "moduleindex.h"

// Finding the file that defines an imported module: fixed file names first, then a scan of the
// module headers of a folder's files.

// Receives (message, sub-message) while a search runs.
using SearchProgress = std::function<void(const QString &message, const QString &detail)>;

// The text without "--" comments and without its first C-style block comment; used only to
// read module headers.
QString stripComments(const QString &text);

// The module name a file's header declares, in capitals, or an empty text when the first
// "DEFINITIONS" of the comment-stripped text is not followed by "::=".
QString declaredModuleName(const QString &text);

// Orders file names as folders list them here (filenameorder).
bool fileNameLess(const QString &a, const QString &b);

// Whether `name` matches the wildcard `pattern` ("*" and "?"), ignoring ASCII letter case. The
// pattern "*." matches the names without a dot: files without an extension, as Windows reads it.
bool matchesMask(const QString &name, const QString &pattern);

// What the module search knows about folders, kept across imports by the object that owns the
// library (the editor, a command-line run). A folder is listed again only when its own stamp
// changed; each file's declared module is read again only when its size or modification time
// changed. Within one import (between two beginImport calls) each folder is checked once.
// With an index folder, what was read is also kept there for later processes (ModuleIndex), with
// the folder's listing, and a folder's own index (ModuleIndex::kFolderIndexName) is used as well.
class ModuleFileCache {
public:
  explicit ModuleFileCache(FileSource &files) : m_files(&files) {}

  FileSource &files() const { return *m_files; }

  // Keeps the module indexes of the searched folders in `indexFolder` (none when empty). A
  // folder's index is read at its first scan and written when what the scan knows differs.
  void setIndexFolder(const QString &indexFolder) { m_indexFolder = indexFolder; }
  const QString &indexFolder() const { return m_indexFolder; }

  // Starts a new import: stamps are checked again on next use, unless a batch is open.
  void beginImport() {
    if (m_batchDepth == 0) ++m_generation;
  }
  // A batch (several files imported by one command) checks each folder once, at its first
  // use in the batch; files changed while the batch runs are noticed by the next batch or
  // single import. Batches nest.
  void beginBatch() {
    if (m_batchDepth++ == 0) ++m_generation;
  }
  void endBatch() {
    if (m_batchDepth > 0) --m_batchDepth;
  }

  // The actual name of the file of `folder` (a path ending in a separator, or empty for the current
  // folder) whose name equals `name` without regard to ASCII
  // letter case (the first in name order), or an empty text.
  QString findName(const QString &folder, const QString &name);
  // The name of the first file of `folder` in name order that matches `pattern`, is not named
  // `ownName` (compared without regard to case) and whose header declares `module` (in
  // capitals); empty when there is none. Files whose stamp changed are read first, each
  // announced through `onRead` (file name). A candidate that cannot be read, or whose name no
  // text stands for, is skipped (takeSkippedFiles) and the scan goes on.
  QString scan(const QString &folder, const QString &pattern, const QString &module, const QString &ownName,
               const std::function<void(const QString &)> &onRead);
  // Whether the file `name` of `folder`, found by its name, may be read as a module: false (and
  // the file skipped, takeSkippedFiles) when it is larger than kMaxScannedBytes or cannot be read.
  bool isReadableModuleFile(const QString &folder, const QString &name);

  // Module searches read no file larger than this: far more than any MIB file holds (a firmware
  // image beside the MIB files, say). Header scans read only the files that match their pattern.
  static constexpr qint64 kMaxScannedBytes = 64 * 1024 * 1024;
  // The files the search passed over since the last call, in the order met, each with why: "N
  // bytes, more than a MIB file holds", the message of a failed read, or that its name is not
  // valid. A file too large or badly named is listed once until it changes; one that cannot be
  // read, at every import that meets it (it may become readable without a change of its stamp).
  struct SkippedFile {
    QString path;
    QString reason;
  };
  QList<SkippedFile> takeSkippedFiles() { return std::exchange(m_skipped, {}); }

private:
  using TextRef = ModuleIndex::TextRef;
  struct File {
    TextRef name;  // in Folder::text
    FileStamp stamp;
    bool known = false;
    TextRef module;           // declared module in capitals, or empty; in Folder::text
    bool unreadable = false;  // its last read failed: read again at the next import
    qint32 cached = -1;       // the cached index's entry of this name, if it has one
  };
  struct Folder {
    FileStamp stamp;
    bool listed = false;
    quint64 listedIn = 0;
    quint64 validatedIn = 0;
    QStringList patternsKnown;  // whose candidates are all known since the stamps were checked
    // The names and modules of `files`. A listing taken from the cached index shares its pool,
    // so a folder left alone costs no text of its own.
    QString text;
    std::vector<File> files;  // in folder order (filenameorder)
    // Names of the listing that no text stands for (FileSource::undecodableNames), until a scan
    // whose pattern they match reports them.
    QStringList undecodable;
    // Known files that declare a module, as (hash of the module, position), sorted.
    std::vector<std::pair<size_t, int>> byModule;
    // Indexes from earlier processes: the cache's read at the folder's first listing, the
    // folder's own at its first scan.
    bool cachedIndexLoaded = false;
    bool ownIndexLoaded = false;
    ModuleIndex cachedIndex;  // as the index folder holds it
    ModuleIndex ownIndex;     // the folder's own
    // Whether later processes may take the listing (not when it followed a link or the folder
    // changed just now), and whether the cache no longer says what this process knows.
    bool listingKept = false;
    bool indexDirty = false;

    QStringView textOf(TextRef ref) const { return QStringView(text).sliced(ref.at, ref.size); }
    // Whether `text` is still the cached index's pool, so that the index's stretches serve here.
    bool sharesIndexPool() const { return text.constData() == cachedIndex.text().constData(); }
    QStringView nameOf(const File &file) const { return textOf(file.name); }
    TextRef add(QStringView value) { return ModuleIndex::appendTo(text, value); }
  };
  Folder &refreshListing(const QString &folder);
  Folder &validate(const QString &folder, const QString &pattern,
                   const std::function<void(const QString &)> &onRead);
  static QString absoluteFolder(const QString &folder);
  void loadCachedIndex(const QString &folder, Folder &f);
  void loadOwnIndex(const QString &folder, Folder &f);
  // The listing as the index keeps it for later processes, when it may.
  static std::optional<ModuleIndex::Listing> keptListing(const Folder &f);
  // Links each file to the cached index's entry of its name.
  static void joinCachedIndex(Folder &f);
  // Drops from the folder's text what no file refers to any more.
  static void compactText(Folder &f);
  void saveListing(Folder &f);
  void saveIndex(Folder &f);
  // Lists a file as skipped, once per import (a file found by its name is a scan's candidate too).
  void skip(const QString &path, const QString &reason);

  FileSource *m_files;
  QString m_indexFolder;
  quint64 m_generation = 1;
  int m_batchDepth = 0;
  QHash<QString, Folder> m_folders;
  QList<SkippedFile> m_skipped;
  QSet<QString> m_skippedPaths;  // listed in the import of m_skippedGeneration
  quint64 m_skippedGeneration = 0;
};

// Header scan: the full path of the first file (in name order) matching `mask` (a folder
// followed by a wildcard pattern such as "*.mib") whose header declares `module`, or an empty
// text. The chosen file (by file name, ignoring case) is never taken. Reports progress with the
// module name in capitals and the candidate's name for every file it has to read.
QString findMibFile(ModuleFileCache &cache, const QString &module, const QString &mask,
                    const QString &chosenFile, const SearchProgress &progress);

// The file of `module` in `folder` (ending in a separator): the fixed names M.mib, M.my, M.txt,
// MSMI.mib, MSMI.my, M-V1SMI.my, M without its first "-MIB" (or "-mib") plus ".mib", then the
// header scans of *.mib, *.my, *.txt and, last, of the files without an extension (vendors ship
// modules so). File names compare without regard to case. A file found by its name that is too
// large or cannot be read is skipped as the scans skip one, and the search goes on. Empty when
// none is found.
QString findModuleInFolder(ModuleFileCache &cache, const QString &module, const QString &folder,
                           const QString &chosenFile, const SearchProgress &progress);

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

#include "filesource.h"
#include "moduleset.h"

// Parsed modules kept on disk for later processes, one file per module file, so that a new
// process loads the tables of an unchanged module instead of reading and parsing it again.
//
// An entry is keyed by the module file's path (as the import names it), size and modification
// time, and by a fingerprint of the parser's sources and the Qt version: it is used only while
// all of them match. Like the module index, a file changed in place without a change of size or
// modification time is not noticed. An entry holds the parse's status texts when the parse
// sent them; a load that needs them uses only such entries.
//
// Entries are outside input: read with a bounded size, checked against a checksum, decoded with
// every count checked against the bytes left, checked for what a parse of the file always gives
// (a module name, import records of this file within its text), and ignored whole when anything
// does not match.
// They are written through a temporary file and a rename, so a reader never sees half of one.
// Nothing depends on the writes succeeding. The folder is kept below a size limit by removing
// the oldest entries.
class ParsedModuleStore {
public:
  // Entry files larger than this are refused unread.
  static constexpr qint64 kMaxFileBytes = 128 * 1024 * 1024;
  static constexpr qint64 kDefaultLimitBytes = 256 * 1024 * 1024;

  // A store that keeps nothing.
  ParsedModuleStore() = default;
  // A store in `folder` (created on the first write), holding at most about `limitBytes`.
  explicit ParsedModuleStore(QString folder, qint64 limitBytes = kDefaultLimitBytes)
      : m_folder(std::move(folder)), m_limit(limitBytes) {}

  const QString &folder() const { return m_folder; }
  bool isEnabled() const { return !m_folder.isEmpty(); }

  // The module parsed from `path` when the store holds it intact for exactly `stamp` (with its
  // status texts when `needStatusTexts`), else null.
  std::shared_ptr<ParsedModule> load(const QString &path, const FileStamp &stamp,
                                     bool needStatusTexts = false) const;
  // Keeps `module` (parsed from module.path with module.stamp) for later processes, unless its
  // file changed too recently for a later change to show in the stamp. Returns whether it was
  // written.
  bool save(const ParsedModule &module);

  // The entry file of the module file `path`.
  QString entryPath(const QString &path) const;

  // The entry of `module` as bytes, and back: null when `bytes` are not a whole, intact entry of
  // `path` with `stamp` written by this build.
  static QByteArray toBytes(const ParsedModule &module);
  static std::shared_ptr<ParsedModule> fromBytes(QByteArrayView bytes, const QString &path,
                                                 const FileStamp &stamp, bool needStatusTexts = false);
  // The part of an entry behind its header and checksum, decoded on its own: null unless it is
  // a whole, well-formed description of a module of `path`. (fromBytes uses it; fuzzing feeds it
  // directly, as random bytes rarely pass a checksum.)
  static std::shared_ptr<ParsedModule> fromPayload(QByteArrayView payload, const QString &path,
                                                   const FileStamp &stamp, bool needStatusTexts = false);

  // The folder of stored parses: "parsed-modules" in the environment variable TOLVANE_CACHE_DIR
  // when set, else in the user's cache folder of the program.
  static QString defaultFolder();

  // When the folder holds more than the limit, removes the oldest entries down to three quarters
  // of it; removes temporary files that writers left behind an hour ago or earlier. save() runs
  // it now and then.
  void prune();

private:
  QString m_folder;
  qint64 m_limit = kDefaultLimitBytes;
};

// Whether two parsed modules hold the same tables (names and contents, in order), module name,
// import lists, status texts, path, stamp and cost: what the import reads of a module.
bool sameParse(const ParsedModule &a, const ParsedModule &b);

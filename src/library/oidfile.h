#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>

#include <functional>
#include <memory>
#include <vector>

#include "importstat.h"
#include "oiddata.h"
#include "vekproperty.h"

class QIODevice;
class TOidFile;

// The library's events: a status line, and a progress report of a message and a sub-message.
using tonstatus = std::function<void(TOidFile *sender, const QString &status)>;
using tonprogress = std::function<void(TOidFile *sender, const QString &msg, const QString &submsg)>;

// An OID library: the ordered, owned entries, the lookup tables and the statistics of the last
// import. Adding an entry replaces the first earlier entry of the same name (through a name
// index, so loading a large file stays linear).
class TOidFile {
public:
  // The one failure loadfromfile reports as a returned message.
  static QString encryptedFileMessage() { return QStringLiteral("Can not open encrypted oid file."); }

  TOidFile();
  ~TOidFile();
  TOidFile(const TOidFile &) = delete;
  TOidFile &operator=(const TOidFile &) = delete;

  int count() const { return FLive; }
  int Getcount() const { return count(); }
  // The entry at `index`, or nullptr outside 0..count()-1. Callers may edit the entry in
  // place, its name included: the next add rebuilds the name index (one pass over the list).
  // Code that only reads entries between many adds should use the const overload
  // (std::as_const(lib).GetOidData(i)), which leaves the index alone.
  TOidData *GetOidData(int index);
  const TOidData *GetOidData(int index) const;
  TOidData *items(int index) { return GetOidData(index); }
  const TOidData *items(int index) const { return GetOidData(index); }

  // Takes ownership of `item`, removes the first earlier entry of the same name (exact
  // UTF-16 comparison) and appends `item`. Returns its position, count() - 1.
  int add(TOidData *item);
  // Frees and removes the entry at `index`; any other index is ignored.
  void remove(int index);
  // Frees and removes every entry `match` accepts, keeping the order of the others: the result
  // of removing them one by one, in a single pass. Returns how many were removed.
  int removeIf(const std::function<bool(const TOidData &)> &match);
  // Frees every entry and every lookup table; events, verbosity and statistics stay.
  void clear();

  TVekPropertyMap &Lookups() { return *FLookups; }
  const TVekPropertyMap &Lookups() const { return *FLookups; }
  timportstat &importstat() { return *FImportstat; }
  const timportstat &importstat() const { return *FImportstat; }

  const tonstatus &onstatus() const { return FOnStatus; }
  void setonstatus(tonstatus handler) { FOnStatus = std::move(handler); }
  const tonprogress &onprogress() const { return FOnProgress; }
  void setonprogress(tonprogress handler) { FOnProgress = std::move(handler); }
  int verbose() const { return FVerbose; }
  void setverbose(int level) { FVerbose = level; }

  // Calls onstatus / onprogress when set.
  void status(const QString &s);
  void progress(const QString &msg, const QString &submsg);

  // Writes the library to `name` as a .vqlib file (nothing is written when `encrypted`). The
  // file is replaced only once the whole document is written. Raises LibraryError on failure.
  void savetofile(const QString &name, bool encrypted = false);
  // The bytes savetofile writes.
  QByteArray savetobytes() const;
  // Reads the file `name` into this library (adding to it). Returns an empty text, or the
  // encrypted-file message for a file that is not XML. A file that cannot be read and every
  // XML error raise LibraryError.
  QString loadfromfile(const QString &name);
  // As loadfromfile, over bytes in memory.
  QString loadfrombytes(const QByteArray &bytes);

  // Lookup management (lookups.cpp).
  // Renames tables shared by several objects to "...multiple...." names; swallows errors.
  void optimizeLookups();
  // Fills `lines` with "description(value)" per row of table `name`; leaves them when absent.
  void fillWithLookup(QStringList &lines, const QString &name);
  // The table under the lower-cased `name`, created when missing.
  TVekProperty *getLookup(const QString &name);
  bool existsLookup(const QString &name) const;

private:
  void writeDocument(QIODevice &device) const;
  QString loadFromDevice(QIODevice &device);
  void rebuildNameIndex();
  void squeeze() const;

  struct Slot {
    std::unique_ptr<TOidData> item;  // null once the entry was replaced
    QString indexedName;             // the name under which the entry sits in the index
  };
  // Entries in list order. Replacing an entry leaves a hole that is squeezed out before the
  // next access by position, so a long run of adds never shifts the list.
  mutable std::vector<Slot> Data;
  int FLive = 0;
  // Positions in Data by entry name, each bucket ascending. Entries handed out for editing
  // may be renamed in place, so the index is rebuilt before the next add after that.
  QHash<QString, QVarLengthArray<size_t, 1>> FNameIndex;
  mutable bool FIndexStale = false;
  // The entry added last, with its name then: its creator may still be filling it in.
  TOidData *FLastAdded = nullptr;
  QString FLastAddedName;

  tonstatus FOnStatus;
  tonprogress FOnProgress;
  int FVerbose = 0;
  std::unique_ptr<TVekPropertyMap> FLookups;
  std::unique_ptr<timportstat> FImportstat;
};

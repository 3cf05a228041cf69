#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "entrynameindex.h"
#include "lookupindex.h"
#include "lookupstore.h"
#include "oidentry.h"
#include "savefile.h"

class QIODevice;

// An OID library: the ordered, owned entries and the lookup tables, nothing else. Adding an
// entry replaces the first earlier entry of the same name (through a name index, so loading a
// large file stays linear).
class OidLibrary {
public:
  // The one failure loadFile reports as a returned message.
  static QString encryptedFileMessage() { return QStringLiteral("Can not open encrypted oid file."); }

  OidLibrary();
  ~OidLibrary();
  OidLibrary(const OidLibrary &) = delete;
  OidLibrary &operator=(const OidLibrary &) = delete;

  int count() const { return m_live; }
  // The entry at `index`, or nullptr outside 0..count()-1. Callers may edit the entry in
  // place, its name included: the next add rebuilds the name index (one pass over the list).
  // Code that only reads entries between many adds should use the const overload
  // (std::as_const(lib).entry(i)), which leaves the index alone.
  OidEntry *entry(int index);
  const OidEntry *entry(int index) const;

  // Takes `item` over, removes the first earlier entry of the same name (exact UTF-16
  // comparison) and appends `item`. Returns its position, count() - 1; a null `item` is
  // ignored and gives -1.
  int add(std::unique_ptr<OidEntry> item);
  // Frees and removes the entry at `index`; any other index is ignored.
  void remove(int index);
  // Frees and removes every entry `match` accepts, keeping the order of the others: the result
  // of removing them one by one, in a single pass. Returns how many were removed.
  int removeIf(const std::function<bool(const OidEntry &)> &match);
  // Frees every entry and every lookup table.
  void clear();
  // Hands every entry over in order; the library is left without entries (its lookup tables
  // stay). With setEntries, a caller can put a library back into an earlier state.
  std::vector<std::unique_ptr<OidEntry>> takeEntries();
  // Replaces the entries by `entries`, in order and as they are: unlike add, an entry does not
  // replace an earlier one of its name, so entries of one name all stay.
  void setEntries(std::vector<std::unique_ptr<OidEntry>> entries);

  LookupStore &lookups() { return *m_lookups; }
  const LookupStore &lookups() const { return *m_lookups; }
  // The lookup tables by content: derived from this library's tables and valid with them only,
  // so it lives beside them and is kept across imports into this library (each import finds
  // equal tables through it instead of scanning the map).
  LookupIndex &lookupIndex() { return *m_lookupIndex; }

  // Writes the library to `name` as a .vqlib file, as saveFile does: a regular file is replaced
  // only once the whole document is written (or rewritten in place, its old content put back
  // on failure); devices and FIFOs are refused or written into as `special` says. Raises
  // LibraryError on failure; a lookup table whose name could not be read back as an element
  // name is refused before the file is touched.
  void saveToFile(const QString &name, SpecialTarget special = SpecialTarget::Refuse) const;
  // The bytes saveToFile writes.
  QByteArray saveToBytes() const;
  // Writes those bytes to an open device (standard output, say). Raises LibraryError as
  // saveToFile does; the refusal of a lookup table name comes before anything is written.
  void write(QIODevice &device) const;
  // Reads the file `name` into this library (adding to it). Returns an empty text, or the
  // encrypted-file message for a file that is not XML (with the reason added for an empty
  // file). A file that cannot be read or is no regular file (a FIFO is refused without waiting
  // for a writer), every XML error and a document of a version other than 1 or 2 raise
  // LibraryError; the library is left as it was then.
  QString loadFile(const QString &name);
  // As loadFile, over bytes in memory.
  QString loadBytes(const QByteArray &bytes);

  // Lookup management (lookups.cpp).
  // Renames tables shared by several objects to "...multiple...." names; swallows errors.
  void optimizeLookups();
  // Fills `lines` with "description(value)" per row of table `name` that holds a cell; leaves
  // them when the table is absent.
  void fillWithLookup(QStringList &lines, const QString &name);
  // The table under the lower-cased `name`, created when missing.
  NamedLookup *lookupTable(const QString &name);
  bool hasLookup(const QString &name) const;

private:
  void writeDocument(QIODevice &device) const;
  void checkLookupNames(const QString &fileName) const;
  QString loadFromDevice(QIODevice &device, const QString &name);
  void rebuildNameIndex();
  void squeeze() const;

  // Entries in list order. Replacing an entry leaves a hole (null) that is squeezed out before
  // the next access by position, so a long run of adds never shifts the list.
  mutable EntryNameIndex::Entries Data;
  int m_live = 0;
  // Positions in Data by entry name. Entries handed out for editing may be renamed in place,
  // so the index is rebuilt before the next add after that.
  EntryNameIndex m_nameIndex{Data};
  mutable bool m_indexStale = false;
  // The entry added last, with its name then: its creator may still be filling it in.
  OidEntry *m_lastAdded = nullptr;
  QString m_lastAddedName;

  std::unique_ptr<LookupStore> m_lookups;
  std::unique_ptr<LookupIndex> m_lookupIndex;
};

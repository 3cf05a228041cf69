#pragma once

#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <utility>
#include <vector>

class XmlElement;
class NamedLookup;
class LookupStore;

// Flags of a lookup table (bit positions as stored). The system never sets one; they matter
// to the XML form and to which tables are saved.
enum class LookupFlag {
  Encrypted = 0,
  Inherited = 1,
  Empty = 2,
  DontSave = 3,
  Revert = 4,
  Masked = 5,
};
using LookupFlags = unsigned;  // bit set of LookupFlag
constexpr LookupFlags flagBit(LookupFlag flag) {
  return 1u << unsigned(flag);
}

// A grid of texts: column 0 holds a row's value, column 1 its description. Cells are kept
// sparsely, so a grid read from a file costs memory for its written cells only.
// Row positions outside the grid raise LibraryError.
class LookupTable {
public:
  // Limits on the size a file may give a grid; a cell beyond them fails the read.
  static constexpr int kMaxRowsFromXml = 1'000'000;
  static constexpr int kMaxColsFromXml = 1'000;

  LookupTable(NamedLookup *owner, int columns);

  void setSize(int rows, int columns);
  void addRow();
  void addColumn();
  void clear();
  void assign(const LookupTable &List);

  int rowCount() const { return m_rowCount; }
  int columnCount() const { return m_columnCount; }
  int lastRow() const { return m_rowCount - 1; }
  int lastColumn() const { return m_columnCount - 1; }

  QString cell(int row, int column) const;
  QString value(int i) const;
  void setValue(int i, const QString &value);
  QString description(int i) const;
  void setDescription(int i, const QString &value);

  bool isUsageList() const { return m_isUsageList; }
  void setUsageList(bool on) { m_isUsageList = on; }
  bool changed() const { return m_changed; }
  // True when every cell is empty.
  bool allCellsEmpty() const;

  void saveToXml(XmlElement *Node, LookupFlags Flags, bool maskSecrets) const;
  void loadFromXml(XmlElement *Node, LookupFlags Flags);

private:
  static quint64 key(int row, int col) { return (quint64(quint32(row)) << 32) | quint32(col); }
  [[noreturn]] void rangeError(const char *what, int pos) const;
  void setCell(int row, int col, const QString &value);
  void touchOwner();
  void countChange();  // in the revision of the map holding the table

  std::map<quint64, QString> m_data;  // non-empty cells, row-major order
  int m_rowCount = 0;
  bool m_changed = false;
  int m_columnCount;
  NamedLookup *m_owner;
  bool m_isUsageList = false;
  bool m_debugEnabled = false;
};

// One lookup table: its cells, a second list of the same width that only lives in memory
// (row 0, column 0 records which further objects share the table), flags and use state.
class NamedLookup {
public:
  explicit NamedLookup(int columns = 1);
  NamedLookup(const NamedLookup &) = delete;
  NamedLookup &operator=(const NamedLookup &) = delete;

  LookupTable &table() { return m_data; }
  const LookupTable &table() const { return m_data; }
  LookupTable &usage() { return m_usage; }
  const LookupTable &usage() const { return m_usage; }
  LookupFlags flags() const { return m_flags; }
  void setFlags(LookupFlags flags) { m_flags = flags; }
  bool unused() const { return m_unused; }
  // The revision of the holding map (LookupStore::revision) at the table's last change.
  quint64 changedAt() const { return m_changedAt; }
  // The changedAt of the table when OidLibrary::optimizeLookups last looked at it and kept it.
  quint64 keptAt() const { return m_keptAt; }
  void setKeptAt(quint64 revision) { m_keptAt = revision; }
  LookupStore *store() const { return m_owner; }

  void addRow() { m_data.addRow(); }
  int rowCount() const { return m_data.rowCount(); }
  int columnCount() const { return m_data.columnCount(); }
  QString value(int i) const { return m_data.value(i); }
  void setValue(int i, const QString &value) { m_data.setValue(i, value); }
  QString description(int i) const { return m_data.description(i); }
  void setDescription(int i, const QString &value) { m_data.setDescription(i, value); }

  void assign(const NamedLookup &prop);
  bool hasNoData() const;

  void saveToXml(XmlElement *Node, bool maskSecrets) const;
  void loadFromXml(XmlElement *Node);

  // "Property \"key\": " when the table belongs to a map, else empty: the start of its errors.
  QString errorNamePart() const;

private:
  friend class LookupTable;
  friend class LookupStore;

  LookupTable m_data;
  LookupTable m_usage;
  LookupFlags m_flags = 0;
  bool m_unused = true;
  quint64 m_changedAt = 0;
  quint64 m_keptAt = ~quint64(0);
  LookupStore *m_owner = nullptr;
};

// The named lookup tables, sorted by key in code-unit order. Owns its tables. Every operation
// holds the map's re-entrant lock.
class LookupStore {
public:
  LookupStore();
  ~LookupStore();
  LookupStore(const LookupStore &) = delete;
  LookupStore &operator=(const LookupStore &) = delete;

  int count() const;
  // The table under exactly `index`; a missing key gets a new empty one-column table.
  NamedLookup *lookup(const QString &index);
  // Stores `value` (taking ownership) under `index`, freeing a table already stored there.
  void setLookup(const QString &index, NamedLookup *value);
  // Whether the key `name`, with A-Z lower-cased, is present.
  bool contains(const QString &name) const;
  int indexOf(const QString &key) const;
  void remove(const QString &key);
  void clear();
  QString keyAt(int index) const;
  NamedLookup *lookupAt(int index) const;

  void saveToXml(XmlElement *node, const QStringList *skippedKeys = nullptr, bool maskSecrets = false) const;
  void loadFromXml(XmlElement *node);

  bool lockingEnabled() const { return m_lockingEnabled; }
  void setLockingEnabled(bool on) { m_lockingEnabled = on; }

  // Grows with every change of the map or of the cells and sizes of its tables, so that what is
  // derived from the tables (LookupIndex) can tell whether it is still current.
  quint64 revision() const { return m_revision; }

private:
  friend class NamedLookup;
  friend class LookupTable;
  using Entry = std::pair<QString, std::unique_ptr<NamedLookup>>;

  class Lock;
  std::vector<Entry>::const_iterator lowerBound(const QString &key) const;
  QString keyOf(const NamedLookup *prop) const;

  std::vector<Entry> m_entries;
  quint64 m_revision = 0;
  bool m_lockingEnabled = true;
  mutable QRecursiveMutex m_lock;
};

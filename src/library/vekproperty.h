#pragma once

#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <utility>
#include <vector>

class TXMLItem;
class TVekProperty;
class TVekPropertyMap;

// Flags of a lookup table (bit positions as stored). The system never sets one; they matter
// to the XML form and to which tables are saved.
enum TVekPropertyFlag {
  ppfEncrypted = 0,
  ppfInherited = 1,
  ppfEmpty = 2,
  ppfDontSave = 3,
  ppfRevert = 4,
  ppfMasked = 5,
};
using TVekPropertyFlags = unsigned;  // bit set of TVekPropertyFlag
constexpr TVekPropertyFlags flagBit(TVekPropertyFlag flag) {
  return 1u << unsigned(flag);
}

// A grid of texts: column 0 holds a row's value, column 1 its description. Cells are kept
// sparsely, so a grid read from a file costs memory for its written cells only.
// Row positions outside the grid raise LibraryError.
class TVekInternalList {
public:
  // Limits on the size a file may give a grid; a cell beyond them fails the read.
  static constexpr int kMaxRowsFromXml = 1'000'000;
  static constexpr int kMaxColsFromXml = 1'000;

  TVekInternalList(TVekProperty *owner, int colcount);

  void SetSize(int RowCnt, int ColCnt);
  void AddRow();
  void AddColumn();
  void Clear();
  void Assign(const TVekInternalList &List);

  int RowCount() const { return FRowCount; }
  int ColCount() const { return FColCount; }
  int MaxRowNum() const { return FRowCount - 1; }
  int MaxColNum() const { return FColCount - 1; }

  QString GetData(int RowNum, int ColNum) const;
  QString Strings(int i) const;
  void setStrings(int i, const QString &value);
  QString Values(int i) const { return Strings(i); }
  void setValues(int i, const QString &value) { setStrings(i, value); }
  QString Descriptions(int i) const;
  void setDescriptions(int i, const QString &value);

  bool IsLookupList() const { return FIsLookupList; }
  void setIsLookupList(bool on) { FIsLookupList = on; }
  bool Changed() const { return FFChanged; }
  // True when every cell is empty.
  bool AllCellsEmpty() const;

  void SaveToXML(TXMLItem *Node, TVekPropertyFlags Flags, bool maskpassword) const;
  void LoadFromXML(TXMLItem *Node, TVekPropertyFlags Flags);

private:
  static quint64 key(int row, int col) { return (quint64(quint32(row)) << 32) | quint32(col); }
  [[noreturn]] void rangeError(const char *what, int pos) const;
  void setCell(int row, int col, const QString &value);
  void touchOwner();

  std::map<quint64, QString> FData;  // non-empty cells, row-major order
  int FRowCount = 0;
  bool FFChanged = false;
  int FColCount;
  TVekProperty *FOwner;
  bool FIsLookupList = false;
  bool FDebugEnabled = false;
};

// One lookup table: its cells, a second list of the same width that only lives in memory
// (row 0, column 0 records which further objects share the table), flags and use state.
class TVekProperty {
public:
  explicit TVekProperty(int colcount = 1);
  TVekProperty(const TVekProperty &) = delete;
  TVekProperty &operator=(const TVekProperty &) = delete;

  TVekInternalList &DataList() { return FData; }
  const TVekInternalList &DataList() const { return FData; }
  TVekInternalList &LookupList() { return FLookup; }
  const TVekInternalList &LookupList() const { return FLookup; }
  TVekPropertyFlags FlagSet() const { return FFlagSet; }
  void setFlagSet(TVekPropertyFlags flags) { FFlagSet = flags; }
  bool Unused() const { return FUnused; }
  TVekPropertyMap *Owner() const { return FOwner; }

  void AddRow() { FData.AddRow(); }
  int RowCount() const { return FData.RowCount(); }
  int ColCount() const { return FData.ColCount(); }
  QString Strings(int i) const { return FData.Strings(i); }
  void setStrings(int i, const QString &value) { FData.setStrings(i, value); }
  QString Descriptions(int i) const { return FData.Descriptions(i); }
  void setDescriptions(int i, const QString &value) { FData.setDescriptions(i, value); }

  void Assign(const TVekProperty &prop);
  bool HasNoData() const;

  void SaveToXML(TXMLItem *Node, bool maskpassword) const;
  void LoadFromXML(TXMLItem *Node);

  // "Property \"key\": " when the table belongs to a map, else empty: the start of its errors.
  QString errorNamePart() const;

private:
  friend class TVekInternalList;
  friend class TVekPropertyMap;

  TVekInternalList FData;
  TVekInternalList FLookup;
  TVekPropertyFlags FFlagSet = 0;
  bool FUnused = true;
  TVekPropertyMap *FOwner = nullptr;
};

// The named lookup tables, sorted by key in code-unit order. Owns its tables. Every operation
// holds the map's re-entrant lock.
class TVekPropertyMap {
public:
  TVekPropertyMap();
  ~TVekPropertyMap();
  TVekPropertyMap(const TVekPropertyMap &) = delete;
  TVekPropertyMap &operator=(const TVekPropertyMap &) = delete;

  int Count() const;
  // The table under exactly `index`; a missing key gets a new empty one-column table.
  TVekProperty *getitem(const QString &index);
  TVekProperty *Item(const QString &index) { return getitem(index); }
  // Stores `value` (taking ownership) under `index`, freeing a table already stored there.
  void setitem(const QString &index, TVekProperty *value);
  // Whether the key `name`, with A-Z lower-cased, is present.
  bool Exists(const QString &name) const;
  int IndexOf(const QString &key) const;
  void Delete(const QString &key);
  void Clear();
  QString getnames(int index) const;
  TVekProperty *getproperties(int index) const;
  QString Names(int index) const { return getnames(index); }
  TVekProperty *Properties(int index) const { return getproperties(index); }

  void SaveToXml(TXMLItem *node, const QStringList *skiplist = nullptr, bool maskpassword = false) const;
  void LoadFromXml(TXMLItem *node);

  bool LockingEnabled() const { return fLockingEnabled; }
  void setLockingEnabled(bool on) { fLockingEnabled = on; }

private:
  friend class TVekProperty;
  using Entry = std::pair<QString, std::unique_ptr<TVekProperty>>;

  class Lock;
  std::vector<Entry>::const_iterator lowerBound(const QString &key) const;
  QString keyOf(const TVekProperty *prop) const;

  std::vector<Entry> fdata;
  bool fLockingEnabled = true;
  mutable QRecursiveMutex fLock;
};

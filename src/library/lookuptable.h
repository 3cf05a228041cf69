#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>
#include <vector>

class NamedLookup;
class XmlElement;

// flags of a lookup table (bit positions as stored). The program never sets one; they are kept
// because library files carry them (read and written back by name) and DontSave decides which
// tables are saved.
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
  ~LookupTable();
  LookupTable(const LookupTable &) = delete;
  LookupTable &operator=(const LookupTable &) = delete;

  void setSize(int rows, int columns);
  void addRow();
  void addColumn();
  void clear();
  void assign(const LookupTable &other);
  // Whether the cells, the size and the kind of list are those of `other` (what assign copies).
  bool sameContent(const LookupTable &other) const;

  int rowCount() const { return m_rowCount; }
  int columnCount() const { return m_columnCount; }
  int lastRow() const { return m_rowCount - 1; }
  int lastColumn() const { return m_columnCount - 1; }

  QString cell(int row, int column) const;
  QString value(int i) const;
  void setValue(int i, const QString &value);
  QString description(int i) const;
  void setDescription(int i, const QString &value);

  // A row that holds at least one non-empty cell: its position and its cells from column 0
  // through its last non-empty one.
  struct FilledRow {
    int row;
    QStringList cells;
  };
  // The rows that hold a cell, in row order. The work follows the cells stored, not the size
  // of the grid: a file may give a grid a million rows with one cell in it.
  std::vector<FilledRow> filledRows() const;

  bool isUsageList() const { return m_isUsageList; }
  void setUsageList(bool on) { m_isUsageList = on; }
  bool changed() const { return m_changed; }
  // True when every cell is empty.
  bool allCellsEmpty() const;

  void saveToXml(XmlElement *node, LookupFlags flags, bool maskSecrets) const;
  void loadFromXml(XmlElement *node, LookupFlags flags);
  // loadFromXml in steps, for a reader that frees each child element once it is read:
  // beginLoad, loadChild for every child of the table's element in order, then endLoad with
  // the element's text (taken as the single value when there was no child).
  void beginLoad();
  void loadChild(const XmlElement *child);
  void endLoad(const QString &text);

private:
  // A non-empty cell; `key` orders the cells row by row.
  struct Cell {
    quint64 key = 0;
    QString text;
  };

  static quint64 key(int row, int col) { return (quint64(quint32(row)) << 32) | quint32(col); }
  static int rowOf(quint64 key) { return int(key >> 32); }
  static int columnOf(quint64 key) { return int(key & 0xffffffffu); }
  [[noreturn]] void rangeError(const char *what, int pos) const;
  void setCell(int row, int col, const QString &value);
  void touchOwner();
  // Counts a change in the revision of the map holding the table and clears its kept mark.
  void countChange();

  // The cells are one array, grown by doubling and freed when the last cell goes: a table costs
  // no allocation until it holds a cell, and one small block for a single value.
  const Cell *cellsBegin() const { return m_cells.get(); }
  const Cell *cellsEnd() const { return m_cells.get() + m_cellCount; }
  // Position of the first cell whose key is not below `k`.
  int lowerBound(quint64 k) const;
  void insertCell(int at, quint64 k, const QString &text);
  void eraseCell(int at);
  // Drops the cells outside the grid's size.
  void dropCellsOutside();
  // Sorts the cells read in file order, the last of one position winning, and drops the
  // empty ones (a later empty cell clears the position).
  void settleLoadedCells();

  std::unique_ptr<Cell[]> m_cells;
  int m_cellCount = 0;
  int m_rowCount = 0;
  int m_columnCount;
  bool m_changed = false;
  bool m_isUsageList = false;
  bool m_loadedChild = false;     // while loading: a child element was read
  bool m_unsettledCells = false;  // while loading: cells were read out of order or empty
  NamedLookup *m_owner;
};

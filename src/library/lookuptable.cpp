/*
 * Stores a sparse text grid as one array of non-empty cells, sorted by a 64-bit key that packs the
 * row above the column, so finding a cell is a binary search and each edit shifts the array.
 * Writes go through setCell, which inserts, overwrites or erases a cell and then reports the
 * change to the owning NamedLookup, whose store's revision grows. Reading XML runs beginLoad,
 * loadChild for each child and endLoad: cells that arrive in key order are appended at once, and
 * any others are gathered unsorted and settled once at the end. Row positions outside the grid
 * throw LibraryError, whose message carries the owner's key.
 */
#include "lookuptable.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "asciitext.h"
#include "libraryerror.h"
#include "lookupstore.h"
#include "namedlookup.h"
#include "xmlelement.h"

namespace {

// The decimal value of attribute `name` ("name=value" texts; name A-Z folded), 0 when the
// attribute is missing or not a number (a value outside int counts as not a number).
int intParam(const QStringList &params, QStringView name) {
  // Only the first attribute with a matching name decides, so a bad value there gives 0 even when
  // a later one is valid. For example, "row=5000000000" parses as a qlonglong but lies above int's
  // range, so the row reads as 0.
  for (const QString &param : params) {
    const qsizetype eq = param.indexOf(u'=');
    if (eq < 0 || !asciitext::equalsNoCase(QStringView(param).first(eq), name)) continue;
    bool ok = false;
    const qlonglong value = QStringView(param).mid(eq + 1).toLongLong(&ok);
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return 0;
    return int(value);
  }
  return 0;
}

}  // namespace

// Negative column counts become 0; the grid starts with no rows and no cell array.
LookupTable::LookupTable(NamedLookup *owner, int columns)
    : m_columnCount(std::max(columns, 0)), m_owner(owner) {}

LookupTable::~LookupTable() = default;

// Marks the owning table as used before counting the change; an ownerless table, such as the
// shared empty usage list, does neither.
void LookupTable::touchOwner() {
  if (m_owner) m_owner->m_unused = false;
  countChange();
}

// Clearing the kept mark and growing the store's revision lets whatever is derived from the store
// see that this table changed.
void LookupTable::countChange() {
  if (!m_owner) return;
  m_owner->m_keptUnchanged = false;
  if (m_owner->m_owner) ++m_owner->m_owner->m_revision;
}

// Cells are sorted by key, that is by row and then by column, so the result is also where a new
// cell with key k must be inserted.
int LookupTable::lowerBound(quint64 k) const {
  const Cell *at =
      std::lower_bound(cellsBegin(), cellsEnd(), k, [](const Cell &c, quint64 v) { return c.key < v; });
  return int(at - cellsBegin());
}

void LookupTable::insertCell(int at, quint64 k, const QString &text) {
  // The array holds at least the next power of two of the cell count.
  if (!m_cells || m_cellCount == int(std::bit_ceil(unsigned(m_cellCount)))) {
    // A full array holds exactly a power of two of cells. At 4 cells the fifth gets a new array of
    // 8, and cells six through eight then fit without growing; a null array gets one slot.
    auto grown = std::make_unique<Cell[]>(std::bit_ceil(unsigned(m_cellCount) + 1));
    std::move(cellsBegin(), cellsEnd(), grown.get());
    m_cells = std::move(grown);
  }
  Cell *cells = m_cells.get();
  // Shifting the cells from `at` up by one needs the free slot that the growth step guarantees.
  std::move_backward(cells + at, cells + m_cellCount, cells + m_cellCount + 1);
  cells[at].key = k;
  cells[at].text = text;
  ++m_cellCount;
}

void LookupTable::eraseCell(int at) {
  Cell *cells = m_cells.get();
  std::move(cells + at + 1, cells + m_cellCount, cells + at);
  --m_cellCount;
  // Freeing the array at zero cells keeps an empty table allocation-free; otherwise the moved-from
  // tail slot is cleared so that its string releases its memory.
  if (m_cellCount == 0)
    m_cells.reset();
  else
    cells[m_cellCount].text = QString();
}

void LookupTable::dropCellsOutside() {
  Cell *cells = m_cells.get();
  // remove_if keeps the kept cells in their order, so the array stays sorted; the capacity stays
  // and only the count drops.
  Cell *kept = std::remove_if(cells, cells + m_cellCount, [this](const Cell &c) {
    return rowOf(c.key) >= m_rowCount || columnOf(c.key) >= m_columnCount;
  });
  // Releases the texts left in the slots past the kept cells.
  for (Cell *c = kept; c != cells + m_cellCount; ++c) c->text = QString();
  m_cellCount = int(kept - cells);
  if (m_cellCount == 0) m_cells.reset();
}

void LookupTable::setSize(int rows, int columns) {
  // The change is counted even when the size stays the same. Cells are dropped only when a
  // dimension gets smaller, so growing never touches the array, and negative sizes clamp to 0.
  countChange();
  const bool shrinks = rows < m_rowCount || columns < m_columnCount;
  m_rowCount = std::max(rows, 0);
  m_columnCount = std::max(columns, 0);
  if (shrinks) dropCellsOutside();
}

void LookupTable::addRow() {
  ++m_rowCount;
  touchOwner();
}

void LookupTable::addColumn() {
  ++m_columnCount;
  touchOwner();
}

// The column count is kept, so a cleared one-column table is still one column wide.
void LookupTable::clear() {
  countChange();
  m_cells.reset();
  m_cellCount = 0;
  m_unsettledCells = false;
  m_rowCount = 0;
  m_changed = false;
}

void LookupTable::assign(const LookupTable &other) {
  if (&other != this) {
    // A fresh array sized to bit_ceil of the count keeps the capacity rule that insertCell relies
    // on. Self-assignment skips the copy but, like any assign, still clears the changed mark and
    // counts a change.
    std::unique_ptr<Cell[]> cells;
    if (other.m_cellCount > 0) {
      cells = std::make_unique<Cell[]>(std::bit_ceil(unsigned(other.m_cellCount)));
      std::copy(other.cellsBegin(), other.cellsEnd(), cells.get());
    }
    m_cells = std::move(cells);
    m_cellCount = other.m_cellCount;
    m_rowCount = other.m_rowCount;
    m_columnCount = other.m_columnCount;
    m_isUsageList = other.m_isUsageList;
  }
  m_changed = false;
  touchOwner();
}

bool LookupTable::sameContent(const LookupTable &other) const {
  // Keys and texts are compared cell by cell and the changed mark is ignored; empty cells are
  // never stored, so equal grids have equal arrays.
  return m_rowCount == other.m_rowCount && m_columnCount == other.m_columnCount &&
         m_isUsageList == other.m_isUsageList &&
         std::equal(cellsBegin(), cellsEnd(), other.cellsBegin(), other.cellsEnd(),
                    [](const Cell &a, const Cell &b) { return a.key == b.key && a.text == b.text; });
}

void LookupTable::rangeError(const char *what, int pos) const {
  const QString namePart = m_owner ? m_owner->errorNamePart() : QString();
  // The message ends with the position and then the last row in parentheses: row 5 on a three-row
  // table gives "...Row index out of bounds: 5(2)".
  throw LibraryError(namePart + QStringLiteral("TVekInternalList.") + QLatin1StringView(what) +
                     QString::number(pos) + u'(' + QString::number(lastRow()) + u')');
}

QString LookupTable::cell(int row, int column) const {
  // An out-of-range row throws, but an out-of-range column, or a position without a stored cell,
  // gives an empty string.
  if (row < 0 || row >= m_rowCount) rangeError("GetData: Row index out of bounds: ", row);
  if (column < 0 || column >= m_columnCount) return QString();
  const quint64 k = key(row, column);
  const int at = lowerBound(k);
  return at < m_cellCount && m_cells[size_t(at)].key == k ? m_cells[size_t(at)].text : QString();
}

void LookupTable::setCell(int row, int col, const QString &value) {
  // Neither row nor column is checked here; the public setters check the row and widen the grid
  // before calling.
  const quint64 k = key(row, col);
  const int at = lowerBound(k);
  const bool found = at < m_cellCount && m_cells[size_t(at)].key == k;
  // Writing an empty text where no cell exists changes nothing, because an empty cell is never
  // stored.
  const bool same = found ? m_cells[size_t(at)].text == value : value.isEmpty();
  if (!same) {
    if (value.isEmpty())
      eraseCell(at);
    else if (!found)
      insertCell(at, k, value);
    else
      m_cells[size_t(at)].text = value;
    // Edits of a usage list never set the changed mark.
    if (!m_isUsageList) m_changed = true;
  }
  // The owner is touched even when the value was already the same.
  touchOwner();
}

QString LookupTable::value(int i) const {
  // An empty grid reads as an empty value instead of throwing, unlike description.
  if (m_rowCount == 0) return QString();
  if (i < 0 || i >= m_rowCount) rangeError("GetValues: List index out of bounds: ", i);
  return cell(i, 0);
}

void LookupTable::setValue(int i, const QString &value) {
  // Writing row 0 of an empty grid first adds that row; any other position outside the grid
  // throws. A grid with no columns gets its value column.
  if (i == 0 && m_rowCount == 0) addRow();
  if (i < 0 || i >= m_rowCount) rangeError("SetValues: List index out of bounds: ", i);
  if (m_columnCount == 0) addColumn();
  setCell(i, 0, value);
}

QString LookupTable::description(int i) const {
  if (i < 0 || i >= m_rowCount) rangeError("GetDescriptions: List index out of bounds: ", i);
  // A one-column table has no description column, so its description is its value.
  return cell(i, m_columnCount > 1 ? 1 : 0);
}

void LookupTable::setDescription(int i, const QString &value) {
  // Like setValue, but the grid is widened to two columns first so that the description has a
  // column.
  if (i == 0 && m_rowCount == 0) addRow();
  if (i < 0 || i >= m_rowCount) rangeError("SetDescriptions: List index out of bounds: ", i);
  while (m_columnCount < 2) addColumn();
  setCell(i, 1, value);
}

std::vector<LookupTable::FilledRow> LookupTable::filledRows() const {
  // One pass over the stored cells: they arrive row by row, so a new FilledRow starts whenever the
  // row changes. Missing columns are padded with empty texts: cells (3,0) "a" and (3,2) "b" give
  // row 3 with "a", "", "b".
  std::vector<FilledRow> rows;
  for (const Cell *c = cellsBegin(); c != cellsEnd(); ++c) {
    const QString &text = c->text;
    const int row = rowOf(c->key);
    const int col = columnOf(c->key);
    // Cells that lie outside the current size are skipped.
    if (row >= m_rowCount || col >= m_columnCount) continue;
    if (rows.empty() || rows.back().row != row) rows.push_back({row, {}});
    QStringList &cells = rows.back().cells;
    while (cells.size() < col) cells.append(QString());
    cells.append(text);
  }
  return rows;
}

bool LookupTable::allCellsEmpty() const {
  // Empty texts are never stored, so having no stored cell means every cell is empty.
  return m_cellCount == 0;
}

void LookupTable::saveToXml(XmlElement *node, LookupFlags flags, bool maskSecrets) const {
  // Texts become "*****" only when the caller asks for masking and the table carries the Masked
  // flag.
  const bool masked = maskSecrets && (flags & flagBit(LookupFlag::Masked));
  // Any flag forces the cell form, even for a single value.
  if (m_rowCount <= 1 && m_columnCount <= 1 && flags == 0) {
    // A single value is the table element's own text.
    const bool hasValue = m_cellCount > 0 && m_cells[0].key == key(0, 0);
    node->setText(hasValue ? m_cells[0].text : QString());
    return;
  }
  // One "cell" child is written per stored cell. The row attribute appears only when there is more
  // than one row, and col only when there is more than one column, because a missing attribute
  // reads back as 0.
  for (const Cell *c = cellsBegin(); c != cellsEnd(); ++c) {
    XmlElement *cell = node->addChild();
    cell->setName(QStringLiteral("cell"));
    if (m_rowCount > 1) cell->attributes().append(QStringLiteral("row=") + QString::number(rowOf(c->key)));
    if (m_columnCount > 1)
      cell->attributes().append(QStringLiteral("col=") + QString::number(columnOf(c->key)));
    cell->setText(masked ? QStringLiteral("*****") : c->text);
  }
}

void LookupTable::loadFromXml(XmlElement *node, LookupFlags) {
  beginLoad();
  for (int i = 0; i < node->childCount(); ++i) loadChild(node->childAt(i));
  endLoad(node->text());
}

void LookupTable::beginLoad() {
  // clear keeps the column count; a table with no columns gets one, so that a value in column 0
  // fits.
  clear();
  if (m_columnCount == 0) m_columnCount = 1;
  m_loadedChild = false;
}

void LookupTable::loadChild(const XmlElement *child) {
  // Any child, even one that is not a "cell", stops the element's own text from being taken as the
  // single value.
  m_loadedChild = true;
  if (child->name() != u"cell") return;
  const int row = intParam(child->attributes(), u"row");
  const int col = intParam(child->attributes(), u"col");
  if (row < 0 || col < 0 || row >= kMaxRowsFromXml || col >= kMaxColsFromXml) {
    // The table keeps the cells read so far.
    settleLoadedCells();
    const QString namePart = m_owner ? m_owner->errorNamePart() : QString();
    const QString nodeName = child->parent() ? child->parent()->name() : QString();
    throw LibraryError(namePart +
                       QStringLiteral("TVekInternalList.LoadFromXML: Wrong XML structure in Node: ") +
                       nodeName + QStringLiteral(", SubNode: ") + child->name());
  }
  // Only grows the grid, so no cell is dropped while the read ones are unsorted.
  if (col > lastColumn()) setSize(lastRow() + 1, col + 1);
  if (row > lastRow()) setSize(row + 1, lastColumn() + 1);
  // Cells come in order in the files the library writes, and are appended. Any other order
  // is sorted once at the end, so a hostile order costs no shifting per cell.
  const quint64 k = key(row, col);
  const QString &text = child->text();
  if (!m_unsettledCells) {
    // A repeat of the last cell's position overwrites that cell, and an empty text erases it.
    if (m_cellCount > 0 && m_cells[size_t(m_cellCount - 1)].key == k) {
      if (text.isEmpty())
        eraseCell(m_cellCount - 1);
      else
        m_cells[size_t(m_cellCount - 1)].text = text;
      return;
    }
    // A later position is appended; an empty text there is skipped, because there is nothing for
    // it to clear.
    if (m_cellCount == 0 || m_cells[size_t(m_cellCount - 1)].key < k) {
      if (!text.isEmpty()) insertCell(m_cellCount, k, text);
      return;
    }
  }
  // From here on every cell is appended, empty ones included, because an empty cell may have to
  // clear an earlier one. The array is unsorted until settleLoadedCells runs, so lowerBound must
  // not be used on it before then.
  m_unsettledCells = true;
  insertCell(m_cellCount, k, text);
}

void LookupTable::settleLoadedCells() {
  if (!m_unsettledCells) return;
  m_unsettledCells = false;
  Cell *cells = m_cells.get();
  Cell *end = cells + m_cellCount;
  // stable_sort keeps the reading order among equal keys, so the last cell of each run is the one
  // read last.
  std::stable_sort(cells, end, [](const Cell &a, const Cell &b) { return a.key < b.key; });
  // Of the cells of one position the last read counts; an empty one clears it.
  Cell *out = cells;
  // For example, (0,0) "a" followed by (0,0) "" leaves no cell at (0,0).
  for (Cell *c = cells; c != end;) {
    Cell *last = c;
    while (last + 1 != end && last[1].key == c->key) ++last;
    if (!last->text.isEmpty()) {
      if (out != last) *out = std::move(*last);
      ++out;
    }
    c = last + 1;
  }
  // Clears the moved-from slots past the kept cells.
  for (Cell *c = out; c != end; ++c) c->text = QString();
  m_cellCount = int(out - cells);
  if (m_cellCount == 0) m_cells.reset();
}

void LookupTable::endLoad(const QString &text) {
  settleLoadedCells();
  // With no child the table is a single value: one row, set even when the text is empty, with the
  // element's text in (0,0) when there is any.
  if (!m_loadedChild) {
    m_rowCount = 1;
    if (!text.isEmpty() && (m_cellCount == 0 || m_cells[0].key != key(0, 0))) insertCell(0, key(0, 0), text);
  }
  // A freshly read table counts as unchanged, but its owner is still marked as used.
  m_changed = false;
  touchOwner();
}

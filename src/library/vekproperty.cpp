/*
 * Holds named tables of text cells and reads and writes them as XML items. TVekInternalList keeps
 * only non-empty cells in a map whose key packs the row into the high 32 bits and the column into
 * the low 32 bits. A TVekProperty pairs a data list with a lookup list and a flag set, and stays
 * "unused" until something writes to it. TVekPropertyMap owns the properties in a vector sorted by
 * key, guarded by a recursive mutex when locking is enabled, and sets each property's owner so
 * that its errors name the key.
 */
#include "vekproperty.h"

#include <QSet>

#include <algorithm>
#include <limits>

#include "asciitext.h"
#include "libraryerror.h"
#include "xmlitem.h"

namespace {

// Bit i of a flag set stands for name i, both in SaveToXML and in LoadFromXML, so this order fixes
// the bit positions stored in files.
constexpr const char *kFlagNames[] = {"encrypted", "inherited", "empty", "dontsave", "revert", "masked"};

// The decimal value of attribute `name` ("name=value" texts; name A-Z folded), 0 when the
// attribute is missing or not a number (a value outside int counts as not a number).
int intParam(const QStringList &params, QStringView name) {
  // The first parameter with a matching name decides; later duplicates are never read. For example
  // "row=abc" gives 0.
  for (const QString &param : params) {
    const qsizetype eq = param.indexOf(u'=');
    if (eq < 0 || !asciitext::equalsNoCase(QStringView(param).first(eq), name)) continue;
    bool ok = false;
    const qlonglong value = QStringView(param).mid(eq + 1).toLongLong(&ok);
    // For example "row=3000000000" is outside int and gives 0, as a missing attribute would.
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return 0;
    return int(value);
  }
  return 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TVekInternalList

TVekInternalList::TVekInternalList(TVekProperty *owner, int colcount)
    : FColCount(std::max(colcount, 0)), FOwner(owner) {}

// Any write or growth marks the owning property as used, so HasNoData stops treating it as unused.
void TVekInternalList::touchOwner() {
  if (FOwner) FOwner->FUnused = false;
}

// Negative sizes clamp to 0. Cells are dropped only when a bound shrinks: going from 3x2 to 2x2
// erases every cell of row 2, while growing erases nothing. The owner is not touched here.
void TVekInternalList::SetSize(int RowCnt, int ColCnt) {
  const bool shrinks = RowCnt < FRowCount || ColCnt < FColCount;
  FRowCount = std::max(RowCnt, 0);
  FColCount = std::max(ColCnt, 0);
  if (!shrinks) return;
  for (auto it = FData.begin(); it != FData.end();) {
    const int row = int(it->first >> 32);
    const int col = int(it->first & 0xffffffffu);
    if (row >= FRowCount || col >= FColCount)
      it = FData.erase(it);
    else
      ++it;
  }
}

void TVekInternalList::AddRow() {
  ++FRowCount;
  touchOwner();
}

void TVekInternalList::AddColumn() {
  ++FColCount;
  touchOwner();
}

// The column count is kept, and the owner is not touched.
void TVekInternalList::Clear() {
  FData.clear();
  FRowCount = 0;
  FFChanged = false;
}

// Even a self-assignment clears the changed mark and marks the owner as used.
void TVekInternalList::Assign(const TVekInternalList &List) {
  if (&List != this) {
    FData = List.FData;
    FRowCount = List.FRowCount;
    FColCount = List.FColCount;
    FIsLookupList = List.FIsLookupList;
    FDebugEnabled = List.FDebugEnabled;
  }
  FFChanged = false;
  touchOwner();
}

// Always throws, with the owner's name part, the position and MaxRowNum() in parentheses.
void TVekInternalList::rangeError(const char *what, int pos) const {
  const QString namePart = FOwner ? FOwner->errorNamePart() : QString();
  throw LibraryError(namePart + QStringLiteral("TVekInternalList.") + QLatin1StringView(what) +
                     QString::number(pos) + u'(' + QString::number(MaxRowNum()) + u')');
}

// A row outside the list throws, but a column outside it reads as empty, just as a cell with no
// stored text does.
QString TVekInternalList::GetData(int RowNum, int ColNum) const {
  if (RowNum < 0 || RowNum >= FRowCount) rangeError("GetData: Row index out of bounds: ", RowNum);
  if (ColNum < 0 || ColNum >= FColCount) return QString();
  auto it = FData.find(key(RowNum, ColNum));
  return it == FData.end() ? QString() : it->second;
}

// An empty value means no stored cell, so setting one erases the cell. Only a real change marks a
// data list as changed (lookup lists never are), yet the owner is marked used even when nothing
// changes. No bounds are checked here.
void TVekInternalList::setCell(int row, int col, const QString &value) {
  const quint64 k = key(row, col);
  auto it = FData.find(k);
  const bool same = it == FData.end() ? value.isEmpty() : it->second == value;
  if (!same) {
    if (value.isEmpty())
      FData.erase(it);
    else if (it == FData.end())
      FData.emplace(k, value);
    else
      it->second = value;
    if (!FIsLookupList) FFChanged = true;
  }
  touchOwner();
}

// An empty list reads as an empty value at any index instead of throwing.
QString TVekInternalList::Strings(int i) const {
  if (FRowCount == 0) return QString();
  if (i < 0 || i >= FRowCount) rangeError("GetValues: List index out of bounds: ", i);
  return GetData(i, 0);
}

// Index 0 on an empty list grows it to one row first; any other index must already exist.
void TVekInternalList::setStrings(int i, const QString &value) {
  if (i == 0 && FRowCount == 0) AddRow();
  if (i < 0 || i >= FRowCount) rangeError("SetValues: List index out of bounds: ", i);
  if (FColCount == 0) AddColumn();
  setCell(i, 0, value);
}

// With a single column, the value column also serves as the description.
QString TVekInternalList::Descriptions(int i) const {
  if (i < 0 || i >= FRowCount) rangeError("GetDescriptions: List index out of bounds: ", i);
  return GetData(i, FColCount > 1 ? 1 : 0);
}

// Description writes grow the list to at least two columns, so column 1 exists.
void TVekInternalList::setDescriptions(int i, const QString &value) {
  if (i == 0 && FRowCount == 0) AddRow();
  if (i < 0 || i >= FRowCount) rangeError("SetDescriptions: List index out of bounds: ", i);
  while (FColCount < 2) AddColumn();
  setCell(i, 1, value);
}

bool TVekInternalList::AllCellsEmpty() const {
  return FData.empty();
}

// With masking on and the masked flag set, every cell is written as asterisks. Only stored cells
// are written, so empty cells never appear.
void TVekInternalList::SaveToXML(TXMLItem *Node, TVekPropertyFlags Flags, bool maskpassword) const {
  const bool masked = maskpassword && (Flags & flagBit(ppfMasked));
  // A list of at most one row and one column with no flags is written as the element's own text;
  // with any flag set, the cell form is used even for one value.
  if (FRowCount <= 1 && FColCount <= 1 && Flags == 0) {
    // A single value is the table element's own text.
    auto it = FData.find(key(0, 0));
    Node->setText(it == FData.end() ? QString() : it->second);
    return;
  }
  for (const auto &[k, text] : FData) {
    TXMLItem *cell = Node->New();
    cell->setName(QStringLiteral("cell"));
    // The row attribute is written only when there are several rows, and the column attribute only
    // when there are several columns; a missing attribute reads back as 0.
    if (FRowCount > 1) cell->Params().append(QStringLiteral("row=") + QString::number(k >> 32));
    if (FColCount > 1) cell->Params().append(QStringLiteral("col=") + QString::number(k & 0xffffffffu));
    cell->setText(masked ? QStringLiteral("*****") : text);
  }
}

// The flags are not used here. Clear runs first, so when a cell is out of range the cells read
// before it stay loaded and the error is raised.
void TVekInternalList::LoadFromXML(TXMLItem *Node, TVekPropertyFlags) {
  Clear();
  if (FColCount == 0) FColCount = 1;
  if (Node->SubItemCount() == 0) {
    // A text-only element always loads as one row, even when its text is empty.
    FRowCount = 1;
    if (!Node->Text().isEmpty()) FData.emplace(key(0, 0), Node->Text());
  } else {
    for (int i = 0; i < Node->SubItemCount(); ++i) {
      TXMLItem *child = Node->SubItems(i);
      // Children other than "cell", such as the flags element, are skipped.
      if (child->Name() != u"cell") continue;
      const int row = intParam(child->Params(), u"row");
      const int col = intParam(child->Params(), u"col");
      if (row < 0 || col < 0 || row >= kMaxRowsFromXml || col >= kMaxColsFromXml) {
        const QString namePart = FOwner ? FOwner->errorNamePart() : QString();
        throw LibraryError(namePart +
                           QStringLiteral("TVekInternalList.LoadFromXML: Wrong XML structure in Node: ") +
                           Node->Name() + QStringLiteral(", SubNode: ") + child->Name());
      }
      // The bounds grow to cover the cell; a growing SetSize erases nothing.
      if (col > MaxColNum()) SetSize(MaxRowNum() + 1, col + 1);
      if (row > MaxRowNum()) SetSize(row + 1, MaxColNum() + 1);
      // An empty cell text removes any earlier cell at that position, keeping empty cells
      // unstored.
      if (child->Text().isEmpty())
        FData.erase(key(row, col));
      else
        FData.insert_or_assign(key(row, col), child->Text());
    }
  }
  // Loaded content counts as unchanged.
  FFChanged = false;
  touchOwner();
}

// ---------------------------------------------------------------------------------------------
// TVekProperty

TVekProperty::TVekProperty(int colcount) : FData(this, colcount), FLookup(this, colcount) {
  // Marked as a lookup list, so edits to it never set its changed mark.
  FLookup.setIsLookupList(true);
  // Creating the lists touches nothing; a new table is unused until written.
  FUnused = true;
}

// The unused state is copied as well, so a copy of an untouched table stays unused.
void TVekProperty::Assign(const TVekProperty &prop) {
  FData.Assign(prop.FData);
  FLookup.Assign(prop.FLookup);
  FFlagSet = prop.FFlagSet;
  FUnused = prop.FUnused;
}

// An unused table has no data even when flags are set; otherwise any flag counts as data.
// SaveToXml skips tables with no data.
bool TVekProperty::HasNoData() const {
  if (FUnused) return true;
  if (FFlagSet != 0) return false;
  return FData.AllCellsEmpty();
}

// Finds the key by a linear scan of the owning map; without an owner the part is empty.
QString TVekProperty::errorNamePart() const {
  if (!FOwner) return QString();
  return QStringLiteral("Property \"") + FOwner->keyOf(this) + QStringLiteral("\": ");
}

// Flags go first, as one "flags" child holding one empty child per set bit; bits beyond kFlagNames
// are not written.
void TVekProperty::SaveToXML(TXMLItem *Node, bool maskpassword) const {
  if (FFlagSet != 0) {
    TXMLItem *flags = Node->New();
    flags->setName(QStringLiteral("flags"));
    for (unsigned bit = 0; bit < std::size(kFlagNames); ++bit)
      if (FFlagSet & (1u << bit)) flags->New()->setName(QLatin1StringView(kFlagNames[bit]));
  }
  FData.SaveToXML(Node, FFlagSet, maskpassword);
}

void TVekProperty::LoadFromXML(TXMLItem *Node) {
  FFlagSet = 0;
  const int flagsAt = Node->IndexOfName(QStringLiteral("flags"));
  if (flagsAt >= 0) {
    const TXMLItem *flags = Node->SubItems(flagsAt);
    for (int i = 0; i < flags->SubItemCount(); ++i) {
      const QString &name = flags->SubItems(i)->Name();
      // Names match with ASCII case ignored; unknown flag names are ignored.
      for (unsigned bit = 0; bit < std::size(kFlagNames); ++bit)
        if (asciitext::equalsNoCase(name, QString::fromLatin1(kFlagNames[bit]))) FFlagSet |= 1u << bit;
    }
  }
  // The data list ignores the flags it is given.
  FData.LoadFromXML(Node, FFlagSet);
  FUnused = false;
}

// ---------------------------------------------------------------------------------------------
// TVekPropertyMap

class TVekPropertyMap::Lock {
public:
  // Locks only when locking is enabled. The mutex is recursive because locked methods call one
  // another, for example getitem calls IndexOf and setitem.
  explicit Lock(const TVekPropertyMap &map) : m_mutex(map.fLockingEnabled ? &map.fLock : nullptr) {
    if (m_mutex) m_mutex->lock();
  }
  ~Lock() {
    if (m_mutex) m_mutex->unlock();
  }
  Lock(const Lock &) = delete;
  Lock &operator=(const Lock &) = delete;

private:
  QRecursiveMutex *m_mutex;
};

TVekPropertyMap::TVekPropertyMap() = default;

TVekPropertyMap::~TVekPropertyMap() {
  Clear();
}

// `fdata` is kept sorted by QString's operator<, so a binary search finds the insert position or
// the existing key.
std::vector<TVekPropertyMap::Entry>::const_iterator TVekPropertyMap::lowerBound(const QString &key) const {
  return std::lower_bound(fdata.begin(), fdata.end(), key,
                          [](const Entry &e, const QString &k) { return e.first < k; });
}

int TVekPropertyMap::Count() const {
  Lock lock(*this);
  return int(fdata.size());
}

// Keys match exactly, case included; only Exists lower-cases the name first.
int TVekPropertyMap::IndexOf(const QString &key) const {
  Lock lock(*this);
  auto it = lowerBound(key);
  if (it == fdata.end() || it->first != key) return -1;
  return int(it - fdata.begin());
}

// A missing key gets a new one-column property, which is inserted and returned.
TVekProperty *TVekPropertyMap::getitem(const QString &index) {
  Lock lock(*this);
  const int at = IndexOf(index);
  if (at >= 0) return fdata[size_t(at)].second.get();
  auto *prop = new TVekProperty(1);
  setitem(index, prop);
  return prop;
}

// Takes ownership of `value`. Passing the pointer already stored changes nothing; any other value
// frees the old property. A null value is stored as an entry with no property, and SaveToXml skips
// it.
void TVekPropertyMap::setitem(const QString &index, TVekProperty *value) {
  Lock lock(*this);
  std::unique_ptr<TVekProperty> owned(value);
  // Turns the const iterator into a mutable one by its offset, at the sorted insert position.
  auto it = fdata.begin() + (lowerBound(index) - fdata.cbegin());
  if (it != fdata.end() && it->first == index) {
    if (it->second.get() == value) {
      owned.release();
      return;
    }
    it->second.reset();
    it = fdata.erase(it);
  }
  if (value) value->FOwner = this;
  fdata.emplace(it, index, std::move(owned));
}

bool TVekPropertyMap::Exists(const QString &name) const {
  Lock lock(*this);
  return IndexOf(asciitext::toLower(name)) >= 0;
}

// Erasing frees the property through its unique_ptr.
void TVekPropertyMap::Delete(const QString &key) {
  Lock lock(*this);
  const int at = IndexOf(key);
  if (at >= 0) fdata.erase(fdata.begin() + at);
}

void TVekPropertyMap::Clear() {
  Lock lock(*this);
  fdata.clear();
}

QString TVekPropertyMap::getnames(int index) const {
  Lock lock(*this);
  if (index < 0 || size_t(index) >= fdata.size())
    throw LibraryError(QStringLiteral("TVekPropertyMap.GetNames: Map key out of bounds: %1(%2)")
                           .arg(index)
                           .arg(fdata.size()));
  return fdata[size_t(index)].first;
}

TVekProperty *TVekPropertyMap::getproperties(int index) const {
  Lock lock(*this);
  if (index < 0 || size_t(index) >= fdata.size())
    throw LibraryError(QStringLiteral("TVekPropertyMap.GetProperties: Map key out of bounds: %1(%2)")
                           .arg(index)
                           .arg(fdata.size()));
  return fdata[size_t(index)].second.get();
}

// Returns an empty key for a property that is not in this map.
QString TVekPropertyMap::keyOf(const TVekProperty *prop) const {
  Lock lock(*this);
  for (const Entry &e : fdata)
    if (e.second.get() == prop) return e.first;
  return QString();
}

// Tables are written in key order. Null, data-less, "dontsave" and empty-key tables are skipped,
// as is any key found exactly in `skiplist`.
void TVekPropertyMap::SaveToXml(TXMLItem *node, const QStringList *skiplist, bool maskpassword) const {
  Lock lock(*this);
  for (const auto &[key, prop] : fdata) {
    if (!prop || prop->HasNoData() || (prop->FlagSet() & flagBit(ppfDontSave))) continue;
    if ((skiplist && skiplist->contains(key)) || key.isEmpty()) continue;
    TXMLItem *child = node->New();
    child->setName(key);
    prop->SaveToXML(child, maskpassword);
  }
}

void TVekPropertyMap::LoadFromXml(TXMLItem *node) {
  Lock lock(*this);
  Clear();
  // Gather the tables in document order, then sort once: a file with many tables must not
  // shift the sorted list for every insertion. The first of two equal keys stays.
  std::vector<Entry> loaded;
  QSet<QString> seen;
  // finish also runs when a table throws. The tables loaded so far, including a fresh one that
  // failed partway, stay in the map before the error propagates.
  auto finish = [&] {
    // Keys are unique thanks to `seen`, so an unstable sort is enough.
    std::sort(loaded.begin(), loaded.end(), [](const Entry &a, const Entry &b) { return a.first < b.first; });
    fdata = std::move(loaded);
    for (Entry &e : fdata) e.second->FOwner = this;
  };
  try {
    for (int i = 0; i < node->SubItemCount(); ++i) {
      TXMLItem *child = node->SubItems(i);
      // Keys are lower-cased, matching the lookups Exists makes.
      QString key = asciitext::toLower(child->Name());
      auto prop = std::make_unique<TVekProperty>(1);
      TVekProperty *raw = prop.get();
      // A repeated key is still loaded, so its errors are raised, but it is freed at the end of
      // the iteration.
      const bool fresh = !seen.contains(key);
      if (fresh) {
        seen.insert(key);
        loaded.emplace_back(std::move(key), std::move(prop));
      }
      raw->LoadFromXML(child);
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

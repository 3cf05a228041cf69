#include "lookupstore.h"

#include <QSet>

#include <algorithm>
#include <limits>

#include "asciitext.h"
#include "libraryerror.h"
#include "xmlelement.h"

namespace {

constexpr const char *kFlagNames[] = {"encrypted", "inherited", "empty", "dontsave", "revert", "masked"};

// The decimal value of attribute `name` ("name=value" texts; name A-Z folded), 0 when the
// attribute is missing or not a number (a value outside int counts as not a number).
int intParam(const QStringList &params, QStringView name) {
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

// ---------------------------------------------------------------------------------------------
// LookupTable

LookupTable::LookupTable(NamedLookup *owner, int columns)
    : m_columnCount(std::max(columns, 0)), m_owner(owner) {}

void LookupTable::touchOwner() {
  if (m_owner) m_owner->m_unused = false;
  countChange();
}

void LookupTable::countChange() {
  if (m_owner && m_owner->m_owner) m_owner->m_changedAt = ++m_owner->m_owner->m_revision;
}

void LookupTable::setSize(int rows, int columns) {
  countChange();
  const bool shrinks = rows < m_rowCount || columns < m_columnCount;
  m_rowCount = std::max(rows, 0);
  m_columnCount = std::max(columns, 0);
  if (!shrinks) return;
  for (auto it = m_data.begin(); it != m_data.end();) {
    const int row = int(it->first >> 32);
    const int col = int(it->first & 0xffffffffu);
    if (row >= m_rowCount || col >= m_columnCount)
      it = m_data.erase(it);
    else
      ++it;
  }
}

void LookupTable::addRow() {
  ++m_rowCount;
  touchOwner();
}

void LookupTable::addColumn() {
  ++m_columnCount;
  touchOwner();
}

void LookupTable::clear() {
  countChange();
  m_data.clear();
  m_rowCount = 0;
  m_changed = false;
}

void LookupTable::assign(const LookupTable &List) {
  if (&List != this) {
    m_data = List.m_data;
    m_rowCount = List.m_rowCount;
    m_columnCount = List.m_columnCount;
    m_isUsageList = List.m_isUsageList;
    m_debugEnabled = List.m_debugEnabled;
  }
  m_changed = false;
  touchOwner();
}

void LookupTable::rangeError(const char *what, int pos) const {
  const QString namePart = m_owner ? m_owner->errorNamePart() : QString();
  throw LibraryError(namePart + QStringLiteral("TVekInternalList.") + QLatin1StringView(what) +
                     QString::number(pos) + u'(' + QString::number(lastRow()) + u')');
}

QString LookupTable::cell(int row, int column) const {
  if (row < 0 || row >= m_rowCount) rangeError("GetData: Row index out of bounds: ", row);
  if (column < 0 || column >= m_columnCount) return QString();
  auto it = m_data.find(key(row, column));
  return it == m_data.end() ? QString() : it->second;
}

void LookupTable::setCell(int row, int col, const QString &value) {
  const quint64 k = key(row, col);
  auto it = m_data.find(k);
  const bool same = it == m_data.end() ? value.isEmpty() : it->second == value;
  if (!same) {
    if (value.isEmpty())
      m_data.erase(it);
    else if (it == m_data.end())
      m_data.emplace(k, value);
    else
      it->second = value;
    if (!m_isUsageList) m_changed = true;
  }
  touchOwner();
}

QString LookupTable::value(int i) const {
  if (m_rowCount == 0) return QString();
  if (i < 0 || i >= m_rowCount) rangeError("GetValues: List index out of bounds: ", i);
  return cell(i, 0);
}

void LookupTable::setValue(int i, const QString &value) {
  if (i == 0 && m_rowCount == 0) addRow();
  if (i < 0 || i >= m_rowCount) rangeError("SetValues: List index out of bounds: ", i);
  if (m_columnCount == 0) addColumn();
  setCell(i, 0, value);
}

QString LookupTable::description(int i) const {
  if (i < 0 || i >= m_rowCount) rangeError("GetDescriptions: List index out of bounds: ", i);
  return cell(i, m_columnCount > 1 ? 1 : 0);
}

void LookupTable::setDescription(int i, const QString &value) {
  if (i == 0 && m_rowCount == 0) addRow();
  if (i < 0 || i >= m_rowCount) rangeError("SetDescriptions: List index out of bounds: ", i);
  while (m_columnCount < 2) addColumn();
  setCell(i, 1, value);
}

bool LookupTable::allCellsEmpty() const {
  return m_data.empty();
}

void LookupTable::saveToXml(XmlElement *Node, LookupFlags Flags, bool maskSecrets) const {
  const bool masked = maskSecrets && (Flags & flagBit(LookupFlag::Masked));
  if (m_rowCount <= 1 && m_columnCount <= 1 && Flags == 0) {
    // A single value is the table element's own text.
    auto it = m_data.find(key(0, 0));
    Node->setText(it == m_data.end() ? QString() : it->second);
    return;
  }
  for (const auto &[k, text] : m_data) {
    XmlElement *cell = Node->addChild();
    cell->setName(QStringLiteral("cell"));
    if (m_rowCount > 1) cell->attributes().append(QStringLiteral("row=") + QString::number(k >> 32));
    if (m_columnCount > 1) cell->attributes().append(QStringLiteral("col=") + QString::number(k & 0xffffffffu));
    cell->setText(masked ? QStringLiteral("*****") : text);
  }
}

void LookupTable::loadFromXml(XmlElement *Node, LookupFlags) {
  clear();
  if (m_columnCount == 0) m_columnCount = 1;
  if (Node->childCount() == 0) {
    m_rowCount = 1;
    if (!Node->text().isEmpty()) m_data.emplace(key(0, 0), Node->text());
  } else {
    for (int i = 0; i < Node->childCount(); ++i) {
      XmlElement *child = Node->childAt(i);
      if (child->name() != u"cell") continue;
      const int row = intParam(child->attributes(), u"row");
      const int col = intParam(child->attributes(), u"col");
      if (row < 0 || col < 0 || row >= kMaxRowsFromXml || col >= kMaxColsFromXml) {
        const QString namePart = m_owner ? m_owner->errorNamePart() : QString();
        throw LibraryError(namePart +
                           QStringLiteral("TVekInternalList.LoadFromXML: Wrong XML structure in Node: ") +
                           Node->name() + QStringLiteral(", SubNode: ") + child->name());
      }
      if (col > lastColumn()) setSize(lastRow() + 1, col + 1);
      if (row > lastRow()) setSize(row + 1, lastColumn() + 1);
      if (child->text().isEmpty())
        m_data.erase(key(row, col));
      else
        m_data.insert_or_assign(key(row, col), child->text());
    }
  }
  m_changed = false;
  touchOwner();
}

// ---------------------------------------------------------------------------------------------
// NamedLookup

NamedLookup::NamedLookup(int columns) : m_data(this, columns), m_usage(this, columns) {
  m_usage.setUsageList(true);
  // Creating the lists touches nothing; a new table is unused until written.
  m_unused = true;
}

void NamedLookup::assign(const NamedLookup &prop) {
  m_data.assign(prop.m_data);
  m_usage.assign(prop.m_usage);
  m_flags = prop.m_flags;
  m_unused = prop.m_unused;
}

bool NamedLookup::hasNoData() const {
  if (m_unused) return true;
  if (m_flags != 0) return false;
  return m_data.allCellsEmpty();
}

QString NamedLookup::errorNamePart() const {
  if (!m_owner) return QString();
  return QStringLiteral("Property \"") + m_owner->keyOf(this) + QStringLiteral("\": ");
}

void NamedLookup::saveToXml(XmlElement *Node, bool maskSecrets) const {
  if (m_flags != 0) {
    XmlElement *flags = Node->addChild();
    flags->setName(QStringLiteral("flags"));
    for (unsigned bit = 0; bit < std::size(kFlagNames); ++bit)
      if (m_flags & (1u << bit)) flags->addChild()->setName(QLatin1StringView(kFlagNames[bit]));
  }
  m_data.saveToXml(Node, m_flags, maskSecrets);
}

void NamedLookup::loadFromXml(XmlElement *Node) {
  m_flags = 0;
  const int flagsAt = Node->indexOfChild(QStringLiteral("flags"));
  if (flagsAt >= 0) {
    const XmlElement *flags = Node->childAt(flagsAt);
    for (int i = 0; i < flags->childCount(); ++i) {
      const QString &name = flags->childAt(i)->name();
      for (unsigned bit = 0; bit < std::size(kFlagNames); ++bit)
        if (asciitext::equalsNoCase(name, QString::fromLatin1(kFlagNames[bit]))) m_flags |= 1u << bit;
    }
  }
  m_data.loadFromXml(Node, m_flags);
  m_unused = false;
}

// ---------------------------------------------------------------------------------------------
// LookupStore

class LookupStore::Lock {
public:
  explicit Lock(const LookupStore &map) : m_mutex(map.m_lockingEnabled ? &map.m_lock : nullptr) {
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

LookupStore::LookupStore() = default;

LookupStore::~LookupStore() {
  clear();
}

std::vector<LookupStore::Entry>::const_iterator LookupStore::lowerBound(const QString &key) const {
  return std::lower_bound(m_entries.begin(), m_entries.end(), key,
                          [](const Entry &e, const QString &k) { return e.first < k; });
}

int LookupStore::count() const {
  Lock lock(*this);
  return int(m_entries.size());
}

int LookupStore::indexOf(const QString &key) const {
  Lock lock(*this);
  auto it = lowerBound(key);
  if (it == m_entries.end() || it->first != key) return -1;
  return int(it - m_entries.begin());
}

NamedLookup *LookupStore::lookup(const QString &index) {
  Lock lock(*this);
  const int at = indexOf(index);
  if (at >= 0) return m_entries[size_t(at)].second.get();
  auto *prop = new NamedLookup(1);
  setLookup(index, prop);
  return prop;
}

void LookupStore::setLookup(const QString &index, NamedLookup *value) {
  Lock lock(*this);
  ++m_revision;
  std::unique_ptr<NamedLookup> owned(value);
  auto it = m_entries.begin() + (lowerBound(index) - m_entries.cbegin());
  if (it != m_entries.end() && it->first == index) {
    if (it->second.get() == value) {
      owned.release();
      return;
    }
    it->second.reset();
    it = m_entries.erase(it);
  }
  if (value) {
    value->m_owner = this;
    value->m_changedAt = m_revision;
  }
  m_entries.emplace(it, index, std::move(owned));
}

bool LookupStore::contains(const QString &name) const {
  Lock lock(*this);
  return indexOf(asciitext::toLower(name)) >= 0;
}

void LookupStore::remove(const QString &key) {
  Lock lock(*this);
  ++m_revision;
  const int at = indexOf(key);
  if (at >= 0) m_entries.erase(m_entries.begin() + at);
}

void LookupStore::clear() {
  Lock lock(*this);
  ++m_revision;
  m_entries.clear();
}

QString LookupStore::keyAt(int index) const {
  Lock lock(*this);
  if (index < 0 || size_t(index) >= m_entries.size())
    throw LibraryError(QStringLiteral("TVekPropertyMap.GetNames: Map key out of bounds: %1(%2)")
                           .arg(index)
                           .arg(m_entries.size()));
  return m_entries[size_t(index)].first;
}

NamedLookup *LookupStore::lookupAt(int index) const {
  Lock lock(*this);
  if (index < 0 || size_t(index) >= m_entries.size())
    throw LibraryError(QStringLiteral("TVekPropertyMap.GetProperties: Map key out of bounds: %1(%2)")
                           .arg(index)
                           .arg(m_entries.size()));
  return m_entries[size_t(index)].second.get();
}

QString LookupStore::keyOf(const NamedLookup *prop) const {
  Lock lock(*this);
  for (const Entry &e : m_entries)
    if (e.second.get() == prop) return e.first;
  return QString();
}

void LookupStore::saveToXml(XmlElement *node, const QStringList *skippedKeys, bool maskSecrets) const {
  Lock lock(*this);
  for (const auto &[key, prop] : m_entries) {
    if (!prop || prop->hasNoData() || (prop->flags() & flagBit(LookupFlag::DontSave))) continue;
    if ((skippedKeys && skippedKeys->contains(key)) || key.isEmpty()) continue;
    XmlElement *child = node->addChild();
    child->setName(key);
    prop->saveToXml(child, maskSecrets);
  }
}

void LookupStore::loadFromXml(XmlElement *node) {
  Lock lock(*this);
  clear();
  // Gather the tables in document order, then sort once: a file with many tables must not
  // shift the sorted list for every insertion. The first of two equal keys stays.
  std::vector<Entry> loaded;
  QSet<QString> seen;
  auto finish = [&] {
    std::sort(loaded.begin(), loaded.end(), [](const Entry &a, const Entry &b) { return a.first < b.first; });
    m_entries = std::move(loaded);
    ++m_revision;
    for (Entry &e : m_entries) {
      e.second->m_owner = this;
      e.second->m_changedAt = m_revision;
    }
  };
  try {
    for (int i = 0; i < node->childCount(); ++i) {
      XmlElement *child = node->childAt(i);
      QString key = asciitext::toLower(child->name());
      auto prop = std::make_unique<NamedLookup>(1);
      NamedLookup *raw = prop.get();
      const bool fresh = !seen.contains(key);
      if (fresh) {
        seen.insert(key);
        loaded.emplace_back(std::move(key), std::move(prop));
      }
      raw->loadFromXml(child);
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

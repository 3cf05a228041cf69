#include "lookuptable.h"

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

void LookupTable::assign(const LookupTable &other) {
  if (&other != this) {
    m_data = other.m_data;
    m_rowCount = other.m_rowCount;
    m_columnCount = other.m_columnCount;
    m_isUsageList = other.m_isUsageList;
    m_debugEnabled = other.m_debugEnabled;
  }
  m_changed = false;
  touchOwner();
}

bool LookupTable::sameContent(const LookupTable &other) const {
  return m_rowCount == other.m_rowCount && m_columnCount == other.m_columnCount &&
         m_isUsageList == other.m_isUsageList && m_data == other.m_data;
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

std::vector<LookupTable::FilledRow> LookupTable::filledRows() const {
  std::vector<FilledRow> rows;
  for (const auto &[k, text] : m_data) {
    const int row = int(k >> 32);
    const int col = int(k & 0xffffffffu);
    if (row >= m_rowCount || col >= m_columnCount) continue;
    if (rows.empty() || rows.back().row != row) rows.push_back({row, {}});
    QStringList &cells = rows.back().cells;
    while (cells.size() < col) cells.append(QString());
    cells.append(text);
  }
  return rows;
}

bool LookupTable::allCellsEmpty() const {
  return m_data.empty();
}

void LookupTable::saveToXml(XmlElement *node, LookupFlags flags, bool maskSecrets) const {
  const bool masked = maskSecrets && (flags & flagBit(LookupFlag::Masked));
  if (m_rowCount <= 1 && m_columnCount <= 1 && flags == 0) {
    // A single value is the table element's own text.
    auto it = m_data.find(key(0, 0));
    node->setText(it == m_data.end() ? QString() : it->second);
    return;
  }
  for (const auto &[k, text] : m_data) {
    XmlElement *cell = node->addChild();
    cell->setName(QStringLiteral("cell"));
    if (m_rowCount > 1) cell->attributes().append(QStringLiteral("row=") + QString::number(k >> 32));
    if (m_columnCount > 1)
      cell->attributes().append(QStringLiteral("col=") + QString::number(k & 0xffffffffu));
    cell->setText(masked ? QStringLiteral("*****") : text);
  }
}

void LookupTable::loadFromXml(XmlElement *node, LookupFlags) {
  beginLoad();
  for (int i = 0; i < node->childCount(); ++i) loadChild(node->childAt(i));
  endLoad(node->text());
}

void LookupTable::beginLoad() {
  clear();
  if (m_columnCount == 0) m_columnCount = 1;
  m_loadedChild = false;
}

void LookupTable::loadChild(const XmlElement *child) {
  m_loadedChild = true;
  if (child->name() != u"cell") return;
  const int row = intParam(child->attributes(), u"row");
  const int col = intParam(child->attributes(), u"col");
  if (row < 0 || col < 0 || row >= kMaxRowsFromXml || col >= kMaxColsFromXml) {
    const QString namePart = m_owner ? m_owner->errorNamePart() : QString();
    const QString nodeName = child->parent() ? child->parent()->name() : QString();
    throw LibraryError(namePart + QStringLiteral("TVekInternalList.LoadFromXML: Wrong XML structure in Node: ") +
                       nodeName + QStringLiteral(", SubNode: ") + child->name());
  }
  if (col > lastColumn()) setSize(lastRow() + 1, col + 1);
  if (row > lastRow()) setSize(row + 1, lastColumn() + 1);
  if (child->text().isEmpty())
    m_data.erase(key(row, col));
  else
    m_data.insert_or_assign(key(row, col), child->text());
}

void LookupTable::endLoad(const QString &text) {
  if (!m_loadedChild) {
    m_rowCount = 1;
    if (!text.isEmpty()) m_data.emplace(key(0, 0), text);
  }
  m_changed = false;
  touchOwner();
}

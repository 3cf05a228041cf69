/*
 * Presents the library as a three-level tree of agent, group and entry nodes in four columns:
 * name, OID, kind and type. All nodes live in one flat vector in the order they were appended;
 * each holds its parent id, its row among its siblings and its children's ids, and a model index
 * carries its node id as internal id. A rebuild is beginRebuild, addEntry per entry, then
 * endRebuild, all inside one model reset. Per-node check states, copied entry texts and marks from
 * an optional provider are served by data() and announced through dataChanged.
 */
#include "librarytreemodel.h"

#include <algorithm>

#include "entryname.h"
#include "oidentry.h"

namespace {

// The texts the editor's Kind and Type lists show.
QString kindText(const OidEntry &entry) {
  // Any kind other than Table shows as "Single".
  return entry.kind == EntryKind::Table ? QStringLiteral("Table") : QStringLiteral("Single");
}

QString typeText(const OidEntry &entry) {
  switch (entry.valueMode) {
    case ValueMode::Absolute:
      return QStringLiteral("Gauge");
    case ValueMode::Difference:
      return QStringLiteral("Delta");
    case ValueMode::String:
      return QStringLiteral("String");
    case ValueMode::Trap:
      return QStringLiteral("Trap");
  }
  // A value outside the four modes yields an empty text.
  return {};
}

}  // namespace

LibraryTreeModel::LibraryTreeModel(QObject *parent) : QAbstractItemModel(parent) {}

// Must precede addEntry; reserves a quarter more nodes than entries for agent and group nodes,
// e.g. 1,000 entries reserve 1,250.
void LibraryTreeModel::beginRebuild(qsizetype expectedEntries) {
  beginResetModel();
  m_nodes.clear();
  m_topLevel.clear();
  m_nodes.reserve(static_cast<size_t>(expectedEntries + expectedEntries / 4));
  m_entryNodes = 0;
  m_groupNodes = 0;
  // -1 makes the first addEntry start a new agent and group whatever their text.
  m_agentNode = -1;
  m_groupNode = -1;
  m_lastAgent.clear();
  m_lastGroup.clear();
}

void LibraryTreeModel::addEntry(const QString &name, OidEntry *entry) {
  // Compared as views: only new nodes copy their captions.
  const EntryName::Views parts = EntryName::splitViews(name);
  bool agentAdded = false;
  // Only a change from the previous entry's agent starts an agent node, so the input must come
  // grouped: one agent's entries split by another agent's give two agent nodes with the same
  // caption.
  if (m_agentNode < 0 || parts.agent != m_lastAgent) {
    m_lastAgent = parts.agent.toString();
    m_agentNode = appendNode(NodeKind::Agent, m_lastAgent, -1, nullptr);
    agentAdded = true;
  }
  // A new agent always starts a new group even when the group text repeats, e.g. "a|g|x" then
  // "b|g|y" gives a group g under each agent.
  if (agentAdded || parts.group != m_lastGroup) {
    m_lastGroup = parts.group.toString();
    m_groupNode = appendNode(NodeKind::Group, m_lastGroup, m_agentNode, nullptr);
    ++m_groupNodes;
  }
  // When the leaf is the whole name (no separators) the name itself is reused instead of copying
  // the view.
  appendNode(NodeKind::Entry, parts.leaf.size() == name.size() ? name : parts.leaf.toString(), m_groupNode,
             entry);
  ++m_entryNodes;
}

void LibraryTreeModel::endRebuild() {
  endResetModel();
}

// Appends a node under parent (-1 for top level); its row is the number of siblings before it, and
// entry nodes copy their OID, kind and type texts now, so the text columns read no entry later.
int LibraryTreeModel::appendNode(NodeKind kind, const QString &caption, int parent, OidEntry *entry) {
  const int id = static_cast<int>(m_nodes.size());
  // This reference may point into m_nodes, so it is used before m_nodes grows at the end; a
  // reallocation would leave it dangling.
  std::vector<int> &siblings = parent < 0 ? m_topLevel : m_nodes[static_cast<size_t>(parent)].children;
  Node node;
  node.caption = caption;
  node.entry = entry;
  if (entry) {
    node.oid = entry->oid;
    node.kindText = kindText(*entry);
    node.typeText = typeText(*entry);
  }
  node.parent = parent;
  node.row = static_cast<int>(siblings.size());
  node.kind = kind;
  siblings.push_back(id);
  m_nodes.push_back(std::move(node));
  return id;
}

// Rejects invalid indexes, indexes of another model and ids past the present node count.
int LibraryTreeModel::nodeId(const QModelIndex &index) const {
  if (!index.isValid() || index.model() != this) return -1;
  const auto id = static_cast<size_t>(index.internalId());
  return id < m_nodes.size() ? static_cast<int>(id) : -1;
}

QModelIndex LibraryTreeModel::indexOfNode(int id) const {
  if (id < 0) return {};
  // Always column 0; id -1 gives the invalid root index, which parent() relies on for top-level
  // nodes.
  return createIndex(m_nodes[static_cast<size_t>(id)].row, 0, static_cast<quintptr>(id));
}

LibraryTreeModel::NodeKind LibraryTreeModel::kind(const QModelIndex &index) const {
  const int id = nodeId(index);
  // An index that names no node reads as Agent.
  return id < 0 ? NodeKind::Agent : m_nodes[static_cast<size_t>(id)].kind;
}

QString LibraryTreeModel::caption(const QModelIndex &index) const {
  const int id = nodeId(index);
  return id < 0 ? QString() : m_nodes[static_cast<size_t>(id)].caption;
}

// Rebuilt by walking up: an entry's group and agent are the captions of its parent and
// grandparent.
EntryName LibraryTreeModel::nameParts(const QModelIndex &index) const {
  EntryName parts;
  if (!index.isValid()) return parts;
  switch (kind(index)) {
    case NodeKind::Agent:
      parts.agent = caption(index);
      break;
    case NodeKind::Group:
      parts.group = caption(index);
      parts.agent = caption(index.parent());
      break;
    case NodeKind::Entry:
      parts.leaf = caption(index);
      parts.group = caption(index.parent());
      parts.agent = caption(index.parent().parent());
      break;
  }
  return parts;
}

// Agent and group prefixes end with "|", e.g. "a|" and "a|g|", the form a prefix match by name
// start needs; an entry gives its joined full name.
QString LibraryTreeModel::namePrefix(const QModelIndex &index) const {
  const EntryName parts = nameParts(index);
  switch (kind(index)) {
    case NodeKind::Agent:
      return parts.agent + u'|';
    case NodeKind::Group:
      return parts.agent + u'|' + parts.group + u'|';
    case NodeKind::Entry:
      break;
  }
  return parts.joined();
}

OidEntry *LibraryTreeModel::entry(const QModelIndex &index) const {
  const int id = nodeId(index);
  return id < 0 ? nullptr : m_nodes[static_cast<size_t>(id)].entry;
}

// Scans every node: each one holding the entry gets its texts copied again and its OID to Type
// cells announced.
void LibraryTreeModel::refreshEntry(const OidEntry *entry) {
  if (!entry) return;
  for (size_t id = 0; id < m_nodes.size(); ++id) {
    Node &node = m_nodes[id];
    if (node.entry != entry) continue;
    node.oid = entry->oid;
    node.kindText = kindText(*entry);
    node.typeText = typeText(*entry);
    const QModelIndex row = indexOfNode(static_cast<int>(id));
    Q_EMIT dataChanged(row.siblingAtColumn(OidColumn), row.siblingAtColumn(TypeColumn));
  }
}

// Linear scan; the first node holding the entry wins, and nullptr or an entry not in the tree
// gives an invalid index.
QModelIndex LibraryTreeModel::indexOfEntry(const OidEntry *entry) const {
  if (!entry) return {};
  for (size_t id = 0; id < m_nodes.size(); ++id) {
    if (m_nodes[id].entry == entry) return indexOfNode(static_cast<int>(id));
  }
  return {};
}

// In node order, one per entry node; m_entryNodes only sizes the reservation.
std::vector<const OidEntry *> LibraryTreeModel::shownEntries() const {
  std::vector<const OidEntry *> entries;
  entries.reserve(static_cast<size_t>(m_entryNodes));
  for (const Node &node : m_nodes) {
    if (node.entry) entries.push_back(node.entry);
  }
  return entries;
}

// Only entry nodes count; a checked agent or group adds nothing by itself.
std::vector<OidEntry *> LibraryTreeModel::checkedEntries() const {
  std::vector<OidEntry *> entries;
  for (const Node &node : m_nodes) {
    if (node.entry && node.check == Check::Checked) entries.push_back(node.entry);
  }
  return entries;
}

// Gives a box to nodes that had none as well; the change is announced subtree by subtree from the
// top level.
void LibraryTreeModel::setAllChecks(bool checked) {
  for (Node &node : m_nodes) node.check = checked ? Check::Checked : Check::Unchecked;
  for (int top : m_topLevel) emitChanged(top);
}

void LibraryTreeModel::removeCheckBoxes() {
  // Without a box, setData and the subtree and tick calls leave a node alone until setAllChecks
  // gives it one back.
  for (Node &node : m_nodes) node.check = Check::None;
  for (int top : m_topLevel) emitChanged(top);
}

void LibraryTreeModel::setSubtreeCheck(const QModelIndex &index, bool checked) {
  const int root = nodeId(index);
  if (root < 0) return;
  // Descendants follow their node directly in the pre-order list.
  const Check state = checked ? Check::Checked : Check::Unchecked;
  // Starts from the children, so the root's own state is left as it is; nodes without a box are
  // skipped, but their children are still visited.
  std::vector<int> pending(m_nodes[static_cast<size_t>(root)].children);
  while (!pending.empty()) {
    const int id = pending.back();
    pending.pop_back();
    Node &node = m_nodes[static_cast<size_t>(id)];
    if (node.check != Check::None) node.check = state;
    pending.insert(pending.end(), node.children.begin(), node.children.end());
  }
  emitChanged(root);
}

void LibraryTreeModel::tickEntries(const std::function<bool(const OidEntry &)> &ticked) {
  for (Node &node : m_nodes) {
    // Only ticks, never unticks: entries the predicate accepts become checked.
    if (node.check != Check::None && node.entry && ticked(*node.entry)) node.check = Check::Checked;
  }
  // Nodes come in pre-order: children after their parent, so parents are settled backwards.
  for (auto node = m_nodes.rbegin(); node != m_nodes.rend(); ++node) {
    if (node->check == Check::None || node->children.empty()) continue;
    // A child without a box counts as not checked and keeps its parent as it was; a parent with
    // any unchecked child is not cleared either.
    const bool all = std::all_of(node->children.begin(), node->children.end(), [this](int child) {
      return m_nodes[static_cast<size_t>(child)].check == Check::Checked;
    });
    if (all) node->check = Check::Checked;
  }
  for (int top : m_topLevel) emitChanged(top);
}

bool LibraryTreeModel::isChecked(const QModelIndex &index) const {
  const int id = nodeId(index);
  return id >= 0 && m_nodes[static_cast<size_t>(id)].check == Check::Checked;
}

bool LibraryTreeModel::hasCheckBox(const QModelIndex &index) const {
  const int id = nodeId(index);
  return id >= 0 && m_nodes[static_cast<size_t>(id)].check != Check::None;
}

// Counts childless nodes, which after a rebuild are the entry nodes, since each agent and group is
// made with a child.
int LibraryTreeModel::leafCount() const {
  int count = 0;
  for (const Node &node : m_nodes) count += node.children.empty() ? 1 : 0;
  return count;
}

int LibraryTreeModel::checkedLeafCount() const {
  int count = 0;
  for (const Node &node : m_nodes) count += node.children.empty() && node.check == Check::Checked ? 1 : 0;
  return count;
}

// Announces the check role for firstNode and then, one sibling range at a time, for all children
// below it, descending only into nodes that have children.
void LibraryTreeModel::emitChanged(int firstNode) {
  const QModelIndex first = indexOfNode(firstNode);
  Q_EMIT dataChanged(first, first, {Qt::CheckStateRole});
  std::vector<int> pending{firstNode};
  while (!pending.empty()) {
    const Node &node = m_nodes[static_cast<size_t>(pending.back())];
    pending.pop_back();
    if (node.children.empty()) continue;
    Q_EMIT dataChanged(indexOfNode(node.children.front()), indexOfNode(node.children.back()),
                       {Qt::CheckStateRole});
    for (int child : node.children) {
      if (!m_nodes[static_cast<size_t>(child)].children.empty()) pending.push_back(child);
    }
  }
}

void LibraryTreeModel::setMarkProvider(MarkProvider provider) {
  m_markProvider = std::move(provider);
  // The new provider is announced at once so icons and tooltips refresh.
  marksChanged();
}

void LibraryTreeModel::marksChanged() {
  // An empty tree has no range to announce.
  if (m_topLevel.empty()) return;
  // One signal over the top level: a view repaints every row it shows for a change of more than
  // one row, and asks for tooltips as they are shown. A signal per group cost 50 ms in a tree of
  // 50,000 entries.
  Q_EMIT dataChanged(indexOfNode(m_topLevel.front()), indexOfNode(m_topLevel.back()),
                     {Qt::DecorationRole, Qt::ToolTipRole});
}

// Children come from the parent's id list; an index of another model or a stale one gives an
// invalid index rather than a top-level one.
QModelIndex LibraryTreeModel::index(int row, int column, const QModelIndex &parent) const {
  if (column < 0 || column >= ColumnCount || row < 0) return {};
  const int parentId = nodeId(parent);
  if (parent.isValid() && parentId < 0) return {};
  const std::vector<int> &siblings =
      parentId < 0 ? m_topLevel : m_nodes[static_cast<size_t>(parentId)].children;
  if (static_cast<size_t>(row) >= siblings.size()) return {};
  return createIndex(row, column, static_cast<quintptr>(siblings[static_cast<size_t>(row)]));
}

QModelIndex LibraryTreeModel::parent(const QModelIndex &child) const {
  const int id = nodeId(child);
  if (id < 0) return {};
  // Top-level nodes keep parent -1, which indexOfNode turns into the invalid root.
  return indexOfNode(m_nodes[static_cast<size_t>(id)].parent);
}

int LibraryTreeModel::rowCount(const QModelIndex &parent) const {
  if (!parent.isValid()) return static_cast<int>(m_topLevel.size());
  // Only column 0 has children, as a tree view expects.
  if (parent.column() != 0) return 0;
  const int id = nodeId(parent);
  return id < 0 ? 0 : static_cast<int>(m_nodes[static_cast<size_t>(id)].children.size());
}

int LibraryTreeModel::columnCount(const QModelIndex &) const {
  return ColumnCount;
}

QVariant LibraryTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case NameColumn:
      return QStringLiteral("Name");
    case OidColumn:
      return QStringLiteral("OID");
    case KindColumn:
      return QStringLiteral("Kind");
    case TypeColumn:
      return QStringLiteral("Type");
    default:
      return {};
  }
}

QVariant LibraryTreeModel::data(const QModelIndex &index, int role) const {
  const int id = nodeId(index);
  if (id < 0) return {};
  const Node &node = m_nodes[static_cast<size_t>(id)];
  // Only the name column carries the caption, check box and icon; the others give their stored
  // text for display and tooltip.
  if (index.column() != NameColumn) {
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    switch (index.column()) {
      case OidColumn:
        return node.oid;
      case KindColumn:
        return node.kindText;
      case TypeColumn:
        return node.typeText;
      default:
        return {};
    }
  }
  switch (role) {
    case Qt::DisplayRole:
      return node.caption;
    case Qt::CheckStateRole:
      if (node.check == Check::None) return {};
      return node.check == Check::Checked ? Qt::Checked : Qt::Unchecked;
    case Qt::DecorationRole:
      if (!m_markProvider || !node.entry) return {};
      // The provider is asked per role: an icon here, a text for the tooltip below.
      return m_markProvider(*node.entry, role);
    case Qt::ToolTipRole: {
      // The whole caption, and what the device answered where the entry carries a mark.
      QString tip = node.caption;
      if (m_markProvider && node.entry) {
        const QString mark = m_markProvider(*node.entry, role).toString();
        // A caption C with mark text M shows as C over M on two lines; an empty mark leaves the
        // caption alone.
        if (!mark.isEmpty()) tip += u'\n' + mark;
      }
      return tip;
    }
    default:
      return {};
  }
}

bool LibraryTreeModel::setData(const QModelIndex &index, const QVariant &value, int role) {
  const int id = nodeId(index);
  if (id < 0 || role != Qt::CheckStateRole) return false;
  Node &node = m_nodes[static_cast<size_t>(id)];
  if (node.check == Check::None) return false;
  // Any state but Unchecked, PartiallyChecked included, counts as checked.
  const bool checked = static_cast<Qt::CheckState>(value.toInt()) != Qt::Unchecked;
  node.check = checked ? Check::Checked : Check::Unchecked;
  Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
  // Only this node changes here; descendants are left to whoever handles the signal.
  Q_EMIT checkBoxClicked(index, checked);
  return true;
}

Qt::ItemFlags LibraryTreeModel::flags(const QModelIndex &index) const {
  const int id = nodeId(index);
  if (id < 0) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // Checkable only in the name column and only where the node has a box.
  if (index.column() == NameColumn && m_nodes[static_cast<size_t>(id)].check != Check::None)
    flags |= Qt::ItemIsUserCheckable;
  // Leaves are flagged so views draw no expand arrow for them.
  if (m_nodes[static_cast<size_t>(id)].children.empty()) flags |= Qt::ItemNeverHasChildren;
  return flags;
}

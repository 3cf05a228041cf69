#pragma once

#include <QAbstractItemModel>
#include <QString>

#include <functional>
#include <vector>

#include "entryname.h"

class OidEntry;

// The three-level tree of a library's entries (agent, group, entry) as a flat list of plain
// nodes behind a Qt item model, so that a tree of 50,000 entries builds in milliseconds.
// Nodes come in library order, grouped by runs: an agent or group that comes back after another
// one gets a node of its own. Entry nodes refer to their entry without owning it; the owner
// rebuilds the tree whenever the library discards entries. Captions are the name parts as they
// stand (simple HTML, drawn by HtmlCaptionDelegate); entry rows show their OID, kind and type in
// further columns, and every cell's whole text is its tool tip.
// While partial selection is on, nodes carry check boxes; a check box the user clicks is
// reported through checkBoxClicked, changes made through the methods below are not.
class LibraryTreeModel final : public QAbstractItemModel {
  Q_OBJECT

public:
  enum class NodeKind : quint8 { Agent, Group, Entry };
  // The columns: the caption, then the entry's OID, kind and type (empty for agents and groups).
  enum Column { NameColumn, OidColumn, KindColumn, TypeColumn, ColumnCount };

  explicit LibraryTreeModel(QObject *parent = nullptr);
  Q_DISABLE_COPY_MOVE(LibraryTreeModel)

  // Rebuilding: beginRebuild removes every node; addEntry appends one entry in library order,
  // adding agent and group nodes where the run changes; endRebuild publishes the new tree.
  void beginRebuild(qsizetype expectedEntries = 0);
  void addEntry(const QString &name, OidEntry *entry);
  void endRebuild();

  int nodeCount() const { return static_cast<int>(m_nodes.size()); }
  int entryNodeCount() const { return m_entryNodes; }
  int groupNodeCount() const { return m_groupNodes; }

  NodeKind kind(const QModelIndex &index) const;
  QString caption(const QModelIndex &index) const;
  // The name parts a node stands for: an agent node its agent, a group node its agent and
  // group, an entry node all three (from the captions, as they stand).
  EntryName nameParts(const QModelIndex &index) const;
  // What the names of the node's entries start with: "agent|", "agent|group|", or an entry's
  // whole name "agent|group|leaf".
  QString namePrefix(const QModelIndex &index) const;
  // The entry of an entry node; nullptr for other nodes and invalid indexes.
  OidEntry *entry(const QModelIndex &index) const;
  // Reads the columns of the entry's nodes again (after Apply changed its fields).
  void refreshEntry(const OidEntry *entry);
  // The first node, in tree order, whose entry is the given one.
  QModelIndex indexOfEntry(const OidEntry *entry) const;
  // Every entry node's entry, in tree order.
  std::vector<const OidEntry *> shownEntries() const;
  // Every entry node's entry, in tree order, that is checked.
  std::vector<OidEntry *> checkedEntries() const;

  // Check boxes for partial selection.
  void setAllChecks(bool checked);  // gives every node a check box in that state
  void removeCheckBoxes();
  void setSubtreeCheck(const QModelIndex &index, bool checked);  // descendants only
  // Ticks the entry nodes with a check box whose entry meets `ticked`, and the nodes above them
  // whose children are then all ticked.
  void tickEntries(const std::function<bool(const OidEntry &)> &ticked);
  bool isChecked(const QModelIndex &index) const;
  bool hasCheckBox(const QModelIndex &index) const;
  // Nodes without children (the entry nodes), and how many of them are checked.
  int leafCount() const;
  int checkedLeafCount() const;

  // Marks on entry nodes from elsewhere (a device's answers): the model asks `provider` for an
  // entry node's Qt::DecorationRole and Qt::ToolTipRole. An empty provider shows none.
  using MarkProvider = std::function<QVariant(const OidEntry &entry, int role)>;
  void setMarkProvider(MarkProvider provider);
  // The provider's marks changed: the views ask again (one dataChanged over the top-level rows,
  // which makes a view repaint all it shows).
  void marksChanged();

  QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
  QModelIndex parent(const QModelIndex &child) const override;
  int rowCount(const QModelIndex &parent = {}) const override;
  int columnCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;

Q_SIGNALS:
  void checkBoxClicked(const QModelIndex &index, bool checked);

private:
  enum class Check : quint8 { None, Unchecked, Checked };
  struct Node {
    QString caption;
    // The entry's columns, copied: a repaint may come between the library discarding the entry
    // and the rebuild.
    QString oid;
    QString kindText;
    QString typeText;
    OidEntry *entry = nullptr;
    int parent = -1;
    int row = 0;
    NodeKind kind = NodeKind::Agent;
    Check check = Check::None;
    std::vector<int> children;
  };

  int appendNode(NodeKind kind, const QString &caption, int parent, OidEntry *entry);
  int nodeId(const QModelIndex &index) const;
  QModelIndex indexOfNode(int id) const;
  void emitChanged(int firstNode);  // dataChanged for the node and everything below it

  MarkProvider m_markProvider;
  std::vector<Node> m_nodes;  // in tree order (pre-order), since runs only append
  std::vector<int> m_topLevel;
  int m_entryNodes = 0;
  int m_groupNodes = 0;
  // Run state while rebuilding.
  int m_agentNode = -1;
  int m_groupNode = -1;
  QString m_lastAgent;
  QString m_lastGroup;
};

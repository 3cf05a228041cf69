#pragma once

#include <QString>

#include <memory>

#include "lookuptable.h"

class LookupStore;

// One lookup table: its cells, a second list of the same width that only lives in memory
// (row 0, column 0 records which further objects share the table), flags and use state.
// The second list is made when first asked for: most tables never have one.
class NamedLookup {
public:
  explicit NamedLookup(int columns = 1);
  NamedLookup(const NamedLookup &) = delete;
  NamedLookup &operator=(const NamedLookup &) = delete;

  LookupTable &table() { return m_data; }
  const LookupTable &table() const { return m_data; }
  LookupTable &usage();
  const LookupTable &usage() const;
  // usage().value(0), the objects sharing the table, read without making the usage list.
  QString usageText() const;
  LookupFlags flags() const { return m_flags; }
  void setFlags(LookupFlags flags) { m_flags = flags; }
  bool unused() const { return m_unused; }
  // Whether OidLibrary::optimizeLookups looked at the table and kept it, and the table has not
  // changed since (any change, and being stored in a map, clears it).
  bool keptUnchanged() const { return m_keptUnchanged; }
  void setKeptUnchanged(bool kept) { m_keptUnchanged = kept; }
  LookupStore *store() const { return m_owner; }

  void addRow() { m_data.addRow(); }
  int rowCount() const { return m_data.rowCount(); }
  int columnCount() const { return m_data.columnCount(); }
  QString value(int i) const { return m_data.value(i); }
  void setValue(int i, const QString &value) { m_data.setValue(i, value); }
  QString description(int i) const { return m_data.description(i); }
  void setDescription(int i, const QString &value) { m_data.setDescription(i, value); }

  void assign(const NamedLookup &prop);
  // Whether assign from `other` would change nothing: cells, usage list, flags and use state.
  bool sameContent(const NamedLookup &other) const;
  bool hasNoData() const;

  void saveToXml(XmlElement *node, bool maskSecrets) const;
  void loadFromXml(XmlElement *node);
  // loadFromXml in steps (see LookupTable::beginLoad): the first child named "flags" gives the
  // flags, children named "cell" the cells.
  void beginLoad();
  void loadChild(const XmlElement *child);
  void endLoad(const QString &text);
  // Whether a child of "flags" of this name sets a flag (A-Z folded).
  static bool isFlagName(const QString &name);

  // "Property \"key\": " when the table belongs to a map, else empty: the start of its errors.
  QString errorNamePart() const;

private:
  friend class LookupTable;
  friend class LookupStore;

  // The usage list, made when missing.
  LookupTable &madeUsage() const;
  // The usage list as a table without one shows it.
  static const LookupTable &emptyUsage();
  const LookupTable &usageOrEmpty() const { return m_usage ? *m_usage : emptyUsage(); }

  LookupTable m_data;
  mutable std::unique_ptr<LookupTable> m_usage;  // null until asked for: an empty one-column list
  LookupStore *m_owner = nullptr;
  LookupFlags m_flags = 0;
  bool m_unused = true;
  bool m_keptUnchanged = false;
  bool m_flagsLoaded = false;  // while loading: the "flags" child was read
};

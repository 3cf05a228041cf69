#pragma once

#include <QString>
#include <QStringList>

#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "namedlookup.h"

class XmlElement;

// The named lookup tables, sorted by key in code-unit order. Owns its tables. Used from one
// thread only, so it takes no lock.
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
  // The key and the table at `index`, which must lie in 0..count()-1: any other position is a
  // programming error (every caller walks the positions the map has) and stops the program
  // with the map's own message, "TVekPropertyMap.GetNames: Map key out of bounds: i(count)".
  QString keyAt(int index) const;
  NamedLookup *lookupAt(int index) const;

  void saveToXml(XmlElement *node, const QStringList *skippedKeys = nullptr, bool maskSecrets = false) const;
  void loadFromXml(XmlElement *node);

  // Tables as a reader gathers them, in document order: the store's own list, so that it takes
  // them over without a copy.
  using LoadedTables = std::deque<std::pair<QString, std::unique_ptr<NamedLookup>>>;
  // Replaces every table by `tables`, whose keys are taken as they are (loadFromXml lower-cases
  // them); of tables with equal keys the first stays.
  void replaceAll(LoadedTables tables);

  // Grows with every change of the map or of the cells and sizes of its tables, so that what is
  // derived from the tables (LookupIndex) can tell whether it is still current.
  quint64 revision() const { return m_revision; }

private:
  friend class NamedLookup;
  friend class LookupTable;
  using Entry = std::pair<QString, std::unique_ptr<NamedLookup>>;

  LoadedTables::const_iterator lowerBound(const QString &key) const;
  QString keyOf(const NamedLookup *prop) const;

  // A deque grows without moving what it holds, so a large list never needs room twice.
  LoadedTables m_entries;
  quint64 m_revision = 0;
};

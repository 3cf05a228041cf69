#include "oidlibrary.h"

#include <QBuffer>
#include <QFile>

#include <QSet>

#include <algorithm>
#include <numeric>
#include <optional>
#include <string_view>

#include "asciitext.h"
#include "libraryerror.h"
#include "regularfile.h"
#include "savefile.h"
#include "xmldocument.h"
#include "xmlwriter.h"

OidLibrary::OidLibrary()
    : m_lookups(std::make_unique<LookupStore>()), m_lookupIndex(std::make_unique<LookupIndex>(*m_lookups)) {}

OidLibrary::~OidLibrary() {
  clear();
}

void OidLibrary::squeeze() const {
  if (size_t(m_live) == Data.size()) return;
  std::erase(Data, nullptr);
  m_indexStale = true;
}

OidEntry *OidLibrary::entry(int index) {
  if (index < 0 || index >= m_live) return nullptr;
  squeeze();
  m_indexStale = true;  // the caller may rename it
  return Data[size_t(index)].get();
}

const OidEntry *OidLibrary::entry(int index) const {
  if (index < 0 || index >= m_live) return nullptr;
  squeeze();
  return Data[size_t(index)].get();
}

void OidLibrary::rebuildNameIndex() {
  m_nameIndex.rebuild();
  m_indexStale = false;
}

int OidLibrary::add(std::unique_ptr<OidEntry> item) {
  if (!item) return -1;
  if (m_lastAdded && m_lastAdded->name != m_lastAddedName) m_indexStale = true;
  if (m_indexStale) rebuildNameIndex();

  const qsizetype first = m_nameIndex.add(item->name, Data.size());
  if (first >= 0) {
    Data[size_t(first)].reset();
    --m_live;
  }
  m_lastAdded = item.get();
  m_lastAddedName = item->name;
  Data.push_back(std::move(item));
  ++m_live;
  return m_live - 1;
}

void OidLibrary::remove(int index) {
  if (index < 0 || index >= m_live) return;
  squeeze();
  if (Data[size_t(index)].get() == m_lastAdded) m_lastAdded = nullptr;
  Data.erase(Data.begin() + index);
  --m_live;
  m_indexStale = true;
}

int OidLibrary::removeIf(const std::function<bool(const OidEntry &)> &match) {
  squeeze();
  const auto removed = std::erase_if(Data, [&](const std::unique_ptr<OidEntry> &entry) {
    if (!match(*entry)) return false;
    if (entry.get() == m_lastAdded) m_lastAdded = nullptr;
    return true;
  });
  m_live -= int(removed);
  if (removed) m_indexStale = true;
  return int(removed);
}

void OidLibrary::clear() {
  Data.clear();
  m_live = 0;
  m_nameIndex.clear();
  m_indexStale = false;
  m_lastAdded = nullptr;
  m_lookups->clear();
}

std::vector<std::unique_ptr<OidEntry>> OidLibrary::takeEntries() {
  squeeze();
  std::vector<std::unique_ptr<OidEntry>> entries;
  entries.reserve(Data.size());
  for (std::unique_ptr<OidEntry> &entry : Data) entries.push_back(std::move(entry));
  Data.clear();
  m_live = 0;
  m_nameIndex.clear();
  m_indexStale = false;
  m_lastAdded = nullptr;
  return entries;
}

void OidLibrary::setEntries(std::vector<std::unique_ptr<OidEntry>> entries) {
  Data.clear();
  Data.reserve(entries.size());
  for (std::unique_ptr<OidEntry> &entry : entries) {
    if (entry) Data.push_back(std::move(entry));
  }
  m_live = int(Data.size());
  m_nameIndex.clear();
  m_indexStale = true;  // built by the next add
  m_lastAdded = nullptr;
}

void OidLibrary::writeDocument(QIODevice &device) const {
  // The document is written as it is made: one entry's elements at a time, so saving a large
  // library never holds its whole tree. The bytes are those of the full document.
  XmlWriter writer(device);
  writer.startDocument();
  writer.open(u"oidlist", {}, {}, true);

  XmlElement system;
  system.setName(QStringLiteral("system"));
  system.child(QStringLiteral("version"))->setText(QStringLiteral("2"));
  writer.writeTree(&system);

  const QString listName = QStringLiteral("list");
  if (writer.open(listName, {}, {}, m_live > 0)) {
    XmlElement entry;
    const QString entryName = QStringLiteral("entry");
    for (const std::unique_ptr<OidEntry> &item : Data) {
      if (!item) continue;
      entry.clear();
      entry.setName(entryName);
      item->saveToXml(&entry);
      writer.writeTree(&entry);
    }
    writer.close(listName);
  }

  XmlElement lookups;
  lookups.setName(QStringLiteral("lookups"));
  m_lookups->saveToXml(&lookups, nullptr, false);
  writer.writeTree(&lookups);

  writer.close(u"oidlist");
  writer.flush();
}

void OidLibrary::checkLookupNames(const QString &fileName) const {
  // Each table is written as an element named by its key; a key the reader could not take
  // back would leave a file that never opens again.
  const LookupStore &map = *m_lookups;
  for (int i = 0; i < map.count(); ++i) {
    const QString key = map.keyAt(i);
    const NamedLookup *table = map.lookupAt(i);
    if (key.isEmpty() || !table || table->hasNoData() || (table->flags() & flagBit(LookupFlag::DontSave)))
      continue;
    if (!XmlDocument::isElementName(key)) {
      QString message = QStringLiteral("The lookup table name \"") + key +
                        QStringLiteral("\" cannot be an XML element name");
      if (!fileName.isEmpty())
        message += QStringLiteral("; \"") + fileName + QStringLiteral("\" was not written");
      throw LibraryError(message + u'.');
    }
  }
}

void OidLibrary::saveToFile(const QString &name, SpecialTarget special) const {
  checkLookupNames(name);
  saveFile(
      name, [this](QIODevice &file) { writeDocument(file); }, special);
}

void OidLibrary::write(QIODevice &device) const {
  checkLookupNames(QString());
  writeDocument(device);
}

QByteArray OidLibrary::saveToBytes() const {
  return bytesWrittenBy([this](QIODevice &device) { writeDocument(device); });
}

QString OidLibrary::loadFile(const QString &name) {
  QFile file;
  if (const QString reason = openRegularFile(file, name); !reason.isEmpty())
    throw LibraryError(QStringLiteral("Cannot open file \"") + name + QStringLiteral("\": ") + reason);
  return loadFromDevice(file, name);
}

QString OidLibrary::loadBytes(const QByteArray &bytes) {
  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  return loadFromDevice(buffer, QString());
}

namespace {

// What the library reader keeps of a document while it is read. Elements are handed to it as
// they close; it reads entries and lookup tables at once and frees every element it will never
// read (duplicates, unknown children, whatever lies below the fields), so the tree it leaves
// holds only a few elements per level whatever the file holds.
class LibraryReader {
public:
  // Files of the library's structure are four elements deep.
  static constexpr qint64 kMaxOpenElements = 64;

  explicit LibraryReader(XmlElement *root) : m_root(root) {}

  // The closed-element hook: true frees the element.
  bool closed(XmlElement *item) {
    // path[0] is the element, path[depth - 1] the root's child it lies in.
    const XmlElement *path[4] = {};
    int depth = 0;
    for (const XmlElement *e = item; e != m_root; e = e->parent()) {
      if (!e || depth == 4) return true;  // deeper than anything read
      path[depth++] = e;
    }
    const XmlElement *part = path[depth - 1];
    if (depth == 1) return !isPart(part->name()) || !isFirstOfName(part);
    if (!isFirstOfName(part)) return true;
    if (depth == 2) return childOfPart(part, item);
    if (depth == 3) {
      // An entry's field, or a table's child (read at once).
      if (asciitext::equalsNoCase(part->name(), kList))
        return !OidEntry::isStoredField(item->name()) || !isFirstOfName(item);
      if (asciitext::equalsNoCase(part->name(), kLookups)) tableChild(path[1], item);
      return true;
    }
    // Four levels down only the flag names below a table's first "flags" count; they are read
    // when "flags" closes.
    const XmlElement *flags = path[1];
    return !asciitext::equalsNoCase(part->name(), kLookups) ||
           !asciitext::equalsNoCase(flags->name(), kFlags) || !isFirstOfName(flags) ||
           !NamedLookup::isFlagName(item->name()) || !isFirstOfName(item);
  }

  // The entries read, each name once (the last entry of a name, where that one stands).
  OidLibrary &entries() { return m_entries; }
  LookupStore::LoadedTables &tables() { return m_tables; }
  const std::optional<LibraryError> &tableError() const { return m_tableError; }

private:
  static inline const QString kSystem = QStringLiteral("system");
  static inline const QString kList = QStringLiteral("list");
  static inline const QString kLookups = QStringLiteral("lookups");
  static inline const QString kVersion = QStringLiteral("version");
  static inline const QString kFlags = QStringLiteral("flags");

  static bool isPart(const QString &name) {
    return asciitext::equalsNoCase(name, kSystem) || asciitext::equalsNoCase(name, kList) ||
           asciitext::equalsNoCase(name, kLookups);
  }

  // Whether no earlier sibling has the element's name (A-Z folded): a lookup by name finds it.
  static bool isFirstOfName(const XmlElement *item) {
    const XmlElement *parent = item->parent();
    return parent->childAt(parent->indexOfChild(item->name())) == item;
  }

  // An element two levels down: version, entry or table. True frees it.
  bool childOfPart(const XmlElement *part, XmlElement *item) {
    if (!isFirstOfName(part)) return true;
    if (asciitext::equalsNoCase(part->name(), kSystem))
      return !asciitext::equalsNoCase(item->name(), kVersion) || !isFirstOfName(item);
    if (asciitext::equalsNoCase(part->name(), kList)) {
      auto entry = std::make_unique<OidEntry>();
      entry->loadFromXml(item);
      // Added as the library adds it, so an entry that a later one of its name replaces is
      // freed at once: a file of many entries of one name costs one entry.
      m_entries.add(std::move(entry));
      return true;
    }
    if (asciitext::equalsNoCase(part->name(), kLookups)) {
      NamedLookup *table = tableFor(item);
      if (table && !m_tableError) table->endLoad(item->text());
      m_tableElement = nullptr;
    }
    return true;
  }

  // The table being read from `element`, started at its first child (or at its close when it
  // has none); null once a table failed, since the tables after it are not read.
  NamedLookup *tableFor(const XmlElement *element) {
    if (m_tableError) return nullptr;
    if (m_tableElement != element) {
      m_tableElement = element;
      if (m_tables.size() >= m_tablesToCompact) dropRepeatedTables();
      // Of two tables with one key the first stays (LookupStore::replaceAll); the later one is
      // still read for errors.
      m_tables.emplace_back(asciitext::toLower(element->name()), std::make_unique<NamedLookup>(1));
      m_table = m_tables.back().second.get();
      m_table->beginLoad();
    }
    return m_table;
  }

  // Frees the tables read so far whose key an earlier table has (replaceAll would keep the
  // first only), so a file of many tables of few keys never holds them all. Run whenever the
  // list has doubled since the last time, the cost stays linear, and the list never holds more
  // than twice the tables that stay.
  void dropRepeatedTables() {
    std::vector<quint32> order(m_tables.size());
    std::iota(order.begin(), order.end(), 0u);
    auto key = [&](quint32 i) {
      const QString &text = m_tables[i].first;
      return std::u16string_view(QStringView(text).utf16(), size_t(text.size()));
    };
    std::stable_sort(order.begin(), order.end(), [&](quint32 a, quint32 b) { return key(a) < key(b); });
    for (size_t k = 1; k < order.size(); ++k)
      if (key(order[k]) == key(order[k - 1])) m_tables[order[k]].second.reset();
    std::erase_if(m_tables, [](const auto &table) { return !table.second; });
    m_tablesToCompact = std::max<size_t>(kFirstCompaction, 2 * m_tables.size());
  }

  void tableChild(const XmlElement *table, const XmlElement *child) {
    NamedLookup *target = tableFor(table);
    if (!target) return;
    try {
      target->loadChild(child);
    } catch (const LibraryError &error) {
      m_tableError = error;
    }
  }

  static constexpr size_t kFirstCompaction = 1024;

  XmlElement *m_root;
  OidLibrary m_entries;
  LookupStore::LoadedTables m_tables;
  size_t m_tablesToCompact = kFirstCompaction;
  const XmlElement *m_tableElement = nullptr;
  NamedLookup *m_table = nullptr;
  std::optional<LibraryError> m_tableError;
};

}  // namespace

QString OidLibrary::loadFromDevice(QIODevice &device, const QString &name) {
  // Library files start with an XML declaration, with or without a byte order mark; anything
  // else (an enciphered library among others) is refused unread.
  const QByteArray head = device.peek(5);
  if (head.isEmpty() && device.atEnd())
    return encryptedFileMessage() + QStringLiteral(" Nothing to read: the file is empty.");
  if (head != QByteArrayView("<?xml") && head != QByteArrayView("\xEF\xBB\xBF<?"))
    return encryptedFileMessage();

  // Entries and tables are read as soon as their element is complete and every element is
  // freed once read, so a large file is never held whole as a tree; neither are elements the
  // reader never looks at. They join the library only once the whole document has been read
  // and its version accepted.
  XmlDocument doc;
  XmlElement *root = doc.root();
  doc.setMaxOpenElements(LibraryReader::kMaxOpenElements);
  LibraryReader reader(root);
  doc.setElementClosedHook([&](XmlElement *item) { return reader.closed(item); });
  doc.read(device);
  doc.setElementClosedHook(nullptr);

  root->setName(QStringLiteral("oidlist"));
  const QString version = root->child(QStringLiteral("system"))->child(QStringLiteral("version"))->text();
  if (version != u"1" && version != u"2") {
    // Read as an empty library, such a file would be replaced by the next save: refuse it.
    const QString file = name.isEmpty() ? QStringLiteral("The library") : u'"' + name + u'"';
    const QString found = version.isEmpty() ? QStringLiteral("it has no version")
                                            : QStringLiteral("its version is \"") + version + u'"';
    throw LibraryError(file + QStringLiteral(" is of an unknown version and cannot be read: ") + found +
                       QStringLiteral(", and only versions 1 and 2 are known."));
  }

  std::vector<std::unique_ptr<OidEntry>> read = reader.entries().takeEntries();
  if (m_live == 0) {
    // Their names are distinct already: taken over as they are, the name index built later.
    setEntries(std::move(read));
  } else {
    m_nameIndex.reserve(size_t(m_live) + read.size());
    Data.reserve(Data.size() + read.size());
    for (auto &entry : read) add(std::move(entry));
  }
  m_lookups->replaceAll(std::move(reader.tables()));
  if (reader.tableError()) throw *reader.tableError();
  return QString();
}

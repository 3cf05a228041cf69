#include "oidlibrary.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>

#include "asciitext.h"
#include "libraryerror.h"
#include "savefile.h"
#include "xmldocument.h"
#include "xmlwriter.h"

OidLibrary::OidLibrary()
    : m_lookups(std::make_unique<LookupStore>()), m_statistics(std::make_unique<ImportStatistics>()) {}

OidLibrary::~OidLibrary() {
  clear();
}

void OidLibrary::squeeze() const {
  if (size_t(m_live) == Data.size()) return;
  Data.erase(std::remove_if(Data.begin(), Data.end(), [](const Slot &s) { return !s.item; }), Data.end());
  m_indexStale = true;
}

OidEntry *OidLibrary::entry(int index) {
  if (index < 0 || index >= m_live) return nullptr;
  squeeze();
  m_indexStale = true;  // the caller may rename it
  return Data[size_t(index)].item.get();
}

const OidEntry *OidLibrary::entry(int index) const {
  if (index < 0 || index >= m_live) return nullptr;
  squeeze();
  return Data[size_t(index)].item.get();
}

void OidLibrary::rebuildNameIndex() {
  m_nameIndex.clear();
  for (size_t i = 0; i < Data.size(); ++i) {
    Slot &slot = Data[i];
    if (!slot.item) continue;
    slot.indexedName = slot.item->name;
    m_nameIndex[slot.indexedName].push_back(i);
  }
  m_indexStale = false;
}

int OidLibrary::add(OidEntry *item) {
  if (!item) return -1;
  if (m_lastAdded && m_lastAdded->name != m_lastAddedName) m_indexStale = true;
  if (m_indexStale) rebuildNameIndex();

  auto bucket = m_nameIndex.find(item->name);
  if (bucket != m_nameIndex.end() && !bucket->empty()) {
    const size_t first = bucket->front();
    bucket->erase(bucket->begin());
    if (Data[first].item.get() == item)
      Data[first].item.release();  // adding an entry the library already holds moves it
    else
      Data[first].item.reset();
    --m_live;
  }
  Data.push_back({std::unique_ptr<OidEntry>(item), item->name});
  m_nameIndex[item->name].push_back(Data.size() - 1);
  ++m_live;
  m_lastAdded = item;
  m_lastAddedName = item->name;
  return m_live - 1;
}

void OidLibrary::remove(int index) {
  if (index < 0 || index >= m_live) return;
  squeeze();
  if (Data[size_t(index)].item.get() == m_lastAdded) m_lastAdded = nullptr;
  Data.erase(Data.begin() + index);
  --m_live;
  m_indexStale = true;
}

int OidLibrary::removeIf(const std::function<bool(const OidEntry &)> &match) {
  squeeze();
  const auto removed = std::erase_if(Data, [&](const Slot &slot) {
    if (!match(*slot.item)) return false;
    if (slot.item.get() == m_lastAdded) m_lastAdded = nullptr;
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

void OidLibrary::status(const QString &s) {
  if (m_statusHandler) m_statusHandler(this, s);
}

void OidLibrary::progress(const QString &message, const QString &detail) {
  if (m_progressHandler) m_progressHandler(this, message, detail);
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
    for (const Slot &slot : Data) {
      if (!slot.item) continue;
      entry.clear();
      entry.setName(entryName);
      slot.item->saveToXml(&entry);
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
      if (!fileName.isEmpty()) message += QStringLiteral("; \"") + fileName + QStringLiteral("\" was not written");
      throw LibraryError(message + u'.');
    }
  }
}

void OidLibrary::saveToFile(const QString &name, bool encrypted) {
  if (encrypted) return;  // no enciphered form is written; the file stays untouched
  checkLookupNames(name);
  saveFile(name, [this](QIODevice &file) { writeDocument(file); });
}

void OidLibrary::write(QIODevice &device) const {
  checkLookupNames(QString());
  writeDocument(device);
}

QByteArray OidLibrary::saveToBytes() const {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  writeDocument(buffer);
  return bytes;
}

QString OidLibrary::loadFile(const QString &name) {
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly))
    throw LibraryError(QStringLiteral("Cannot open file \"%1\": %2").arg(name, file.errorString()));
  return loadFromDevice(file);
}

QString OidLibrary::loadBytes(const QByteArray &bytes) {
  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  return loadFromDevice(buffer);
}

QString OidLibrary::loadFromDevice(QIODevice &device) {
  // Library files start with an XML declaration, with or without a byte order mark; anything
  // else (an enciphered library among others) is refused unread.
  const QByteArray head = device.peek(5);
  if (head != QByteArrayView("<?xml") && head != QByteArrayView("\xEF\xBB\xBF<?"))
    return encryptedFileMessage();

  // Entries are read as soon as their element is complete and their elements freed, so a
  // large file is never held whole as a tree. They join the library only once the whole
  // document has been read and its version accepted.
  XmlDocument doc;
  XmlElement *root = doc.root();
  const QString listName = QStringLiteral("list");
  const XmlElement *list = nullptr;  // the root's first child named "list", once it exists
  std::vector<std::unique_ptr<OidEntry>> read;
  doc.setElementClosedHook([&](XmlElement *item) {
    const XmlElement *parent = item->parent();
    if (!parent || parent->parent() != root) return false;
    if (!list) {
      if (!asciitext::equalsNoCase(parent->name(), listName)) return false;
      list = root->childAt(root->indexOfChild(listName));
    }
    if (parent != list) return false;
    auto entry = std::make_unique<OidEntry>();
    entry->loadFromXml(item);
    read.push_back(std::move(entry));
    return true;
  });
  doc.read(device);
  doc.setElementClosedHook(nullptr);

  root->setName(QStringLiteral("oidlist"));
  const QString version =
      root->child(QStringLiteral("system"))->child(QStringLiteral("version"))->text();
  if (version != u"1" && version != u"2") return QString();

  m_nameIndex.reserve(m_nameIndex.size() + qsizetype(read.size()));
  Data.reserve(Data.size() + read.size());
  for (auto &entry : read) add(entry.release());
  m_lookups->loadFromXml(root->child(QStringLiteral("lookups")));
  return QString();
}

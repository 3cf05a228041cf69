#include "oidfile.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>

#include <algorithm>

#include "asciitext.h"
#include "libraryerror.h"
#include "xmlparser.h"
#include "xmlwriter.h"

TOidFile::TOidFile()
    : FLookups(std::make_unique<TVekPropertyMap>()), FImportstat(std::make_unique<timportstat>()) {}

TOidFile::~TOidFile() {
  clear();
}

void TOidFile::squeeze() const {
  if (size_t(FLive) == Data.size()) return;
  Data.erase(std::remove_if(Data.begin(), Data.end(), [](const Slot &s) { return !s.item; }), Data.end());
  FIndexStale = true;
}

TOidData *TOidFile::GetOidData(int index) {
  if (index < 0 || index >= FLive) return nullptr;
  squeeze();
  FIndexStale = true;  // the caller may rename it
  return Data[size_t(index)].item.get();
}

const TOidData *TOidFile::GetOidData(int index) const {
  if (index < 0 || index >= FLive) return nullptr;
  squeeze();
  return Data[size_t(index)].item.get();
}

void TOidFile::rebuildNameIndex() {
  FNameIndex.clear();
  for (size_t i = 0; i < Data.size(); ++i) {
    Slot &slot = Data[i];
    if (!slot.item) continue;
    slot.indexedName = slot.item->name;
    FNameIndex[slot.indexedName].push_back(i);
  }
  FIndexStale = false;
}

int TOidFile::add(TOidData *item) {
  if (!item) return -1;
  if (FLastAdded && FLastAdded->name != FLastAddedName) FIndexStale = true;
  if (FIndexStale) rebuildNameIndex();

  auto bucket = FNameIndex.find(item->name);
  if (bucket != FNameIndex.end() && !bucket->empty()) {
    const size_t first = bucket->front();
    bucket->erase(bucket->begin());
    if (Data[first].item.get() == item)
      Data[first].item.release();  // adding an entry the library already holds moves it
    else
      Data[first].item.reset();
    --FLive;
  }
  Data.push_back({std::unique_ptr<TOidData>(item), item->name});
  FNameIndex[item->name].push_back(Data.size() - 1);
  ++FLive;
  FLastAdded = item;
  FLastAddedName = item->name;
  return FLive - 1;
}

void TOidFile::remove(int index) {
  if (index < 0 || index >= FLive) return;
  squeeze();
  if (Data[size_t(index)].item.get() == FLastAdded) FLastAdded = nullptr;
  Data.erase(Data.begin() + index);
  --FLive;
  FIndexStale = true;
}

int TOidFile::removeIf(const std::function<bool(const TOidData &)> &match) {
  squeeze();
  const auto removed = std::erase_if(Data, [&](const Slot &slot) {
    if (!match(*slot.item)) return false;
    if (slot.item.get() == FLastAdded) FLastAdded = nullptr;
    return true;
  });
  FLive -= int(removed);
  if (removed) FIndexStale = true;
  return int(removed);
}

void TOidFile::clear() {
  Data.clear();
  FLive = 0;
  FNameIndex.clear();
  FIndexStale = false;
  FLastAdded = nullptr;
  FLookups->Clear();
}

void TOidFile::status(const QString &s) {
  if (FOnStatus) FOnStatus(this, s);
}

void TOidFile::progress(const QString &msg, const QString &submsg) {
  if (FOnProgress) FOnProgress(this, msg, submsg);
}

void TOidFile::writeDocument(QIODevice &device) const {
  // The document is written as it is made: one entry's elements at a time, so saving a large
  // library never holds its whole tree. The bytes are those of the full document.
  XmlWriter writer(device);
  writer.startDocument();
  writer.open(u"oidlist", {}, {}, true);

  TXMLItem system;
  system.setName(QStringLiteral("system"));
  system.GetNamedItem(QStringLiteral("version"))->setText(QStringLiteral("2"));
  writer.writeTree(&system);

  const QString listName = QStringLiteral("list");
  if (writer.open(listName, {}, {}, FLive > 0)) {
    TXMLItem entry;
    const QString entryName = QStringLiteral("entry");
    for (const Slot &slot : Data) {
      if (!slot.item) continue;
      entry.Clear();
      entry.setName(entryName);
      slot.item->savetoxml(&entry);
      writer.writeTree(&entry);
    }
    writer.close(listName);
  }

  TXMLItem lookups;
  lookups.setName(QStringLiteral("lookups"));
  FLookups->SaveToXml(&lookups, nullptr, false);
  writer.writeTree(&lookups);

  writer.close(u"oidlist");
  writer.flush();
}

void TOidFile::savetofile(const QString &name, bool encrypted) {
  if (encrypted) return;  // no enciphered form is written; the file stays untouched
  QSaveFile file(name);
  if (!file.open(QIODevice::WriteOnly))
    throw LibraryError(QStringLiteral("Cannot create file \"%1\": %2").arg(name, file.errorString()));
  try {
    writeDocument(file);
  } catch (const LibraryError &) {
    file.cancelWriting();
    throw LibraryError(QStringLiteral("Cannot write file \"%1\": %2").arg(name, file.errorString()));
  }
  if (!file.commit())
    throw LibraryError(QStringLiteral("Cannot write file \"%1\": %2").arg(name, file.errorString()));
}

QByteArray TOidFile::savetobytes() const {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  writeDocument(buffer);
  return bytes;
}

QString TOidFile::loadfromfile(const QString &name) {
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly))
    throw LibraryError(QStringLiteral("Cannot open file \"%1\": %2").arg(name, file.errorString()));
  return loadFromDevice(file);
}

QString TOidFile::loadfrombytes(const QByteArray &bytes) {
  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  return loadFromDevice(buffer);
}

QString TOidFile::loadFromDevice(QIODevice &device) {
  // Library files start with an XML declaration, with or without a byte order mark; anything
  // else (an enciphered library among others) is refused unread.
  const QByteArray head = device.peek(5);
  if (head != QByteArrayView("<?xml") && head != QByteArrayView("\xEF\xBB\xBF<?"))
    return encryptedFileMessage();

  // Entries are read as soon as their element is complete and their elements freed, so a
  // large file is never held whole as a tree. They join the library only once the whole
  // document has been read and its version accepted.
  TECXMLParser doc;
  TXMLItem *root = doc.Root();
  const QString listName = QStringLiteral("list");
  const TXMLItem *list = nullptr;  // the root's first child named "list", once it exists
  std::vector<std::unique_ptr<TOidData>> read;
  doc.setOnItemClosed([&](TXMLItem *item) {
    const TXMLItem *parent = item->Parent();
    if (!parent || parent->Parent() != root) return false;
    if (!list) {
      if (!asciitext::equalsNoCase(parent->Name(), listName)) return false;
      list = root->SubItems(root->IndexOfName(listName));
    }
    if (parent != list) return false;
    auto entry = std::make_unique<TOidData>();
    entry->loadfromxml(item);
    read.push_back(std::move(entry));
    return true;
  });
  doc.LoadFromStream(device);
  doc.setOnItemClosed(nullptr);

  root->setName(QStringLiteral("oidlist"));
  const QString version =
      root->GetNamedItem(QStringLiteral("system"))->GetNamedItem(QStringLiteral("version"))->Text();
  if (version != u"1" && version != u"2") return QString();

  FNameIndex.reserve(FNameIndex.size() + qsizetype(read.size()));
  Data.reserve(Data.size() + read.size());
  for (auto &entry : read) add(entry.release());
  FLookups->LoadFromXml(root->GetNamedItem(QStringLiteral("lookups")));
  return QString();
}

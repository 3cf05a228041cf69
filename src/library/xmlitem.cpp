/*
 * Builds and frees the item tree. New appends an owned child that shares this item's parser
 * pointer, and GetNamedItem finds or appends a child by A-Z folded name through IndexOfName.
 * freeChildren tears a whole subtree down without recursion; both the destructor and Clear depend
 * on it.
 */
#include "xmlitem.h"

#include "asciitext.h"

TXMLItem::TXMLItem(TECXMLParser *parser, TXMLItem *parent) : FParent(parent), FParser(parser) {}

TXMLItem::~TXMLItem() {
  freeChildren();
}

void TXMLItem::freeChildren() {
  // Free the subtree with an explicit stack: a child is emptied before it is deleted, so no
  // destructor ever descends more than one level.
  std::vector<TXMLItem *> pending;
  // Swapping first leaves FSubItems empty at once, so this item keeps no pointer to an item that
  // is about to be deleted.
  pending.swap(FSubItems);
  while (!pending.empty()) {
    TXMLItem *item = pending.back();
    pending.pop_back();
    // Grandchildren move onto the stack before their parent is deleted. The parent's destructor
    // then finds FSubItems empty, so deep trees grow this vector instead of the call stack.
    pending.insert(pending.end(), item->FSubItems.begin(), item->FSubItems.end());
    item->FSubItems.clear();
    delete item;
  }
}

TXMLItem *TXMLItem::New() {
  auto *child = new TXMLItem(FParser, this);
  FSubItems.push_back(child);
  return child;
}

TXMLItem *TXMLItem::GetNamedItem(const QString &index) {
  const int pos = IndexOfName(index);
  if (pos >= 0) return FSubItems[size_t(pos)];
  TXMLItem *child = New();
  child->FName = index;
  return child;
}

int TXMLItem::IndexOfName(const QString &ItemName, int IndexFrom) const {
  // A negative IndexFrom is treated as 0.
  for (size_t i = size_t(std::max(IndexFrom, 0)); i < FSubItems.size(); ++i)
    if (asciitext::equalsNoCase(FSubItems[i]->FName, ItemName)) return int(i);
  return -1;
}

TXMLItem *TXMLItem::SubItems(int index) const {
  if (index < 0 || size_t(index) >= FSubItems.size()) return nullptr;
  return FSubItems[size_t(index)];
}

void TXMLItem::Clear() {
  freeChildren();
  FParams.clear();
  FName.clear();
  FText.clear();
  FReadTextNonBlank = false;
}

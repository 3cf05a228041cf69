/*
 * Builds and frees the element tree. addChild appends an owned child that shares this element's
 * document pointer, and child finds or appends a child by A-Z folded name through indexOfChild.
 * freeChildren tears a whole subtree down without recursion; both the destructor and clear depend
 * on it.
 */
#include "xmlelement.h"

#include "asciitext.h"

XmlElement::XmlElement(XmlDocument *parser, XmlElement *parent) : m_parent(parent), m_document(parser) {}

XmlElement::~XmlElement() {
  freeChildren();
}

void XmlElement::freeChildren() {
  // Free the subtree with an explicit stack: a child is emptied before it is deleted, so no
  // destructor ever descends more than one level.
  std::vector<XmlElement *> pending;
  // Swapping first leaves m_children empty at once, so this element keeps no pointer to an item
  // that is about to be deleted.
  pending.swap(m_children);
  while (!pending.empty()) {
    XmlElement *item = pending.back();
    pending.pop_back();
    // Grandchildren move onto the stack before their parent is deleted. The parent's destructor
    // then finds m_children empty, so a chain a million levels deep grows this vector instead of
    // the call stack.
    pending.insert(pending.end(), item->m_children.begin(), item->m_children.end());
    item->m_children.clear();
    delete item;
  }
}

XmlElement *XmlElement::addChild() {
  auto *child = new XmlElement(m_document, this);
  m_children.push_back(child);
  return child;
}

XmlElement *XmlElement::child(const QString &index) {
  const int pos = indexOfChild(index);
  if (pos >= 0) return m_children[size_t(pos)];
  XmlElement *child = addChild();
  child->m_name = index;
  return child;
}

int XmlElement::indexOfChild(const QString &name, int from) const {
  // A negative `from` is treated as 0.
  for (size_t i = size_t(std::max(from, 0)); i < m_children.size(); ++i)
    if (asciitext::equalsNoCase(m_children[i]->m_name, name)) return int(i);
  return -1;
}

XmlElement *XmlElement::childAt(int index) const {
  if (index < 0 || size_t(index) >= m_children.size()) return nullptr;
  return m_children[size_t(index)];
}

void XmlElement::clear() {
  freeChildren();
  m_attributes.clear();
  m_name.clear();
  m_text.clear();
  m_readTextNonBlank = false;
}

#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class XmlDocument;

// One element of an XML document: name, character content, attributes ("name=value" texts)
// and owned child elements. Trees may be arbitrarily deep: nothing here recurses on depth.
class XmlElement {
public:
  explicit XmlElement(XmlDocument *parser = nullptr, XmlElement *parent = nullptr);
  ~XmlElement();
  XmlElement(const XmlElement &) = delete;
  XmlElement &operator=(const XmlElement &) = delete;

  // Appends a new, empty child and returns it.
  XmlElement *addChild();
  // The first child whose name equals `index` (A-Z folded); appended when there is none.
  XmlElement *child(const QString &index);
  // Position of the first child at or after `from` named `name` (A-Z folded), or -1.
  int indexOfChild(const QString &name, int from = 0) const;

  const QString &name() const { return m_name; }
  void setName(const QString &name) { m_name = name; }
  const QString &text() const { return m_text; }
  void setText(const QString &text) { m_text = text; }
  QStringList &attributes() { return m_attributes; }
  const QStringList &attributes() const { return m_attributes; }
  int childCount() const { return int(m_children.size()); }
  // The child at `index`, or nullptr outside 0..childCount()-1.
  XmlElement *childAt(int index) const;
  XmlElement *parent() const { return m_parent; }
  XmlDocument *document() const { return m_document; }

  // Removes all children, attributes, name and text.
  void clear();

private:
  friend class XmlDocument;
  friend class XmlReader;
  void freeChildren();

  QString m_text;
  QString m_name;
  QStringList m_attributes;
  std::vector<XmlElement *> m_children;
  XmlElement *m_parent;
  XmlDocument *m_document;
  bool m_readTextNonBlank = false;  // kept by the reader, so appending text never rescans it
};

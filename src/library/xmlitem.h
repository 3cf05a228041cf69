#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class TECXMLParser;

// One element of an XML document: name, character content, attributes ("name=value" texts)
// and owned child elements. Trees may be arbitrarily deep: nothing here recurses on depth.
class TXMLItem {
public:
  explicit TXMLItem(TECXMLParser *parser = nullptr, TXMLItem *parent = nullptr);
  ~TXMLItem();
  TXMLItem(const TXMLItem &) = delete;
  TXMLItem &operator=(const TXMLItem &) = delete;

  // Appends a new, empty child and returns it.
  TXMLItem *New();
  // The first child whose name equals `index` (A-Z folded); appended when there is none.
  TXMLItem *GetNamedItem(const QString &index);
  // Position of the first child at or after `IndexFrom` named `ItemName` (A-Z folded), or -1.
  int IndexOfName(const QString &ItemName, int IndexFrom = 0) const;

  const QString &Name() const { return FName; }
  void setName(const QString &name) { FName = name; }
  const QString &Text() const { return FText; }
  void setText(const QString &text) { FText = text; }
  QStringList &Params() { return FParams; }
  const QStringList &Params() const { return FParams; }
  int SubItemCount() const { return int(FSubItems.size()); }
  // The child at `index`, or nullptr outside 0..SubItemCount()-1.
  TXMLItem *SubItems(int index) const;
  TXMLItem *Parent() const { return FParent; }
  TECXMLParser *Parser() const { return FParser; }
  bool CrLfInAsString() const { return FCrLfInAsString; }
  void setCrLfInAsString(bool on) { FCrLfInAsString = on; }

  // Removes all children, attributes, name and text.
  void Clear();

private:
  friend class TECXMLParser;
  friend class XmlReader;
  void freeChildren();

  QString FText;
  QString FName;
  QStringList FParams;
  std::vector<TXMLItem *> FSubItems;
  TXMLItem *FParent;
  TECXMLParser *FParser;
  bool FCrLfInAsString = true;
  bool FReadTextNonBlank = false;  // kept by the reader, so appending text never rescans it
};

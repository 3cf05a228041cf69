#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <functional>
#include <memory>

#include "xmlelement.h"

class QIODevice;

// An XML document as the library file uses it: a tree of XmlElement under one root, a writer that
// fixes every byte of the output (UTF-8 with byte order mark, two-blank indentation, CR LF,
// five escapes) and a simple reader with its own white-space rules. Reading and writing never
// recurse on element depth. Errors are raised as LibraryError.
class XmlDocument {
public:
  // The reader takes its input in pieces ending at a line end; a longer line is refused.
  static constexpr qsizetype kMaxLineBytes = 10'000'000;

  XmlDocument();
  ~XmlDocument();
  XmlDocument(const XmlDocument &) = delete;
  XmlDocument &operator=(const XmlDocument &) = delete;

  // Whether the reader reads an element of this name back under the same name: not empty, no
  // blank (it ends the name), CR or LF (folded), "/" or ">" (they end the name or the tag), no
  // other character below U+0020 at either end (the end tag is trimmed), no lone surrogate,
  // and not starting with "?xml" or "!--" (a declaration, a comment). Other characters, "<" and
  // "&" among them, read back unchanged.
  static bool isElementName(QStringView name);
  // `name` made an element name by the rule above: each character it does not allow becomes
  // "_" ("?xml" and "!--" at the start lose their first character the same way); an empty
  // name becomes "_". Element names are returned unchanged.
  static QString toElementName(const QString &name);

  XmlElement *root() const { return m_root.get(); }
  // The stylesheet the last read found in an xml-stylesheet instruction; written back by write.
  const QString &styleSheet() const { return m_styleSheet; }
  // Encoding written into the declaration; the writer always produces UTF-8.
  const QString &encoding() const { return m_encoding; }
  // Elements opened and not yet closed by the last read.
  qint64 openElements() const { return m_openElements; }
  // The most elements a read may hold open at once (0: no limit). Each open element costs
  // memory, so a reader of a known structure sets this to fail early on a file of unclosed
  // tags, with "Structural error in xml file, more than N nested elements.".
  qint64 maxOpenElements() const { return m_maxOpenElements; }
  void setMaxOpenElements(qint64 limit) { m_maxOpenElements = limit; }

  // Writes the document to `fileName` as saveFile does: a regular file is replaced only once
  // everything is written, so a failed save leaves the old file intact.
  void saveToFile(const QString &fileName);
  // Writes the document's bytes to an open device. `fileName` only decides the stylesheet line.
  void write(QIODevice &stream, const QString &fileName = QString());
  QByteArray toBytes();

  // Called by the reader whenever an element is complete (its end tag or an empty-element tag
  // was read). Returning true takes the element out of the tree and frees it, so a reader
  // that consumes elements as they come never holds the whole document.
  using ElementClosedHook = std::function<bool(XmlElement *item)>;
  void setElementClosedHook(ElementClosedHook hook) { m_elementClosed = std::move(hook); }

  // Replaces the root's content by the document read from `stream`.
  void read(QIODevice &stream);
  void readBytes(const QByteArray &bytes);

private:
  friend class XmlReader;

  std::unique_ptr<XmlElement> m_root;
  QString m_styleSheet;
  QString m_encoding = QStringLiteral("UTF-8");
  qint64 m_openElements = 0;
  qint64 m_maxOpenElements = 0;
  ElementClosedHook m_elementClosed;
};

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

class QIODevice;
class XmlElement;

// Writes XML in the library file's layout straight to UTF-8: byte order mark and declaration,
// two blanks of indentation per level (the root at two), CR LF after every line, blank
// childless elements as empty-element tags, and the five escapes. Output goes to the device
// in pieces, so a large document is never held whole. Raises LibraryError when writing fails.
class XmlWriter {
public:
  explicit XmlWriter(QIODevice &out) : m_out(out) {}
  ~XmlWriter() = default;

  // The byte order mark, the declaration, and the stylesheet line when `styleSheet` is set and
  // `fileName` does not end in ".xsl".
  void startDocument(const QString &styleSheet = QString(), const QString &fileName = QString());
  // Opens an element. A blank, childless element is written whole as an empty-element tag
  // and needs no close(); open() returns false then. A name the reader could not read back
  // (XmlDocument::isElementName) raises LibraryError before anything of the element is written.
  bool open(QStringView name, const QStringList &params, QStringView text, bool hasChildren);
  void close(QStringView name);
  // Writes `item` and its whole subtree, without recursion.
  void writeTree(const XmlElement *item);
  // Writes out what is still gathered.
  void flush();

  // Whether a text counts as blank: nothing but characters up to U+0020.
  static bool isBlank(QStringView text);

private:
  void indent(qsizetype blanks);
  void escaped(QStringView text);
  void utf8(QStringView text);
  void maybeFlush();

  QIODevice &m_out;
  QByteArray m_buf;
  qsizetype m_depth = 0;
};

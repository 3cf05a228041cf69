#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

#include "xmlitem.h"

class QIODevice;

// An XML document as the library file uses it: a tree of TXMLItem under one root, a writer that
// fixes every byte of the output (UTF-8 with byte order mark, two-blank indentation, CR LF,
// five escapes) and a simple reader with its own white-space rules. Reading and writing never
// recurse on element depth. Errors are raised as LibraryError.
class TECXMLParser {
public:
  // The reader takes its input in pieces ending at a line end; a longer line is refused.
  static constexpr qsizetype kMaxLineBytes = 10'000'000;

  TECXMLParser();
  ~TECXMLParser();
  TECXMLParser(const TECXMLParser &) = delete;
  TECXMLParser &operator=(const TECXMLParser &) = delete;

  TXMLItem *Root() const { return FRoot.get(); }
  const QString &StyleSheet() const { return FStyleSheet; }
  void setStyleSheet(const QString &href) { FStyleSheet = href; }
  // Encoding written into the declaration; the writer always produces UTF-8.
  const QString &EncodingPage() const { return FEncodingPage; }
  // Name of the encoding the last read switched to through a declaration ("UTF-8" otherwise).
  const QString &ImportEncoding() const { return FImportEncoding; }
  bool IgnoreHeaderEncoding() const { return FIgnoreHeaderEncoding; }
  void setIgnoreHeaderEncoding(bool ignore) { FIgnoreHeaderEncoding = ignore; }
  // Elements opened and not yet closed by the last read.
  qint64 OpenItems() const { return FOpenItems; }

  // Writes the document to `FileName` through a temporary file in the same folder that replaces
  // the target only once everything is written, so a failed save leaves the old file intact.
  void SaveToFile(const QString &FileName);
  // Writes the document's bytes to an open device. `fileName` only decides the stylesheet line.
  void SaveToStream(QIODevice &stream, const QString &fileName = QString());
  QByteArray SaveToBytes();

  // Called by the reader whenever an element is complete (its end tag or an empty-element tag
  // was read). Returning true takes the element out of the tree and frees it, so a reader
  // that consumes elements as they come never holds the whole document.
  using ItemClosedHook = std::function<bool(TXMLItem *item)>;
  void setOnItemClosed(ItemClosedHook hook) { FOnItemClosed = std::move(hook); }

  // Replaces the root's content by the document read from `stream`.
  void LoadFromStream(QIODevice &stream);
  void LoadFromBytes(const QByteArray &bytes);

private:
  friend class XmlReader;

  std::unique_ptr<TXMLItem> FRoot;
  QString FStyleSheet;
  QString FEncodingPage = QStringLiteral("UTF-8");
  QString FImportEncoding = QStringLiteral("UTF-8");
  bool FIgnoreHeaderEncoding = false;
  qint64 FOpenItems = 0;
  ItemClosedHook FOnItemClosed;
};

// The module frame: header, body loop, IMPORTS and EXPORTS.

#include "mibreader.h"

void MibReader::parse() {
  Token item;
  nextToken(item);
  if (item.kind != TokenKind::Type) raiseError(ParseMessage::ModuleIdentifierExpected);
  m_moduleName = item.text;
  nextToken(item);
  if (!item.isReserved(ReservedWord::Definitions)) raiseError(ParseMessage::DefinitionsExpected);
  do {
    nextToken(item);  // passes over IMPLICIT TAGS and the like
  } while (item.kind == TokenKind::ReservedWord);
  if (item.kind != TokenKind::Assignment) raiseError(ParseMessage::AssignmentExpected);
  nextToken(item);
  if (!item.isReserved(ReservedWord::Begin)) raiseError(ParseMessage::BeginExpected);
  parseBody();
  checkNoModuleFollows();
}

void MibReader::checkNoModuleFollows() {
  // Nothing after END is parsed, so a second module there would be lost without a word. The
  // text pattern of checkModuleCount misses a header with a comment inside; items do not.
  const QString source = m_source;  // shared, not copied: the lexer may recase the word it reads
  const int end = m_pos;
  bool header = false;
  try {
    Token item;
    nextToken(item);
    if (item.kind == TokenKind::Type) {
      nextToken(item);
      header = item.isReserved(ReservedWord::Definitions);
    }
  } catch (const ParseError &) {
    // text after END that is no module stays unread, as before
  }
  m_source = source;
  m_pos = end;
  if (header) {
    m_pos = 1;  // where checkModuleCount reports it
    raiseError(ParseMessage::MoreThanOneModule);
  }
}

void MibReader::parseBody() {
  Token item;
  m_atDefinitionStart = true;
  for (;;) {
    nextToken(item);
    if (item.isReserved(ReservedWord::Exports))
      parseExports();
    else if (item.isReserved(ReservedWord::Imports))
      parseImports();
    else if (item.kind == TokenKind::ReservedWord)
      ;  // END, or a word left behind such as the IDENTIFIER of "SYNTAX OBJECT IDENTIFIER"
    else if (item.kind == TokenKind::Type)
      parseTypeAssignment(item);
    else if (item.kind == TokenKind::Identifier)
      parseValueAssignment(item);
    else
      raiseError(ParseMessage::DefinitionExpected);
    m_atDefinitionStart = true;
    if (item.isReserved(ReservedWord::End)) return;
  }
}

void MibReader::parseImports() {
  Token item;
  QStringList symbols;
  for (;;) {
    symbols.clear();
    for (;;) {
      nextToken(item);
      if (item.isChar(u';')) return;  // symbols of a FROM clause that never came are dropped
      if (item.kind != TokenKind::Type && item.kind != TokenKind::Identifier && !item.isReserved(ReservedWord::Integer))
        raiseError(ParseMessage::IdentifierOrTypeExpected);
      symbols.append(item.text);
      nextToken(item);  // the separator, whatever it is
      if (item.isReserved(ReservedWord::From) || item.kind == TokenKind::End) break;
    }
    if (!item.isReserved(ReservedWord::From)) raiseError(ParseMessage::FromExpected);
    nextToken(item);
    if (item.kind != TokenKind::Type && item.kind != TokenKind::Identifier) raiseError(ParseMessage::ModuleReferenceExpected);
    const QString position = QString::number(m_pos);
    for (const QString &symbol : std::as_const(symbols)) {
      m_imports.append(item.text + u':' + symbol);
      m_importPositions.append(position);
      m_importFiles.append(m_fileName);
    }
  }
}

void MibReader::parseExports() {
  Token item;
  do {
    nextToken(item);
  } while (!item.isChar(u';') && item.kind != TokenKind::End);
}

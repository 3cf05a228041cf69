// The module frame: header, body loop, IMPORTS and EXPORTS.

#include "mibreader.h"

void MibReader::parse() {
  Token item;
  next(item);
  if (item.kind != TokenKind::Type) raiseError(ParseMessage::ModuleIdentifierExpected);
  m_moduleName = item.text;
  next(item);
  if (!item.isReserved(ReservedWord::Definitions)) raiseError(ParseMessage::DefinitionsExpected);
  do {
    next(item);  // passes over IMPLICIT TAGS and the like
  } while (item.kind == TokenKind::ReservedWord);
  if (item.kind != TokenKind::Assignment) raiseError(ParseMessage::AssignmentExpected);
  next(item);
  if (!item.isReserved(ReservedWord::Begin)) raiseError(ParseMessage::BeginExpected);
  parseBody();
  checkNoModuleFollows();
}

void MibReader::checkNoModuleFollows() {
  // Nothing after END is parsed, so a second module there would be lost without a word. The
  // text pattern of checkModuleCount misses a header with a comment inside; items do not. A copy
  // of the lexer looks ahead, so that the reader's own stays behind END.
  Lexer probe = m_lexer;
  bool header = false;
  try {
    Token item;
    probe.next(item);
    if (item.kind == TokenKind::Type) {
      probe.next(item);
      header = item.isReserved(ReservedWord::Definitions);
    }
  } catch (const ParseError &) {
    // text after END that is no module stays unread
  }
  if (header) m_lexer.raiseErrorAt(1, ParseMessage::MoreThanOneModule);  // where checkModuleCount reports it
  // The next module read by this reader starts from the mode the look left, as reading on would.
  m_lexer.setMode(LexerMode::DefinitionStart, probe.inMode(LexerMode::DefinitionStart));
}

void MibReader::parseBody() {
  Token item;
  m_lexer.setMode(LexerMode::DefinitionStart, true);
  for (;;) {
    next(item);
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
    m_lexer.setMode(LexerMode::DefinitionStart, true);
    if (item.isReserved(ReservedWord::End)) return;
  }
}

void MibReader::parseImports() {
  Token item;
  QStringList symbols;
  for (;;) {
    symbols.clear();
    for (;;) {
      next(item);
      if (item.isChar(u';')) return;  // symbols of a FROM clause that never came are dropped
      if (item.kind != TokenKind::Type && item.kind != TokenKind::Identifier &&
          !item.isReserved(ReservedWord::Integer))
        raiseError(ParseMessage::IdentifierOrTypeExpected);
      symbols.append(item.text);
      next(item);  // the separator, whatever it is
      if (item.isReserved(ReservedWord::From) || item.kind == TokenKind::End) break;
    }
    if (!item.isReserved(ReservedWord::From)) raiseError(ParseMessage::FromExpected);
    next(item);
    if (item.kind != TokenKind::Type && item.kind != TokenKind::Identifier)
      raiseError(ParseMessage::ModuleReferenceExpected);
    for (const QString &symbol : std::as_const(symbols))
      m_imports.append({item.text, symbol, m_lexer.fileName(), m_lexer.position()});
  }
}

void MibReader::parseExports() {
  Token item;
  do {
    next(item);
  } while (!item.isChar(u';') && item.kind != TokenKind::End);
}

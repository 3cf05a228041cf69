// The module frame: header, body loop, IMPORTS and EXPORTS.

#include "mibfile.h"

void tmibfile::parse() {
  tmibitem item;
  nextitem(item);
  if (item.kind != liType) niceposerror(tparseerror::ModuleIdentifierExpected);
  fmibname = item.text;
  nextitem(item);
  if (!item.isreserved(rkDEFINITIONS)) niceposerror(tparseerror::DefinitionsExpected);
  do {
    nextitem(item);  // passes over IMPLICIT TAGS and the like
  } while (item.kind == liReservedWord);
  if (item.kind != liAssignment) niceposerror(tparseerror::AssignmentExpected);
  nextitem(item);
  if (!item.isreserved(rkBEGIN)) niceposerror(tparseerror::BeginExpected);
  parsebody();
}

void tmibfile::parsebody() {
  tmibitem item;
  newdefblock = true;
  for (;;) {
    nextitem(item);
    if (item.isreserved(rkEXPORTS))
      parseexports();
    else if (item.isreserved(rkIMPORTS))
      parseimports();
    else if (item.kind == liReservedWord)
      ;  // END, or a word left behind such as the IDENTIFIER of "SYNTAX OBJECT IDENTIFIER"
    else if (item.kind == liType)
      parsetypeassignment(item);
    else if (item.kind == liIdentifier)
      parsevalueassignment(item);
    else
      niceposerror(tparseerror::DefinitionExpected);
    newdefblock = true;
    if (item.isreserved(rkEND)) return;
  }
}

void tmibfile::parseimports() {
  tmibitem item;
  QStringList symbols;
  for (;;) {
    symbols.clear();
    for (;;) {
      nextitem(item);
      if (item.ischar(u';')) return;  // symbols of a FROM clause that never came are dropped
      if (item.kind != liType && item.kind != liIdentifier && !item.isreserved(rkINTEGER))
        niceposerror(tparseerror::IdentifierOrTypeExpected);
      symbols.append(item.text);
      nextitem(item);  // the separator, whatever it is
      if (item.isreserved(rkFROM) || item.kind == liEnd) break;
    }
    if (!item.isreserved(rkFROM)) niceposerror(tparseerror::FromExpected);
    nextitem(item);
    if (item.kind != liType && item.kind != liIdentifier) niceposerror(tparseerror::ModuleReferenceExpected);
    const QString position = QString::number(fpos);
    for (const QString &symbol : std::as_const(symbols)) {
      fimports.append(item.text + u':' + symbol);
      fimportpos.append(position);
      fimportfile.append(ffilename);
    }
  }
}

void tmibfile::parseexports() {
  tmibitem item;
  do {
    nextitem(item);
  } while (!item.ischar(u';') && item.kind != liEnd);
}

#pragma once

#include <QString>

// Every message the MIB reader can raise, in one place. Messages are shown to users word for
// word (the parse-error dialog, tolvane-cli), so the texts below are part of the interface.
enum class ParseMessage {
  UnexpectedCharacter,   // %1: the character
  UnsupportedHexFormat,  // a quoted '...' string not followed by H, h, B or b
  UnsupportedHexValue,   // %1: the contents that do not read
  UnsupportedNumber,     // %1: the run of "-" and digits
  ModuleIdentifierExpected,
  DefinitionsExpected,
  AssignmentExpected,
  BeginExpected,
  DefinitionExpected,
  IdentifierOrTypeExpected,
  FromExpected,
  ModuleReferenceExpected,
  MoreThanOneModule,
  EnumeratedNotSupported,
  RealNotSupported,
  StringExpected,
  SetNotSupported,
  LeftBraceExpected,
  IdentifierExpected,
  RightBraceOrCommaExpected,
  IdentifierKeywordExpected,
  RelativeOidNotSupported,
  PdvExpected,
  EmbeddedPdvNotSupported,
  ExternalNotSupported,
  LeftBraceOrNumberExpected,
  NumberExpected,
  RightParenExpected,
  IdentifierOrNumberExpected,
  MissingImportModule,  // %1: the module name
  TypeNestedTooDeeply,  // %1: the depth limit
  ArcOutOfRange,
};

// The message text of `error`, with `argument` put in where the message takes one.
QString parseMessageText(ParseMessage error, const QString &argument = QString());

/*
 * Gives the user-facing text of each ParseMessage, with one optional argument filled in. kMessages
 * is read at the enum's ordinal, so row order must match the enum's declaration order. The
 * static_assert ties the row count to ArcOutOfRange, the last enumerator. A debug-only Q_ASSERT
 * confirms each looked-up row belongs to the message asked for.
 */
#include "parsemessages.h"

#include <iterator>

namespace {

// `error` only lets parseMessageText check that a row sits at its own ordinal.
struct Row {
  ParseMessage error;
  const char16_t *text;  // "%1" stands for the argument
};

// One row per ParseMessage, in declaration order. Inserting a row elsewhere gives every later
// message the text of its neighbour.
constexpr Row kMessages[] = {
    {ParseMessage::UnexpectedCharacter, u"Unexpected character \"%1\"."},
    {ParseMessage::UnsupportedHexFormat, u"Unsupported Hex or binary number format."},
    {ParseMessage::UnsupportedHexValue, u"Unsupported Hex or binary number format (Value=%1)."},
    {ParseMessage::UnsupportedNumber, u"Unsupported number format (Value=%1)."},
    {ParseMessage::ModuleIdentifierExpected, u"Module Identifier expected."},
    {ParseMessage::DefinitionsExpected, u"\"DEFINITIONS\" expected."},
    {ParseMessage::AssignmentExpected, u"\"::=\" expected."},
    {ParseMessage::BeginExpected, u"\"BEGIN\" expected."},
    {ParseMessage::DefinitionExpected, u"\"EXPORTS\", \"IMPORTS\" or assignment expected."},
    {ParseMessage::IdentifierOrTypeExpected, u"Identifier or Type expected."},
    {ParseMessage::FromExpected, u"\"FROM\" expected."},
    {ParseMessage::ModuleReferenceExpected, u"Module Reference expected."},
    {ParseMessage::MoreThanOneModule,
     u"File contains more than one \"DEFINITIONS ::=\" blocks. Please run the Quandrel MIB splitter "
     u"tool before importing it."},
    {ParseMessage::EnumeratedNotSupported, u"Enumerated Type not supported."},
    {ParseMessage::RealNotSupported, u"Real Type not supported yet."},
    {ParseMessage::StringExpected, u"\"STRING\" expected."},
    {ParseMessage::SetNotSupported, u"Set Type not supported."},
    {ParseMessage::LeftBraceExpected, u"\"{\" expected."},
    {ParseMessage::IdentifierExpected, u"Identifier expected."},
    {ParseMessage::RightBraceOrCommaExpected, u"\"}\" or \",\" expected."},
    {ParseMessage::IdentifierKeywordExpected, u"\"IDENTIFIER\" expected."},
    {ParseMessage::RelativeOidNotSupported, u"Relative OID not supported."},
    {ParseMessage::PdvExpected, u"\"PDV\" expected."},
    {ParseMessage::EmbeddedPdvNotSupported, u"Embedded PDV not supported."},
    {ParseMessage::ExternalNotSupported, u"External not supported."},
    {ParseMessage::LeftBraceOrNumberExpected, u"\"{\" or number expected."},
    {ParseMessage::NumberExpected, u"Number expected."},
    {ParseMessage::RightParenExpected, u"\")\" expected."},
    {ParseMessage::IdentifierOrNumberExpected, u"Identifier or Number expected."},
    {ParseMessage::MissingImportModule, u"Missing import module: %1"},
    {ParseMessage::TypeNestedTooDeeply, u"Type nested too deeply (more than %1 levels)."},
    {ParseMessage::ArcOutOfRange, u"OID arc out of range: an arc is a number from 0 to 4294967295."},
};

// Counts rows against ArcOutOfRange's ordinal plus one, so a new enumerator must be added last
// here and in the enum alike. The order of rows is not checked here.
static_assert(std::size(kMessages) == size_t(ParseMessage::ArcOutOfRange) + 1, "one message per error");

}  // namespace

// Indexes kMessages without a bounds check, so `error` must be a declared value. Messages with no
// "%1", such as ArcOutOfRange, ignore `argument`; TypeNestedTooDeeply with "50" reads "Type nested
// too deeply (more than 50 levels)."
QString parseMessageText(ParseMessage error, const QString &argument) {
  const Row &row = kMessages[size_t(error)];
  Q_ASSERT(row.error == error);
  QString text = QString::fromUtf16(row.text);
  const qsizetype at = text.indexOf(u"%1");
  // Only the first "%1" is replaced, so any "%1" inside the argument stays as written.
  if (at >= 0) text.replace(at, 2, argument);  // not QString::arg: the argument may itself hold "%1"
  return text;
}

/*
 * Turns each tparseerror value into the message text users see, with at most one argument filled
 * in. kMessages is indexed directly by the enum's ordinal, so its rows must follow the enum's
 * order. The static_assert checks the row count at build time. Q_ASSERT checks, in debug builds
 * only, that each looked-up row carries the error asked for.
 */
#include "parseerrors.h"

#include <iterator>

namespace {

// One message row; `error` is kept only so a lookup can confirm the row sits at its enum's
// ordinal.
struct Row {
  tparseerror error;
  const char16_t *text;  // "%1" stands for the argument
};

// Rows in tparseerror order, one per enumerator. A row inserted out of place shifts every later
// message to the wrong error, which only the Q_ASSERT in parseerrortext would notice.
constexpr Row kMessages[] = {
    {tparseerror::UnexpectedCharacter, u"Unexpected character \"%1\"."},
    {tparseerror::UnsupportedHexFormat, u"Unsupported Hex or binary number format."},
    {tparseerror::UnsupportedHexValue, u"Unsupported Hex or binary number format (Value=%1)."},
    {tparseerror::UnsupportedNumber, u"Unsupported number format (Value=%1)."},
    {tparseerror::ModuleIdentifierExpected, u"Module Identifier expected."},
    {tparseerror::DefinitionsExpected, u"\"DEFINITIONS\" expected."},
    {tparseerror::AssignmentExpected, u"\"::=\" expected."},
    {tparseerror::BeginExpected, u"\"BEGIN\" expected."},
    {tparseerror::DefinitionExpected, u"\"EXPORTS\", \"IMPORTS\" or assignment expected."},
    {tparseerror::IdentifierOrTypeExpected, u"Identifier or Type expected."},
    {tparseerror::FromExpected, u"\"FROM\" expected."},
    {tparseerror::ModuleReferenceExpected, u"Module Reference expected."},
    {tparseerror::MoreThanOneModule,
     u"File contains more than one \"DEFINITIONS ::=\" blocks. Please run the Quandrel MIB splitter "
     u"tool before importing it."},
    {tparseerror::EnumeratedNotSupported, u"Enumerated Type not supported."},
    {tparseerror::RealNotSupported, u"Real Type not supported yet."},
    {tparseerror::StringExpected, u"\"STRING\" expected."},
    {tparseerror::SetNotSupported, u"Set Type not supported."},
    {tparseerror::LeftBraceExpected, u"\"{\" expected."},
    {tparseerror::IdentifierExpected, u"Identifier expected."},
    {tparseerror::RightBraceOrCommaExpected, u"\"}\" or \",\" expected."},
    {tparseerror::IdentifierKeywordExpected, u"\"IDENTIFIER\" expected."},
    {tparseerror::RelativeOidNotSupported, u"Relative OID not supported."},
    {tparseerror::PdvExpected, u"\"PDV\" expected."},
    {tparseerror::EmbeddedPdvNotSupported, u"Embedded PDV not supported."},
    {tparseerror::ExternalNotSupported, u"External not supported."},
    {tparseerror::LeftBraceOrNumberExpected, u"\"{\" or number expected."},
    {tparseerror::NumberExpected, u"Number expected."},
    {tparseerror::RightParenExpected, u"\")\" expected."},
    {tparseerror::IdentifierOrNumberExpected, u"Identifier or Number expected."},
    {tparseerror::MissingImportModule, u"Missing import module: %1"},
    {tparseerror::TypeNestedTooDeeply, u"Type nested too deeply (more than %1 levels)."},
};

// Catches a missing or extra row by count, assuming TypeNestedTooDeeply is the enum's last value.
// A swap of two rows passes this check.
static_assert(std::size(kMessages) == size_t(tparseerror::TypeNestedTooDeeply) + 1, "one message per error");

}  // namespace

// `error` must be a declared enumerator: the table is read at its ordinal with no bounds check.
// Only the first "%1" is replaced, and a message without one ignores `argument`; e.g.
// MissingImportModule with "IF-MIB" gives "Missing import module: IF-MIB".
QString parseerrortext(tparseerror error, const QString &argument) {
  const Row &row = kMessages[size_t(error)];
  Q_ASSERT(row.error == error);
  QString text = QString::fromUtf16(row.text);
  const qsizetype at = text.indexOf(u"%1");
  // Because replace runs once, an argument such as "a%1b" ends up in the text exactly as given.
  if (at >= 0) text.replace(at, 2, argument);  // not QString::arg: the argument may itself hold "%1"
  return text;
}

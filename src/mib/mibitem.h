#pragma once

#include <QString>

#include <cstdint>

// What a lexical item is. The order is fixed (ordinal 0 to 17); several kinds are never
// produced and exist only to keep the ordinals.
enum TLexicalItem : std::uint8_t {
  liType,                  // a word read as a type reference
  liIdentifier,            // a word read as a value identifier
  liComment,               // a skipped comment or tag; never returned by nextitem
  liEmpty,                 // never produced
  liNumber,                // a decimal number, or a non-empty '...'H / '...'B string
  liReal,                  // never produced
  liBString,               // never produced
  liHString,               // an empty quoted string followed by H or B
  liCString,               // a string in double quotes
  liLeftVersionBrackets,   // "[["
  liRightVersionBrackets,  // "]]"
  liRange,                 // ".."
  liAssignment,            // "::="
  liEllipsis,              // "..."
  liCharakter,             // any other single punctuation character
  liReservedWord,          // a reserved word
  liError,                 // never produced
  liEnd,                   // the end of the text
};

// Reserved-word kinds (ordinal 0 to 80). Nine words, "INTEGER" among them, share rkINTEGER.
// clang-format off
enum TReservedKind : std::uint8_t {
  rkNone, rkABSENT, rkABSTRACTSYNTAX, rkALL, rkAPPLICATION, rkAUTOMATIC, rkBEGIN, rkBIT,
  rkBMPString, rkBOOLEAN, rkBY, rkCHARACTER, rkCHOICE, rkCLASS, rkCOMPONENT, rkCOMPONENTS,
  rkCONSTRAINED, rkCONTAINING, rkDEFAULT, rkDEFINITIONS, rkEMBEDDED, rkENCODED, rkEND,
  rkENUMERATED, rkEXCEPT, rkEXPLICIT, rkEXPORTS, rkEXTENSIBILITY, rkEXTERNAL, rkFALSE, rkFROM,
  rkGeneralizedTime, rkGeneralString, rkGraphicString, rkIA5String, rkIDENTIFIER, rkIMPLICIT,
  rkIMPLIED, rkIMPORTS, rkINCLUDES, rkINSTANCE, rkINTEGER, rkINTERSECTION, rkISO646String, rkMAX,
  rkMIN, rkMINUSINFINITY, rkNULL, rkNumericString, rkOBJECT, rkObjectDescriptor, rkOCTET, rkOF,
  rkOPTIONAL, rkPATTERN, rkPDV, rkPLUSINFINITY, rkPRESENT, rkPrintableString, rkPRIVATE, rkREAL,
  rkRELATIVEOID, rkSEQUENCE, rkSET, rkSIZE, rkSTRING, rkT61String, rkTAGS, rkTeletexString,
  rkTRUE, rkTYPEIDENTIFIER, rkUNION, rkUNIQUE, rkUNIVERSAL, rkUniversalString, rkUTCTime,
  rkUTF8String, rkVideotexString, rkVisibleString, rkWITH, rkMacro,
};
// clang-format on

// One lexical item. tmibfile::nextitem fills a record the caller owns and sets only the fields
// that belong to the item it reads; the others keep what the previous item left. The parser
// relies on that (an enumeration label is still in `text` when its ")" is read), so a parsing
// operation keeps one record for its whole run.
struct tmibitem {
  TLexicalItem kind = liType;
  QString text;       // the word, the contents of a string, or the last skipped comment
  qint64 number = 0;  // the value of a number item
  QChar charakter;    // the character of a single-character item
  TReservedKind reserved = rkNone;
  long double floatnumber = 0;  // never set: there are no real-number items

  bool ischar(char16_t c) const { return kind == liCharakter && charakter.unicode() == c; }
  bool isreserved(TReservedKind k) const { return kind == liReservedWord && reserved == k; }
};

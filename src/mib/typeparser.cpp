// Type assignments and the reading of one type.

#include "mibfile.h"

namespace {

bool isclosing(const tmibitem &item) {
  return item.ischar(u'}') || item.ischar(u',');
}

}  // namespace

void tmibfile::parsetypeassignment(tmibitem item) {
  const QString name = item.text;
  nextitem(item);
  if (item.isreserved(rkMacro)) {
    // A macro definition ("OBJECT-TYPE MACRO ::= BEGIN ... END") is passed over whole.
    do {
      nextitem(item);
    } while (!item.isreserved(rkEND) && item.kind != liEnd);
    return;
  }
  if (item.kind != liAssignment) niceposerror(tparseerror::AssignmentExpected);
  std::unique_ptr<tasntype> type = parsetype(name);
  const QString stored = type->fname;
  ftypelist.add(stored, std::move(type));
  if (fverbose >= 2) status(u"Type: " + name);
}

std::unique_ptr<tasntype> tmibfile::parsetype(const QString &name) {
  return parsetype(name, 1);
}

std::unique_ptr<tasntype> tmibfile::parsetype(const QString &name, int depth) {
  if (depth > maxtypedepth) niceposerror(tparseerror::TypeNestedTooDeeply, QString::number(maxtypedepth));
  auto type = std::make_unique<tasntype>();
  type->fname = name;
  tmibitem item;
  nextitem(item);

  auto expectreserved = [&](TReservedKind kind, tparseerror error) {
    nextitem(item);
    if (!item.isreserved(kind)) niceposerror(error);
  };

  if (item.kind == liReservedWord) {
    switch (item.reserved) {
      case rkBOOLEAN:
        type->ftyp = QStringLiteral("@bool");
        break;
      case rkINTEGER: {
        const QString word = item.text.toLower();
        if (word == u"unsigned32" || word == u"timeticks") {
          type->ftyp = QStringLiteral("@integer");
          type->fisunsigned = true;
        } else if (word == u"gauge" || word == u"gauge32") {
          type->ftyp = QStringLiteral("@gauge");
          type->fisunsigned = true;
        } else if (word == u"counter" || word == u"counter32") {
          type->ftyp = QStringLiteral("@counter");
          type->fisunsigned = true;
        } else if (word == u"counter64") {
          type->ftyp = QStringLiteral("@counter");
          type->fisunsigned = true;
          type->fis64bit = true;
        } else {
          type->ftyp = QStringLiteral("@integer");
        }
        break;
      }
      case rkENUMERATED:
        type->ftyp = QStringLiteral("@enum");
        niceposerror(tparseerror::EnumeratedNotSupported);
      case rkREAL:
        type->ftyp = QStringLiteral("@real");
        niceposerror(tparseerror::RealNotSupported);
      case rkBIT:
        expectreserved(rkSTRING, tparseerror::StringExpected);
        type->ftyp = QStringLiteral("@bstring");
        break;
      case rkOCTET:
        expectreserved(rkSTRING, tparseerror::StringExpected);
        type->ftyp = QStringLiteral("@string");
        break;
      case rkNULL:
        type->ftyp = QStringLiteral("@null");
        break;
      case rkSEQUENCE:
        type->ftyp = QStringLiteral("@sequence");
        nextitem(item);
        if (item.isreserved(rkOF)) {
          type->fsubtyp = parsetype(QStringLiteral("none"), depth + 1)->ftyp;
        } else if (item.ischar(u'{')) {
          // The lexer has set newdefblock on this brace, so the first member reads as an
          // identifier like every later one.
          insequence = true;
          for (;;) {
            nextitem(item);
            if (item.ischar(u'}')) break;
            if (item.kind != liIdentifier) niceposerror(tparseerror::IdentifierExpected);
            const QString member = item.text;
            const std::unique_ptr<tasntype> membertype = parsetype(QStringLiteral("none"), depth + 1);
            QString s = membertype->ftyp;
            if (!membertype->fsubtyp.isEmpty()) s += u'|' + membertype->fsubtyp;
            type->choice.append(member + u'=' + s);
            nextitem(item);
            if (!isclosing(item)) niceposerror(tparseerror::RightBraceOrCommaExpected);
            newdefblock = true;
            if (item.ischar(u'}') || item.kind == liEnd) break;
          }
          insequence = false;
        }
        break;
      case rkSET:
        type->ftyp = QStringLiteral("@set");
        niceposerror(tparseerror::SetNotSupported);
      case rkCHOICE:
        type->ftyp = QStringLiteral("@choice");
        nextitem(item);
        if (!item.ischar(u'{')) niceposerror(tparseerror::LeftBraceExpected);
        for (;;) {
          nextitem(item);
          if (item.kind != liIdentifier && item.kind != liReservedWord)
            niceposerror(tparseerror::IdentifierExpected);
          const QString member = item.text;
          type->choice.append(member + u'=' + parsetype(QStringLiteral("none"), depth + 1)->ftyp);
          nextitem(item);
          if (!isclosing(item)) niceposerror(tparseerror::RightBraceOrCommaExpected);
          if (item.ischar(u'}') || item.kind == liEnd) break;
        }
        break;
      case rkOBJECT:
        expectreserved(rkIDENTIFIER, tparseerror::IdentifierKeywordExpected);
        type->ftyp = QStringLiteral("@objectid");
        break;
      case rkRELATIVEOID:
        type->ftyp = QStringLiteral("@relativeid");
        niceposerror(tparseerror::RelativeOidNotSupported);
      case rkEMBEDDED:
        expectreserved(rkPDV, tparseerror::PdvExpected);
        type->ftyp = QStringLiteral("@pdv");
        niceposerror(tparseerror::EmbeddedPdvNotSupported);
      case rkEXTERNAL:
        type->ftyp = QStringLiteral("@external");
        niceposerror(tparseerror::ExternalNotSupported);
      default:
        break;  // IA5String and the like: no type text
    }
  } else if (item.kind == liType) {
    if (item.text == u"MODULE-COMPLIANCE" || item.text == u"AGENT-CAPABILITIES") {
      do {
        nextitem(item);
      } while (item.kind != liAssignment && item.kind != liEnd);
      type->ftyp = QStringLiteral("@ignore");
    } else if (item.text == u"TEXTUAL-CONVENTION") {
      parsetextualconvention(*type, item);
    } else {
      type->ftyp = item.text;
    }
  }
  parsetrailer(*type, item);
  return type;
}

void tmibfile::parsetextualconvention(tasntype &type, tmibitem &item) {
  type.ftyp = QStringLiteral("@integer");
  // Clauses before SYNTAX are a keyword and one value each, so only keywords are compared.
  nextitem(item);
  while (item.text != u"SYNTAX" && item.kind != liEnd) {
    nextitem(item);
    nextitem(item);
  }
  nextitem(item);
  if (item.isreserved(rkOCTET)) {
    nextitem(item);
    if (item.kind == liReservedWord && item.reserved != rkSTRING) niceposerror(tparseerror::StringExpected);
    type.ftyp = QStringLiteral("@string");
  }
}

void tmibfile::parsetrailer(tasntype &type, tmibitem &item) {
  const int remembered = fpos;
  nextitem(item);
  if (item.ischar(u'(')) {
    // A size or range constraint: nothing of it is kept.
    int depth = 1;
    do {
      nextitem(item);
      if (item.ischar(u'('))
        ++depth;
      else if (item.ischar(u')'))
        --depth;
    } while (depth > 0 && item.kind != liEnd);
  } else if (item.ischar(u'{')) {
    // Named numbers: a number and ")" leave `text` alone, so at ")" it still holds the label.
    int depth = 1;
    do {
      nextitem(item);
      if (item.ischar(u'{'))
        ++depth;
      else if (item.ischar(u'}'))
        --depth;
      else if (item.ischar(u')'))
        type.lookup.append(item.text + u'(' + QString::number(item.number) + u')');
    } while (depth > 0 && item.kind != liEnd);
  } else {
    fpos = remembered;
  }
}

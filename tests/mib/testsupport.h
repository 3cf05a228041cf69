#pragma once

#include <QString>

#include <ostream>
#include <string>

#include "mibreader.h"
#include "mibtext.h"
#include "qtprinters.h"

// Shared helpers of the reader tests.

using namespace Qt::Literals::StringLiterals;

inline void PrintTo(const ModuleImport &i, std::ostream *os) {
  *os << i.module.toStdString() << " " << i.symbol.toStdString() << " " << i.file.toStdString() << ":"
      << i.position;
}

// A whole module around `body`.
inline QString module(const QString &body) {
  return QStringLiteral("TEST-MIB DEFINITIONS ::= BEGIN\n") + body + QStringLiteral("\nEND\n");
}

// Loads `text` (decoded and joined with CR LF like a file) into `reader`.
inline void load(MibReader &reader, const QString &text, const QString &name = QStringLiteral("test.mib")) {
  reader.loadBytes(text.toUtf8(), name);
}

// Loads `text` into `lexer` as `load` loads a reader.
inline void load(Lexer &lexer, const QString &text) {
  lexer.load(mibtext::decode(text.toUtf8()), QStringLiteral("test.mib"));
}

// A parse error as "LINE:COL: message", or "ok" when the text parses.
inline std::string parseResult(const QString &text) {
  MibReader reader;
  try {
    load(reader, text);
    reader.parse();
  } catch (const ParseError &e) {
    const mibtext::Location loc = mibtext::locate(reader.source(), e.position());
    return std::to_string(loc.line) + ":" + std::to_string(loc.column) + ": " + e.message().toStdString();
  }
  return "ok";
}

#pragma once

#include <QString>

#include "error.h"

// A syntax error in a MIB file: the message, the file and the 1-based position of the error in
// the file's text as loaded (UTF-16 code units, lines joined with CR LF; see mibtext::decode).
// Every error of the reader is raised as this type through Lexer::raiseError.
class ParseError : public Error {
public:
  ParseError(const QString &message, const QString &fileName, int position)
      : Error(message), m_file(fileName), m_position(position) {}

  const QString &fileName() const { return m_file; }
  int position() const { return m_position; }

private:
  QString m_file;
  int m_position;
};

// Files that catch one of the reader's errors usually catch the other as well.
#include "fileerror.h"

#pragma once

#include <QString>

#include <exception>
#include <string>

// A syntax error in a MIB file: the message, the file and the 1-based position of the error in
// the file's text as loaded (UTF-16 code units, lines joined with CR LF; see mibtext::decode).
// Every error of the reader is raised as this type through MibReader::raiseError.
class ParseError : public std::exception {
public:
  ParseError(const QString &message, const QString &fileName, int position);

  const QString &message() const { return m_message; }
  const QString &fileName() const { return m_file; }
  int position() const { return m_position; }
  const char *what() const noexcept override { return m_what.c_str(); }

private:
  QString m_message;
  QString m_file;
  int m_position;
  std::string m_what;  // UTF-8 copy of the message for std::exception
};

#include "fileerror.h"

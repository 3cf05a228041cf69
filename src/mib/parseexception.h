#pragma once

#include <QString>

#include <exception>
#include <string>

// A syntax error in a MIB file: the message, the file and the 1-based position of the error in
// the file's text as loaded (UTF-16 code units, lines joined with CR LF; see mibtext::decode).
// Every error of the reader is raised as this type through tmibfile::niceposerror.
class eparseexception : public std::exception {
public:
  eparseexception(const QString &msg, const QString &filename, int position);

  const QString &message() const { return fmessage; }
  const QString &filename() const { return ffile; }
  int position() const { return fposition; }
  const char *what() const noexcept override { return fwhat.c_str(); }

private:
  QString fmessage;
  QString ffile;
  int fposition;
  std::string fwhat;  // UTF-8 copy of the message for std::exception
};

// A MIB file that cannot be opened or read. The message names the file.
class efileerror : public std::exception {
public:
  explicit efileerror(const QString &msg);

  const QString &message() const { return fmessage; }
  const char *what() const noexcept override { return fwhat.c_str(); }

private:
  QString fmessage;
  std::string fwhat;
};

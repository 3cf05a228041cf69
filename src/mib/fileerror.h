#pragma once

#include <QString>

#include <exception>
#include <string>

// A MIB file that cannot be opened or read. The message names the file.
class FileError : public std::exception {
public:
  explicit FileError(const QString &message);

  const QString &message() const { return m_message; }
  const char *what() const noexcept override { return m_what.c_str(); }

private:
  QString m_message;
  std::string m_what;
};

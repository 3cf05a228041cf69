#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The base of every error this program raises for a user to read: a syntax error in a MIB file,
// a file that cannot be read, a refused library, a failed import or device query. The message is
// the user-facing text and is shown as it stands; what() gives the same text in UTF-8 for code
// that only knows std::exception. Programming errors are assertions, never an Error.
class Error : public std::exception {
public:
  explicit Error(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

  const QString &message() const noexcept { return m_message; }
  const char *what() const noexcept override { return m_utf8.constData(); }

private:
  QString m_message;
  QByteArray m_utf8;
};

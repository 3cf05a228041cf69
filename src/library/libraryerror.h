#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The error raised by the library layer: XML reading, lookup table positions, file access.
// The message is the user-facing text; callers show it as it stands.
class LibraryError : public std::exception {
public:
  explicit LibraryError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

  const QString &message() const noexcept { return m_message; }
  const char *what() const noexcept override { return m_utf8.constData(); }

private:
  QString m_message;
  QByteArray m_utf8;
};

#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// An import that cannot go on for a reason that is neither a syntax error of a module nor an
// unreadable file: a table row whose type is unknown, a borrowed index without its row, an empty
// OID value on a chain. The message names the object.
class ImportError : public std::exception {
public:
  explicit ImportError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

  const QString &message() const noexcept { return m_message; }
  const char *what() const noexcept override { return m_utf8.constData(); }

private:
  QString m_message;
  QByteArray m_utf8;
};

#pragma once

#include "error.h"

// A query that failed as a whole: no answer in time, refused credentials, a session that could
// not be opened, a request cancelled. The message says what failed in words a user reads
// ("no answer from 127.0.0.1:16161 in 1 s (2 tries)", "authentication failure for user u").
class SnmpError : public Error {
public:
  enum class Kind : quint8 {
    Timeout,         // no answer in time, every try spent
    Authentication,  // wrong community is a timeout; this is a v3 report (unknown user, wrong key)
    Session,         // the session could not be opened (bad host name, bad options)
    Protocol,        // the agent answered with something that cannot be used
    Cancelled,       // the caller cancelled between two requests
  };

  SnmpError(Kind kind, QString message) : Error(std::move(message)), m_kind(kind) {}
  Kind kind() const noexcept { return m_kind; }

private:
  Kind m_kind;
};

#pragma once

#include <QString>

#include <optional>
#include <utility>

// What a read that can fail gives: the value read, or the message naming the file that could
// not be read.
template <typename T>
class ReadResult {
public:
  ReadResult(T value)
      : m_value(std::move(value)) {}  // NOLINT: a value converts, as it would to std::optional
  static ReadResult failure(QString message) {
    ReadResult result;
    result.m_error = std::move(message);
    return result;
  }

  explicit operator bool() const { return m_value.has_value(); }
  // The value; only when the read succeeded.
  T &operator*() { return *m_value; }
  const T &operator*() const { return *m_value; }
  const T *operator->() const { return &*m_value; }
  // The message; empty when the read succeeded.
  const QString &error() const { return m_error; }

private:
  ReadResult() = default;

  std::optional<T> m_value;
  QString m_error;
};

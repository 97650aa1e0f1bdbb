// A value or an error: the way core operations that can fail report it.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace korvex {

enum class ErrorCode {
  Io,              // a file could not be opened, read or written
  Format,          // a file's contents are not what they must be
  Conversion,      // a number expected where the text is not one
  NotFound,        // a section, key, entry or file is absent
  Refused,         // the operation is not allowed (limit, containment, state)
  Network,         // a transfer failed
  Cancelled,       // the user or a stop ended it
  Certificate,     // a server's certificate failed verification
  Unsupported,     // the platform cannot do it
};

struct Error {
  ErrorCode code = ErrorCode::Io;
  std::string message;  // one clear line for the user
  std::string subject;  // the path or address involved, may be empty

  std::string describe() const { return subject.empty() ? message : message + ": " + subject; }
};

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : m_data(std::move(value)) {}
  Result(Error error) : m_data(std::move(error)) {}

  bool ok() const { return m_data.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(m_data); }
  const T& value() const { return std::get<0>(m_data); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  const Error& error() const { return std::get<1>(m_data); }

 private:
  std::variant<T, Error> m_data;
};

// Result of an operation that yields nothing but success or an error.
class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(Error error) : m_error(std::move(error)), m_ok(false) {}
  static Status success() { return {}; }

  bool ok() const { return m_ok; }
  explicit operator bool() const { return m_ok; }
  const Error& error() const { return m_error; }

 private:
  Error m_error;
  bool m_ok = true;
};

inline Error makeError(ErrorCode code, std::string message, std::string subject = {}) {
  return Error{code, std::move(message), std::move(subject)};
}

}  // namespace korvex

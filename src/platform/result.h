#pragma once

#include <optional>
#include <string>
#include <utility>

namespace quillett::platform {

// Outcome of a platform operation that has no value: ok, or an error text.
class Status {
 public:
  Status() = default;
  static Status ok() { return Status(); }
  static Status failure(std::string message) { return Status(std::move(message)); }

  bool is_ok() const { return !failed_; }
  explicit operator bool() const { return is_ok(); }
  const std::string& error() const { return error_; }

 private:
  explicit Status(std::string message) : failed_(true), error_(std::move(message)) {}
  bool failed_ = false;
  std::string error_;
};

// A value, or an error text.
template <class T>
class Result {
 public:
  // Implicit on purpose: a function returns its value as it is.
  Result(T value) : value_(std::move(value)) {}  // NOLINT(google-explicit-constructor)
  static Result failure(std::string message) { return Result(std::nullopt, std::move(message)); }

  bool is_ok() const { return value_.has_value(); }
  explicit operator bool() const { return is_ok(); }
  const T& value() const& { return *value_; }
  T& value() & { return *value_; }
  T&& value() && { return std::move(*value_); }
  const T* operator->() const { return &*value_; }
  const T& operator*() const { return *value_; }
  const std::string& error() const { return error_; }
  std::optional<T> to_optional() const { return value_; }

 private:
  Result(std::nullopt_t, std::string message) : error_(std::move(message)) {}
  std::optional<T> value_;
  std::string error_;
};

}  // namespace quillett::platform

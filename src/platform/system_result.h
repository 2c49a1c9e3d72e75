// A value from the system, or the system's reason why there is none.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace trevik::platform {

/// What a step that gives nothing back gives on success.
struct Done {};

/// The value of a call to the system, or the reason it failed, worded as the
/// system words it (strerror(), FormatMessageW()). Holding neither is not
/// possible: a failure always carries a reason, however short.
template <class T>
class [[nodiscard]] SystemResult {
public:
  SystemResult(T value) : value_(std::move(value)) {}
  /// A failure with `reason`; an empty reason is made "unknown failure",
  /// never taken for success.
  static SystemResult Failure(std::string reason) {
    SystemResult result;
    result.error_ = reason.empty() ? "unknown failure" : std::move(reason);
    return result;
  }

  explicit operator bool() const { return value_.has_value(); }
  /// The value; only where operator bool is true.
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  /// The reason of a failure; empty on success.
  const std::string& Error() const { return error_; }

private:
  SystemResult() = default;
  std::optional<T> value_;
  std::string error_;
};

/// A step that gives nothing back: Done, or the reason it failed.
using SystemStatus = SystemResult<Done>;

} // namespace trevik::platform

// A POSIX descriptor closed with its owner.
#pragma once

#include <unistd.h>

namespace trevik::platform::posix {

/// Owns one descriptor (or none, -1) and closes it when it goes. Meant for
/// folders and files that are only looked at: a close that fails loses
/// nothing there. A descriptor whose close must be checked is Release()d and
/// closed by hand.
class UniqueFd {
public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = other.Release();
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int Get() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }
  /// Gives the descriptor up to the caller.
  [[nodiscard]] int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Reset(int fd = -1) {
    // swallowed: only folders and files that were merely looked at, or are
    // thrown away, are closed here; nothing written can be lost.
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

private:
  int fd_ = -1;
};

} // namespace trevik::platform::posix

// A compact list of strings: their characters packed in a few large blocks.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace trevik::listing {

/// An append-only list of strings, indexed from 0. The characters are packed
/// into blocks that are never moved once written, so a list of millions of
/// short paths costs little more than its text plus 12 bytes a string, and
/// growing it never holds two copies at once.
class StringList {
public:
  StringList() = default;
  StringList(StringList&&) noexcept = default;
  StringList& operator=(StringList&&) noexcept = default;

  std::size_t size() const { return begins_.size(); }
  bool empty() const { return begins_.empty(); }

  std::string_view operator[](std::size_t index) const { return std::string_view(begins_[index], sizes_[index]); }

  /// Appends one string.
  void push_back(std::string_view text) { push_back(text, std::string_view()); }

  /// Appends one string made of two parts, without a temporary.
  void push_back(std::string_view head, std::string_view tail) {
    const std::size_t length = head.size() + tail.size();
    char* at = Reserve(length);
    if (!head.empty()) std::memcpy(at, head.data(), head.size());
    if (!tail.empty()) std::memcpy(at + head.size(), tail.data(), tail.size());
    begins_.push_back(at);
    sizes_.push_back(static_cast<std::uint32_t>(length));
  }

  void clear() {
    blocks_.clear();
    begins_.clear();
    sizes_.clear();
    used_ = capacity_ = 0;
  }

  /// Frees spare capacity of the index (the blocks hold no more than they need).
  void shrink_to_fit() {
    begins_.shrink_to_fit();
    sizes_.shrink_to_fit();
  }

  friend bool operator==(const StringList& a, const StringList& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i]) return false;
    return true;
  }

  /// The strings as a vector, for tests and small lists.
  std::vector<std::string> ToVector() const {
    std::vector<std::string> out;
    out.reserve(size());
    for (std::size_t i = 0; i < size(); ++i) out.emplace_back((*this)[i]);
    return out;
  }

private:
  // Small lists (the sub-folders of one folder) stay small; large ones grow
  // by blocks of a fixed size.
  static constexpr std::size_t kFirstBlock = 1024;
  static constexpr std::size_t kLargestBlock = std::size_t{1} << 20;

  char* Reserve(std::size_t length) {
    if (capacity_ - used_ < length || blocks_.empty()) {
      const std::size_t grown = blocks_.empty() ? kFirstBlock : std::min(capacity_ * 2, kLargestBlock);
      capacity_ = std::max(grown, length);
      blocks_.push_back(std::make_unique_for_overwrite<char[]>(capacity_));
      used_ = 0;
    }
    char* at = blocks_.back().get() + used_;
    used_ += length;
    return at;
  }

  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t used_ = 0;      // characters used in the last block
  std::size_t capacity_ = 0;  // size of the last block
  std::vector<const char*> begins_;
  std::vector<std::uint32_t> sizes_;
};

} // namespace trevik::listing

// A compact list of strings: one character buffer and one offset per string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace trevik::listing {

/// An append-only list of strings, indexed from 0, stored in one buffer so
/// that a list of millions of short paths costs little more than its text.
class StringList {
public:
  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }

  std::string_view operator[](std::size_t index) const {
    const std::size_t begin = index == 0 ? 0 : ends_[index - 1];
    return std::string_view(chars_.data() + begin, ends_[index] - begin);
  }

  /// Appends one string.
  void push_back(std::string_view text) {
    chars_.append(text);
    ends_.push_back(chars_.size());
  }
  /// Appends one string made of two parts, without a temporary.
  void push_back(std::string_view head, std::string_view tail) {
    chars_.append(head);
    chars_.append(tail);
    ends_.push_back(chars_.size());
  }

  /// Keeps the first `count` strings (count <= size()).
  void truncate(std::size_t count) {
    ends_.resize(count);
    chars_.resize(count == 0 ? 0 : ends_.back());
  }

  void clear() {
    chars_.clear();
    ends_.clear();
  }

  /// Frees spare capacity.
  void shrink_to_fit() {
    chars_.shrink_to_fit();
    ends_.shrink_to_fit();
  }

  /// Total characters of all strings.
  std::size_t text_size() const { return chars_.size(); }

  friend bool operator==(const StringList& a, const StringList& b) {
    return a.chars_ == b.chars_ && a.ends_ == b.ends_;
  }

  /// The strings as a vector, for tests and small lists.
  std::vector<std::string> ToVector() const {
    std::vector<std::string> out;
    out.reserve(size());
    for (std::size_t i = 0; i < size(); ++i) out.emplace_back((*this)[i]);
    return out;
  }

private:
  std::string chars_;
  std::vector<std::size_t> ends_;  // ends_[i] is one past the last character of string i
};

} // namespace trevik::listing

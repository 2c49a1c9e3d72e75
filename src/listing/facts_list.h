// The facts of a list's entries, one per entry in the list's order, in pages that never move.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/file_facts.h"

namespace trevik::listing {

/// An append-only array of entry facts, indexed from 0, beside a
/// StringList of the same order. It grows a page at a time: growing never
/// moves what it holds, nor holds it twice, and an index taken is valid
/// until clear().
class FactsList {
public:
  FactsList() = default;
  // A list moved from is empty.
  FactsList(FactsList&& other) noexcept { *this = std::move(other); }
  FactsList& operator=(FactsList&& other) noexcept {
    if (this == &other) return *this;
    pages_ = std::move(other.pages_);
    count_ = other.count_;
    other.pages_.clear();
    other.count_ = 0;
    return *this;
  }

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  const platform::EntryFacts& operator[](std::size_t index) const {
    return pages_[index / kPerPage][index % kPerPage];
  }
  void push_back(const platform::EntryFacts& facts) {
    if (count_ % kPerPage == 0 && count_ / kPerPage == pages_.size())
      pages_.push_back(std::make_unique<platform::EntryFacts[]>(kPerPage));
    pages_[count_ / kPerPage][count_ % kPerPage] = facts;
    ++count_;
  }
  /// Keeps the first `count` facts alone (no more than size()).
  void truncate(std::size_t count) {
    if (count >= count_) return;
    count_ = count;
    pages_.resize((count_ + kPerPage - 1) / kPerPage);
  }
  void clear() {
    pages_.clear();
    count_ = 0;
  }

private:
  // 256 KiB a page: a small list costs one, a large one no copies.
  static constexpr std::size_t kPerPage = 8192;
  std::vector<std::unique_ptr<platform::EntryFacts[]>> pages_;
  std::size_t count_ = 0;
};

} // namespace trevik::listing

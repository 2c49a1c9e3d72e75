// The strings of a sort box in one buffer and their order by sort keys: what every backend's sort box shares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace trevik::platform {

/// Appends the sort key of `text` to `keys`: bytes that compare, in
/// lexicographic order, as the collation orders the texts.
using AppendSortKey = std::function<void(std::string_view text, std::vector<std::uint8_t>& keys)>;

/// Strings kept whole as they were added, read back in the order of their
/// sort keys, stably: strings whose keys are equal keep the order of adding.
/// Keys are built once per string, at the first read after an Add().
class SortBoxStore {
public:
  void Clear();
  void Add(std::string_view item);
  std::size_t Count() const { return starts_.size(); }
  /// The string at `index` in sorted order; empty past the end. Valid until
  /// the next Add() or Clear().
  std::string_view Item(std::size_t index, const AppendSortKey& appendKey);

private:
  std::string_view At(std::size_t k) const;
  void Sort(const AppendSortKey& appendKey);

  std::string chars_;                 // every string, one after another
  std::vector<std::size_t> starts_;   // start of each string in chars_, in the order added
  std::vector<std::size_t> order_;    // indices into starts_, sorted; valid when sorted_
  bool sorted_ = true;
};

} // namespace trevik::platform

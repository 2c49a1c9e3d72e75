// The sort box's strings and their stable order by sort keys, shared by the backends.
#include "platform/sort_box_store.h"

#include <algorithm>
#include <numeric>

namespace trevik::platform {

void SortBoxStore::Clear() {
  chars_.clear();
  chars_.shrink_to_fit();
  starts_.clear();
  starts_.shrink_to_fit();
  order_.clear();
  order_.shrink_to_fit();
  sorted_ = true;
}

void SortBoxStore::Add(std::string_view item) {
  starts_.push_back(chars_.size());
  chars_.append(item);
  sorted_ = false;
}

std::string_view SortBoxStore::At(std::size_t k) const {
  const std::size_t end = k + 1 < starts_.size() ? starts_[k + 1] : chars_.size();
  return std::string_view(chars_).substr(starts_[k], end - starts_[k]);
}

std::string_view SortBoxStore::Item(std::size_t index, const AppendSortKey& appendKey) {
  if (index >= starts_.size()) return {};
  if (!sorted_) Sort(appendKey);
  return At(order_[index]);
}

void SortBoxStore::Sort(const AppendSortKey& appendKey) {
  const std::size_t count = starts_.size();
  order_.resize(count);
  std::iota(order_.begin(), order_.end(), std::size_t{0});
  // One key per string, all in one buffer, so the sort compares bytes only.
  // Room for keys up to three times the text: pages that are reserved but
  // never written cost no memory, while growing by doubling would copy the
  // keys and hold both copies at once.
  std::vector<std::uint8_t> keys;
  keys.reserve(chars_.size() * 3 + count * 8);
  std::vector<std::size_t> keyStarts(count + 1, 0);
  for (std::size_t k = 0; k < count; ++k) {
    keyStarts[k] = keys.size();
    appendKey(At(k), keys);
  }
  keyStarts[count] = keys.size();
  const std::uint8_t* base = keys.data();
  std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
    return std::lexicographical_compare(base + keyStarts[a], base + keyStarts[a + 1], base + keyStarts[b],
                                        base + keyStarts[b + 1]);
  });
  sorted_ = true;
}

} // namespace trevik::platform

// Reading a sort box back whole, for the sort box's tests.
#pragma once

#include <string>
#include <vector>

#include "listing/sort_box.h"

namespace trevik::listing {

/// Every item of `box`, in its sorted order.
inline std::vector<std::string> Sorted(SortBox& box) {
  std::vector<std::string> items;
  for (std::size_t i = 0; i < box.Count(); ++i) items.emplace_back(box.Item(i));
  return items;
}

/// `items` as a box of `locale` sorts them.
inline std::vector<std::string> SortWith(const platform::CollationLocale& locale, const std::vector<std::string>& items) {
  SortBox box(locale);
  for (const std::string& item : items) box.Add(item);
  return Sorted(box);
}

} // namespace trevik::listing

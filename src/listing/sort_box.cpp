// The sort box: the strings kept by the store, ordered by the keys of the platform's collation.
#include "listing/sort_box.h"

namespace trevik::listing {

SortBox::SortBox(const platform::CollationLocale& locale) : collation_(locale) {
  if (!collation_.KeysOnManyThreads()) oneThread_ = collation_.NewAppender();
}

void SortBox::Clear() { store_.Clear(); }

void SortBox::Add(std::string_view item) {
  store_.Add(item);
  if (!store_.SpillDue()) return;
  if (oneThread_) store_.Spill(oneThread_);
  else store_.Spill(platform::MakeSortKeyAppender([this] { return collation_.NewAppender(); }));
}

std::size_t SortBox::Count() const { return store_.Count(); }

std::string_view SortBox::Item(std::size_t index) {
  if (oneThread_) return store_.Item(index, oneThread_);
  // Each thread of the sort gets an appender of its own, and none is made
  // when no sort is due: the list is read back one Item() per entry, and
  // only the first of them after an Add() sorts.
  return store_.Item(index, platform::MakeSortKeyAppender([this] { return collation_.NewAppender(); }));
}

} // namespace trevik::listing

// The sort box: the strings kept by the store, ordered by the keys of the platform's collation.
#include "listing/sort_box.h"

namespace trevik::listing {

SortBox::SortBox(const platform::CollationLocale& locale) : collation_(locale) {
  if (!collation_.KeysOnManyThreads()) oneThread_ = collation_.NewAppender();
}

void SortBox::Clear() { store_.Clear(); }

void SortBox::CarryBytes(std::size_t bytes) {
  carry_ = bytes;
  if (!oneThread_ || carry_ == 0) return;
  // Made once: the list is read back one Item() per entry.
  oneThreadCarrying_ = [inner = oneThread_, carry = carry_](std::string_view text, std::vector<std::uint8_t>& keys) {
    inner(text.substr(0, text.size() - carry), keys);
  };
}

// What a string carries is stored after it, so that it is spilled and
// merged with it; its key is made of the string alone. Without anything
// carried the collation's own appenders are used as they are.
const platform::AppendSortKey& SortBox::Appender() const { return carry_ == 0 ? oneThread_ : oneThreadCarrying_; }

platform::MakeSortKeyAppender SortBox::Appenders() const {
  if (carry_ == 0) return [this] { return collation_.NewAppender(); };
  return [this, carry = carry_] {
    return platform::AppendSortKey(
        [inner = collation_.NewAppender(), carry](std::string_view text, std::vector<std::uint8_t>& keys) {
          inner(text.substr(0, text.size() - carry), keys);
        });
  };
}

void SortBox::SpillIfDue() {
  if (!store_.SpillDue()) return;
  if (oneThread_) store_.Spill(Appender());
  else store_.Spill(Appenders());
}

void SortBox::Add(std::string_view item) {
  if (carry_ != 0) return Add(item, std::string(carry_, '\0'));
  store_.Add(item);
  SpillIfDue();
}

void SortBox::Add(std::string_view item, std::string_view carried) {
  scratch_.assign(item);
  scratch_.append(carried);
  store_.Add(scratch_);
  SpillIfDue();
}

std::size_t SortBox::Count() const { return store_.Count(); }

std::string_view SortBox::Item(std::size_t index) { return ItemCarrying(index).item; }

SortBox::Carrying SortBox::ItemCarrying(std::size_t index) {
  // Each thread of the sort gets an appender of its own, and none is made
  // when no sort is due: the list is read back one Item() per entry, and
  // only the first of them after an Add() sorts.
  const std::string_view stored = oneThread_ ? store_.Item(index, Appender()) : store_.Item(index, Appenders());
  if (stored.size() < carry_) return {stored, {}};  // past the end
  return {stored.substr(0, stored.size() - carry_), stored.substr(stored.size() - carry_)};
}

} // namespace trevik::listing

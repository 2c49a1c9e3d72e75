// The sort box: a list that keeps its strings in the order of the user's collation.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "listing/sort_box_store.h"
#include "platform/collation.h"

namespace trevik::listing {

/// Keeps strings in the order of a case-insensitive comparison by the chosen
/// locale. The sort is stable: strings that compare equal keep the order in
/// which they were added. Any number of strings may be added.
///
/// The strings are read in the chosen code page for the comparison only; a
/// byte that does not decode there compares as a replacement character.
/// Each string is given back exactly as it was added, byte for byte.
///
/// Emptied, filled one string at a time, read by index. The sort itself
/// happens once, at the first read after the last Add(); sort keys are built
/// once per string.
///
/// When memory runs out, the constructor, Add() and Item() throw
/// std::bad_alloc, also where the collation library itself ran out; the box
/// never gives back a list in any other order.
class SortBox {
public:
  explicit SortBox(const platform::CollationLocale& locale = {});
  SortBox(const SortBox&) = delete;
  SortBox& operator=(const SortBox&) = delete;

  /// Removes every string.
  void Clear();
  /// Adds one string, in the chosen code page; every byte is kept. Where
  /// strings carry bytes (CarryBytes()), it carries zeros. Throws
  /// SortFailed where the strings held are due to go to a temporary file as
  /// a run and the folder cannot take it: the string is added all the same.
  void Add(std::string_view item);
  /// Each string added from now on carries `bytes` bytes beside it, which
  /// take no part in its order and come back with it (ItemCarrying()): the
  /// facts of an entry, sorted with its name. 0, the default, carries none.
  /// Set while the box is empty; it holds until it is set again.
  void CarryBytes(std::size_t bytes);
  /// Adds one string and what it carries, exactly CarryBytes() bytes; throws
  /// as Add().
  void Add(std::string_view item, std::string_view carried);
  /// The number of strings added since the last Clear().
  std::size_t Count() const;
  /// The string at `index` in sorted order, 0 <= index < Count(). Valid until
  /// the next Add() or Clear(). Throws SortStopped where the sort is due and
  /// the process was asked to stop (platform::InterruptPending()), while
  /// StopAtInterrupts() holds: the strings stay, and the next read sorts.
  /// Throws SortFailed where a spilled run cannot be read back.
  std::string_view Item(std::size_t index);
  /// A string in sorted order and what it carries, as Item().
  struct Carrying {
    std::string_view item;
    std::string_view carried;
  };
  Carrying ItemCarrying(std::size_t index);
  /// Whether a sort stops for a pending interrupt; it does by default.
  void StopAtInterrupts(bool stops) { store_.StopAtInterrupts(stops); }
  /// The turns and the stop of the sorts, spills and reads from now on
  /// (SortBoxStore::SetTurns()): Add() and Item() throw SortStopped once the
  /// stop is requested in a turn of theirs.
  void SetTurns(SortTurns turns) { store_.SetTurns(std::move(turns)); }

  /// Past SortBoxStore::kDefaultSpillBytes of strings, Add() sorts them as
  /// a run into a temporary file, and the reads merge the runs: the same
  /// order, read in increasing order of index (SortBoxStore). For tests: a
  /// smaller bound makes a few strings spill.
  void SetSpillBytes(std::size_t bytes) { store_.SetSpillBytes(bytes); }
  std::size_t SpilledRuns() const { return store_.SpilledRuns(); }
  /// Why the temporary folder took no more runs; empty while it takes them.
  const std::string& SpillFailure() const { return store_.SpillFailure(); }
  /// Where the runs go (SortBoxStore::SetSpillFolder()).
  void SetSpillFolder(std::string folder) { store_.SetSpillFolder(std::move(folder)); }

private:
  // Keys of the stored strings without what they carry.
  const platform::AppendSortKey& Appender() const;
  platform::MakeSortKeyAppender Appenders() const;
  void SpillIfDue();

  std::size_t carry_ = 0;
  std::string scratch_;  // a string and what it carries, on its way in
  platform::Collation collation_;
  SortBoxStore store_;
  platform::AppendSortKey oneThread_;  // the one appender where keys are made on one thread
  platform::AppendSortKey oneThreadCarrying_;  // the same, for strings that carry bytes
};

} // namespace trevik::listing

// The strings of a sort box and their order by sort keys, built on every core.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "platform/collation.h"

namespace trevik::listing {

using platform::AppendSortKey;
using platform::MakeSortKeyAppender;

/// Thrown by a read that would sort while the process was asked to stop
/// (platform::InterruptPending()): a sort gives no turn to take the request,
/// and one of a large list takes seconds. The strings stay, unsorted; the
/// next read sorts again.
struct SortStopped {};

/// How far a sort has come, in steps of its own: `done` of `total`, which
/// never goes back while one sort (with its reading) goes on.
struct SortProgress {
  std::uint64_t done = 0;
  std::uint64_t total = 0;
  /// A run sorted for its file while the box is filled, not the list's sort.
  bool spilling = false;
};

/// What a sort gives the one who reads: turns at bounded intervals and a
/// stop. A sort of millions of strings, or a run's spill, takes seconds.
struct SortTurns {
  /// Called on the thread that sorts, spills or reads (never on another),
  /// about every 10 ms of that work, also while it waits for the sort's
  /// other threads: a turn for the front end's events, in which the stop
  /// may be requested. None by default.
  std::function<void(const SortProgress&)> turn;
  /// Once requested, every thread of the sort stops at its next look, and
  /// the sort, the spill or the read throws SortStopped: the strings stay.
  std::stop_token stop;
};

/// Thrown where the temporary folder cannot take a sorted run or give one
/// back (missing, not writable, full, a read that fails): a list that is
/// too large to be held whole cannot be sorted there. What is held stays.
struct SortFailed {
  std::string folder;  ///< where the runs go, in the names' form
  std::string reason;  ///< what went wrong, in the system's words
};

/// Strings kept whole as they were added, read back in the order of their
/// sort keys, stably: strings whose keys are equal keep the order of adding.
/// Keys are built once per string, at the first read after an Add(), and the
/// sort runs on every core: each thread makes the keys of its share of the
/// strings, then the shares are sorted stably and merged, which gives the one
/// stable order of the keys whatever the number of threads. Strings and keys
/// live in large blocks that never move; the keys' are given back to the
/// system as soon as the order is known.
///
/// Memory is bounded by spilling: once the strings held reach the bound
/// (SetSpillBytes()), the caller sorts them as one run into a file of the
/// temporary folder that has no name (platform::SpillFile), each string with
/// its key; the first read writes what is still held as one more run and
/// merges them all by those keys, the run added first first among equal
/// keys: the same order as one sort of them all. A spilled box is read
/// in increasing order of index (an index may be read again at once). Where
/// the temporary folder cannot take a run, Spill() throws SortFailed and the
/// box holds every string from there on, as a box that never spills, and
/// says why (SpillFailure()).
class SortBoxStore {
public:
  SortBoxStore();
  ~SortBoxStore();
  SortBoxStore(const SortBoxStore&) = delete;
  SortBoxStore& operator=(const SortBoxStore&) = delete;

  void Clear();
  /// Adds a string; throws std::length_error for one of 4 GiB or more.
  void Add(std::string_view item);
  std::size_t Count() const;
  /// Whether a sort stops where the process was asked to stop (SortStopped);
  /// so it does until told otherwise.
  void StopAtInterrupts(bool stops);
  /// The turns and the stop of every sort, spill and read from now on; kept
  /// by Clear(). A read past the first gives turns too, every 1024 strings
  /// at most, and stops at the stop alone (throwing SortStopped before it
  /// takes a string, so that the same index may be read again).
  void SetTurns(SortTurns turns);
  /// The string at `index` in sorted order; empty past the end. Valid until
  /// the next Add() or Clear(). The keys are made on the calling thread.
  /// Throws SortStopped where a sort is due and the process was asked to
  /// stop before or during it.
  std::string_view Item(std::size_t index, const AppendSortKey& appendKey);
  /// The same, with the keys made on several threads, each with an appender
  /// that `makeAppender` gives it. Once spilled (either form): throws
  /// std::logic_error for an index below the last one read, and SortFailed
  /// where a run cannot be read back from its file.
  std::string_view Item(std::size_t index, const MakeSortKeyAppender& makeAppender);

  /// What the strings held may take, their lengths counted, before a run is
  /// due (the default outside tests): with their keys and the sort's
  /// indices, a sort then holds some 200 MiB at once.
  static constexpr std::size_t kDefaultSpillBytes = std::size_t{96} << 20;
  /// Whether the strings held have reached the bound and the temporary
  /// folder has taken every run so far.
  bool SpillDue() const;
  /// Sorts the strings held, without stopping for an interrupt, and writes
  /// them to a new spill file as one run; the memory goes back. Where the
  /// file cannot be made or written, throws SortFailed: the strings stay,
  /// no file is left, and SpillDue() is false from then on.
  void Spill(const AppendSortKey& appendKey);
  void Spill(const MakeSortKeyAppender& makeAppender);
  /// The runs in spill files now.
  std::size_t SpilledRuns() const;
  /// Why the temporary folder took no more runs, worded by the system; empty
  /// while it takes them.
  const std::string& SpillFailure() const;
  /// For tests: a bound below the default makes a small box spill.
  void SetSpillBytes(std::size_t bytes);
  /// Where the runs go from the next spill on (in the names' form); empty,
  /// the default, is the system's temporary folder
  /// (platform::SpillFile::TemporaryFolder()).
  void SetSpillFolder(std::string folder);

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

} // namespace trevik::listing

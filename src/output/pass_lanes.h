// Passes over the list side by side, each on a thread of its own, fed the list in batches as the walk makes it.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <stop_token>

#include "listing/listing_engine.h"
#include "output/list_sinks.h"

namespace trevik::output {

/// The lanes of a list filled as the walk makes it: each lane is a
/// ListPass with its own sinks (the outputs that share their lines in one,
/// so that those are made once), fed on a thread of its own, so that the
/// outputs are made side by side and beside the walk. The list comes in
/// batches that the walk let go of; a batch is freed once every lane has
/// taken it and begun the next, so that no text that a sink knows the last
/// head by (SameStoredText) is ever used again while it knows it. Memory
/// stays bounded: a caller waits while every lane has kQueued batches still
/// to take.
///
/// A lane gives no turns for events: the caller's are the walk's. A lane
/// stops after the entry whose line a file failed to take, and takes
/// nothing more; the others go on until the caller stops them. Where the
/// address space cannot spare another thread (platform::RoomToSpare()), or
/// none can be had, a lane is fed on the caller's thread as it gives it a
/// batch. Memory that runs out on a lane's thread is thrown as
/// std::bad_alloc by the caller's next call.
class PassLanes {
public:
  /// How many batches a lane may have still to take before Give() waits.
  static constexpr std::size_t kQueued = 3;

  /// `passes`: the lanes, each begun (ListPass::Begin()); they must outlive
  /// this. `stop`: once requested, the lanes take nothing more.
  PassLanes(std::span<ListPass* const> passes, std::stop_token stop);
  /// Stops the lanes and joins their threads.
  ~PassLanes();
  PassLanes(const PassLanes&) = delete;
  PassLanes& operator=(const PassLanes&) = delete;

  /// Gives every lane `batch`, the entries of the whole list from `offset`
  /// on with their facts where the walk read them, with the ends of the targets known by then (see ListPass::Feed()).
  /// While any lane has kQueued batches still to take it waits, with
  /// `whileWaiting` about every 10 ms (a turn for events, in which the stop
  /// may be requested, which ends the wait). False once a lane's file
  /// failed (nothing more is given then).
  [[nodiscard]] bool Give(std::shared_ptr<const listing::GivenEntries> batch, std::size_t offset,
                          std::span<const std::size_t> targetEnds, const std::function<void()>& whileWaiting);
  /// Waits, with the same turns, until every lane has taken all it was
  /// given (or the stop came), and ends the threads; the passes are the
  /// caller's again. False when a lane's file failed.
  [[nodiscard]] bool Finish(const std::function<void()>& whileWaiting);
  /// True once a lane's file failed; ListPass::FailedFile() of its pass
  /// says which, once Finish() has returned.
  bool Failed() const;

private:
  struct Shared;
  struct Lane;
  void Run(Lane& lane);
  void Wait(const std::function<bool()>& done, const std::function<void()>& whileWaiting);
  void Rethrow();
  void EndThreads();

  std::unique_ptr<Shared> shared_;
};

} // namespace trevik::output

// One worker of the read-ahead: its loop over the plan, its measures, and the workers it starts.
#include "listing/read_ahead/worker.h"

#include <chrono>
#include <mutex>
#include <new>

#include "listing/read_ahead/folder_read.h"
#include "platform/thread_clock.h"

namespace trevik::listing::read_ahead {

namespace {

void Run(const std::shared_ptr<Shared>& shared);

// With the signals' lock held.
void StartLocked(const std::shared_ptr<Shared>& shared, unsigned count) {
  while (!shared->signals.stopping.load() && shared->pool.Running() < count &&
         shared->pool.Start([self = shared] { Run(self); })) {
  }
}

// A read from its start to its end, measured where the growth policy asks.
class Measure {
public:
  Measure(const platform::ThreadClock& clock, bool taken) : clock_(clock), taken_(taken) {
    if (!taken_) return;
    wallStart_ = std::chrono::steady_clock::now();
    timesStart_ = clock_.Now();
  }
  // Gives the growth policy the read's measure; starts the workers it
  // calls for.
  void End(const std::shared_ptr<Shared>& shared) const {
    if (!taken_) return;
    const platform::ThreadTimes times = clock_.Now();
    const auto wall = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - wallStart_).count());
    const std::uint64_t queued = times.waitingForCore - timesStart_.waitingForCore;
    const unsigned wanted = shared->growth.Measured(wall > queued ? wall - queued : 0,
                                                    times.running - timesStart_.running, shared->pool.Running(),
                                                    shared->pool.Most());
    if (wanted == 0) return;
    const std::lock_guard<std::mutex> lock(shared->signals.mutex);
    StartLocked(shared, wanted);
  }

private:
  const platform::ThreadClock& clock_;
  bool taken_;
  std::chrono::steady_clock::time_point wallStart_{};
  platform::ThreadTimes timesStart_{};
};

// Reads `folder` to its end, or until it is put down: stopped, gone past,
// or no descriptor free for its opening.
void ReadWhole(Shared& shared, PlannedFolder& folder, ChunkDraft& draft) {
  int descriptorTries = 0;
  while (!folder.done.load(std::memory_order_relaxed)) {
    if (shared.StopsReading(folder)) {
      // A read put down half way is the walk's to go on with, should it
      // still want the rest.
      folder.holder.store(Holder::Parked);
      if (folder.walkWaits.load()) shared.signals.WakeWalk();
      return;
    }
    if (folder.release->Released()) {
      // The walk has gone past it: nobody wants the rest, nor its descriptor.
      CloseFolder(shared, folder);
      folder.holder.store(Holder::Parked);
      return;
    }
    ReadChunk(shared, folder, draft, Reader::Worker);
    if (!folder.openKnown.load()) {
      // No descriptor was free: others are, soon, unless they are the
      // walk's or the outputs'; then the walk opens it when it comes to it.
      if (++descriptorTries == kWorkerDescriptorTries) {
        folder.holder.store(Holder::Parked);
        if (folder.walkWaits.load()) shared.signals.WakeWalk();
        return;
      }
      shared.descriptors.WaitForOne();
    }
  }
}

void WorkOn(const std::shared_ptr<Shared>& shared, const platform::ThreadClock& clock) {
  Shared& s = *shared;
  ChunkDraft draft;
  for (;;) {
    s.finished.LetGo();
    const std::shared_ptr<PlannedFolder> folder = s.plan.Take();
    if (!folder) return;
    if (folder->release->Released()) continue;
    Holder expected = Holder::Nobody;
    if (!folder->holder.compare_exchange_strong(expected, Holder::Worker)) continue;  // the walk took it
    folder->CountInStore();
    const Measure measure(clock, s.growth.Measures(s.pool.Running(), s.pool.Most()));
    ReadWhole(s, *folder, draft);
    if (folder->done.load(std::memory_order_relaxed) && folder->holder.load() == Holder::Done) {
      ++s.foldersReadAhead;
      measure.End(shared);
    }
  }
}

void Run(const std::shared_ptr<Shared>& shared) {
  bool clockHolds = false;
  try {
    // The clock's descriptor is one of the read-ahead's own while it lives.
    const platform::ThreadClock clock;
    clockHolds = clock.HoldsDescriptor();
    if (clockHolds) shared->descriptors.Took();
    WorkOn(shared, clock);
  } catch (const std::bad_alloc&) {
    // Memory ran out on this thread: every worker stops, and the walk meets
    // the failure at its next folder or chunk, as if it had run out itself.
    shared->signals.StopForMemory();
  }
  if (clockHolds) shared->descriptors.Freed();
}

} // namespace

void StartWorkers(const std::shared_ptr<Shared>& shared, unsigned count) {
  const std::lock_guard<std::mutex> lock(shared->signals.mutex);
  StartLocked(shared, count);
}

} // namespace trevik::listing::read_ahead

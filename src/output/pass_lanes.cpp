// Passes over the list side by side: a thread per lane, batches handed over under one lock, memory bounded by a queue.
#include "output/pass_lanes.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/address_space.h"

namespace trevik::output {

namespace {
// A batch as a lane takes it: the entries, the place of the first in the
// whole list, the ends of the targets known when it was given.
struct Batch {
  std::shared_ptr<const listing::GivenEntries> entries;
  std::size_t offset = 0;
  std::shared_ptr<const std::vector<std::size_t>> targetEnds;
};
} // namespace

struct PassLanes::Lane {
  ListPass* pass = nullptr;
  // Batches still to take, the one being taken first.
  std::deque<Batch> queue;
  // The batch taken last, kept until the next one is taken: the sinks may
  // know its last head by its place.
  std::shared_ptr<const listing::GivenEntries> last;
  bool failed = false;
  std::thread thread;  // none: fed on the caller's thread
};

struct PassLanes::Shared {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::unique_ptr<Lane>> lanes;
  std::stop_token stop;
  std::optional<std::stop_callback<std::function<void()>>> wake;  // a stop wakes the lanes
  bool ending = false;
  bool outOfMemory = false;
  std::atomic<bool> failed{false};
};

namespace {
// How often a waiting caller gets its turn.
constexpr auto kTurnInterval = std::chrono::milliseconds(10);
WriteEnd Feed(ListPass& pass, const Batch& batch) {
  const listing::GivenEntries& given = *batch.entries;
  return pass.Feed(given.entries, given.facts.empty() ? nullptr : &given.facts, 0, given.entries.size(), batch.offset,
                   *batch.targetEnds, nullptr, {});
}

// What a lane's thread may take besides its stack: the lines it makes are
// the files' own buffers.
constexpr std::size_t kLaneBytes = std::size_t{1} << 20;
} // namespace

PassLanes::PassLanes(std::span<ListPass* const> passes, std::stop_token stop) : shared_(std::make_unique<Shared>()) {
  Shared& s = *shared_;
  s.stop = std::move(stop);
  s.wake.emplace(s.stop, std::function<void()>([&s] {
                   const std::lock_guard lock(s.mutex);
                   s.changed.notify_all();
                 }));
  for (ListPass* pass : passes) {
    s.lanes.push_back(std::make_unique<Lane>());
    s.lanes.back()->pass = pass;
  }
  for (const std::unique_ptr<Lane>& lane : s.lanes) {
    // For speed alone: without room or a thread, the caller feeds the lane.
    if (!platform::RoomToSpare(kLaneBytes) || !platform::RoomForAnotherThread()) continue;
    try {
      lane->thread = std::thread([this, &lane = *lane] { Run(lane); });
    } catch (const std::system_error&) {
      // swallowed: no thread to be had; the caller feeds this lane.
    }
  }
}

PassLanes::~PassLanes() {
  {
    const std::lock_guard lock(shared_->mutex);
    for (const std::unique_ptr<Lane>& lane : shared_->lanes) lane->queue.clear();
  }
  EndThreads();
}

void PassLanes::EndThreads() {
  {
    const std::lock_guard lock(shared_->mutex);
    shared_->ending = true;
    shared_->changed.notify_all();
  }
  for (const std::unique_ptr<Lane>& lane : shared_->lanes)
    if (lane->thread.joinable()) lane->thread.join();
}

void PassLanes::Run(Lane& lane) {
  Shared& s = *shared_;
  std::unique_lock lock(s.mutex);
  for (;;) {
    s.changed.wait(lock, [&] { return !lane.queue.empty() || s.ending || s.stop.stop_requested(); });
    if (lane.queue.empty() || s.stop.stop_requested()) {
      if (s.ending || s.stop.stop_requested()) return;
      continue;
    }
    const Batch batch = lane.queue.front();
    lock.unlock();
    WriteEnd end = WriteEnd::Complete;
    bool outOfMemory = false;
    try {
      end = Feed(*lane.pass, batch);
    } catch (const std::bad_alloc&) {
      outOfMemory = true;
    }
    lock.lock();
    lane.last = batch.entries;
    if (!lane.queue.empty()) lane.queue.pop_front();
    if (outOfMemory) s.outOfMemory = true;
    if (end == WriteEnd::Stopped || outOfMemory) {
      // Nothing more reaches a file already lost.
      lane.failed = true;
      lane.queue.clear();
      if (!outOfMemory) s.failed = true;
    }
    s.changed.notify_all();
  }
}

void PassLanes::Wait(const std::function<bool()>& done, const std::function<void()>& whileWaiting) {
  Shared& s = *shared_;
  std::unique_lock lock(s.mutex);
  while (!done() && !s.stop.stop_requested()) {
    if (s.changed.wait_for(lock, kTurnInterval, [&] { return done() || s.stop.stop_requested(); })) break;
    lock.unlock();
    whileWaiting();
    lock.lock();
  }
}

void PassLanes::Rethrow() {
  bool outOfMemory = false;
  {
    const std::lock_guard lock(shared_->mutex);
    outOfMemory = shared_->outOfMemory;
  }
  if (outOfMemory) throw std::bad_alloc();
}

bool PassLanes::Failed() const { return shared_->failed.load(); }

bool PassLanes::Give(std::shared_ptr<const listing::GivenEntries> entries, std::size_t offset,
                     std::span<const std::size_t> targetEnds, const std::function<void()>& whileWaiting) {
  Shared& s = *shared_;
  Rethrow();
  if (Failed()) return false;
  const Batch batch{std::move(entries), offset,
                    std::make_shared<const std::vector<std::size_t>>(targetEnds.begin(), targetEnds.end())};
  // The slowest lane sets the pace: a batch waits in no queue for long.
  Wait(
      [&s] {
        for (const std::unique_ptr<Lane>& lane : s.lanes)
          if (lane->thread.joinable() && lane->queue.size() >= kQueued) return false;
        return true;
      },
      whileWaiting);
  if (s.stop.stop_requested()) return !Failed();
  {
    const std::lock_guard lock(s.mutex);
    for (const std::unique_ptr<Lane>& lane : s.lanes)
      if (lane->thread.joinable() && !lane->failed) lane->queue.push_back(batch);
    s.changed.notify_all();
  }
  for (const std::unique_ptr<Lane>& lane : s.lanes) {
    if (lane->thread.joinable() || lane->failed) continue;
    if (Feed(*lane->pass, batch) == WriteEnd::Stopped) {
      lane->failed = true;
      s.failed = true;
    }
    lane->last = batch.entries;
  }
  Rethrow();
  return !Failed();
}

bool PassLanes::Finish(const std::function<void()>& whileWaiting) {
  Shared& s = *shared_;
  Wait(
      [&s] {
        for (const std::unique_ptr<Lane>& lane : s.lanes)
          if (!lane->queue.empty()) return false;
        return true;
      },
      whileWaiting);
  EndThreads();
  Rethrow();
  return !Failed();
}

} // namespace trevik::output

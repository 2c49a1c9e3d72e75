// The walk's own side of the read-ahead: where it is among the planned folders, and how it waits for a worker.
#include "listing/read_ahead/walk_frames.h"

#include <algorithm>
#include <chrono>
#include <mutex>

namespace trevik::listing::read_ahead {

namespace {

// How often a walk that waits for a worker gives its host a turn: a cancel
// then reaches it within this, however long the file system takes.
constexpr auto kWaitTurnEvery = std::chrono::milliseconds(10);
// After Stop(), the walk still waits for the read of the folder it is in
// (whether the folder has a sub-folder decides whether one more turn comes),
// but only while its worker gives an entry at least this often, and no
// longer than kStopMost in all: a local disk answers however busy the
// machine (under Wine a batch of a folder's entries took over 30 ms), a
// share that holds a request is not waited for, and every request its
// worker still sends is one more that the process's end waits for.
constexpr auto kStopStall = std::chrono::milliseconds(60);
constexpr auto kStopMost = std::chrono::milliseconds(150);

} // namespace

std::shared_ptr<PlannedFolder> WalkFrames::PlanRoot(const std::string& path,
                                                    std::optional<std::uint32_t> parentAttributes) {
  rootSeen_ = true;
  std::shared_ptr<PlannedFolder> root = shared_.NewFolder();
  root->path = path;
  root->parentAttributes = parentAttributes;
  root->release = std::make_shared<Release>();
  frames_.push_back({root, path, 0});
  // Read by a worker as every other: the walk's thread then waits for it
  // in turns, and a cancel does not wait for the file system's answers.
  shared_.plan.AddRoot(root);
  return root;
}

std::shared_ptr<PlannedFolder> WalkFrames::TakeChild(Frame& parent, const std::string& path,
                                                     std::optional<std::uint32_t> parentAttributes) {
  if (!parent.folder || !parent.folder->done.load()) return nullptr;
  std::vector<std::shared_ptr<PlannedFolder>>& children = parent.folder->children;
  std::size_t k = parent.nextChild;
  while (k < children.size() && children[k]->path != path) ++k;
  if (k == children.size()) return nullptr;
  // Planned folders that the walk went past are not read on.
  for (std::size_t skipped = parent.nextChild; skipped < k; ++skipped) {
    children[skipped]->release->released.store(true);
    children[skipped].reset();
  }
  std::shared_ptr<PlannedFolder> found = std::move(children[k]);
  parent.nextChild = k + 1;
  if (found->parentAttributes != parentAttributes) {
    found->release->released.store(true);
    return nullptr;
  }
  return found;
}

std::shared_ptr<PlannedFolder> WalkFrames::Find(const std::string& path,
                                                std::optional<std::uint32_t> parentAttributes) {
  if (!rootSeen_) return PlanRoot(path, parentAttributes);
  // The walk has left every folder that does not hold this one.
  while (!frames_.empty() && !IsChildPath(frames_.back().path, path)) Pop();
  if (frames_.empty()) return nullptr;
  std::shared_ptr<PlannedFolder> found = TakeChild(frames_.back(), path, parentAttributes);
  frames_.push_back({found, path, 0});
  return found;
}

void WalkFrames::Pop() {
  Frame& frame = frames_.back();
  if (frame.folder) {
    // Planned sub-folders that the walk did not enter, and all below them,
    // are not read on.
    frame.folder->release->released.store(true);
    // Workers held back by a full store wait for the walk's frees, which
    // are not put off then.
    if (shared_.pool.Running() > 0 && !shared_.signals.stopping.load() && !shared_.store.HeldBack())
      shared_.finished.Add(std::move(frame.folder));
  }
  frames_.pop_back();
}

bool WalkFrames::Wait(PlannedFolder& folder, const std::function<bool()>& ready, Grace grace) {
  Signals& signals = shared_.signals;
  std::uint32_t seen = folder.progress.load();
  std::chrono::steady_clock::time_point progressed = std::chrono::steady_clock::now();
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(signals.mutex);
      folder.walkWaits.store(true);
      signals.entriesAvailable.wait_for(lock, kWaitTurnEvery, [&] {
        return ready() || signals.outOfMemory.load() || (signals.stopping.load() && grace == Grace::None);
      });
      folder.walkWaits.store(false);
      if (ready() || signals.outOfMemory.load()) return true;
      if (signals.stopping.load()) {
        if (grace == Grace::None) return false;
        const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
        if (const std::uint32_t read = folder.progress.load(); read != seen) {
          seen = read;
          progressed = now;
        }
        if (now - signals.stoppedAt >= kStopMost || now - std::max(progressed, signals.stoppedAt) >= kStopStall)
          return false;
      }
    }
    // Outside the lock: a cancel given in the turn stops the read-ahead,
    // which takes it.
    if (waitTurn && !signals.stopping.load()) waitTurn();
  }
}

} // namespace trevik::listing::read_ahead

// The folders planned for the workers, the earliest in walk order first, taken within the store's bounds.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <queue>
#include <vector>

#include "listing/read_ahead/planned_folder.h"
#include "listing/read_ahead/signals.h"
#include "listing/read_ahead/store_use.h"

namespace trevik::listing::read_ahead {

/// The plan of folders to read: the workers read what the walk will want
/// first, whichever of them planned it. Guarded by the signals' lock.
class FolderPlan {
public:
  FolderPlan(Signals& signals, StoreUse& store) : signals_(signals), store_(store) {}

  /// Plans `folders` from `from` on, waking as many idle workers, unless
  /// the store holds them back.
  void Add(const std::vector<std::shared_ptr<PlannedFolder>>& folders, std::size_t from);
  /// Plans the walk's first folder.
  void AddRoot(std::shared_ptr<PlannedFolder> root);
  /// A worker's: waits for the earliest planned folder that the store has
  /// room for (or that the walk waits for); null once the workers stop.
  std::shared_ptr<PlannedFolder> Take();
  /// The walk waits for a folder that no worker has taken: the next worker
  /// takes it, past the store's bounds, until WalkWantsNone().
  void WalkWantsOne();
  void WalkWantsNone() { walkWantsOne_.store(false); }
  /// Takes every planned folder out, for the caller to let go outside the
  /// lock (their accounting may take it).
  std::vector<std::shared_ptr<PlannedFolder>> TakeAll();

private:
  Signals& signals_;
  StoreUse& store_;
  std::priority_queue<std::shared_ptr<PlannedFolder>, std::vector<std::shared_ptr<PlannedFolder>>, LaterInWalk>
      queue_;
  unsigned idleWorkers_ = 0;
  std::atomic<bool> walkWantsOne_{false};
};

} // namespace trevik::listing::read_ahead

// What the read-ahead's workers share with its walk, each part with one job; kept alive by every worker.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>

#include "listing/read_ahead/descriptor_budget.h"
#include "listing/read_ahead/folder_plan.h"
#include "listing/read_ahead/growth_policy.h"
#include "listing/read_ahead/planned_folder.h"
#include "listing/read_ahead/signals.h"
#include "listing/read_ahead/store_use.h"
#include "listing/read_ahead/worker_pool.h"
#include "listing/name_filter.h"
#include "listing/walk_rules.h"

namespace trevik::listing::read_ahead {

/// The parts of one read-ahead. Each worker holds it by a shared pointer,
/// so that one let go at a cancel ends in its own time with everything it
/// uses, the walk's rules included (a copy: nothing of the walk's own).
struct Shared : std::enable_shared_from_this<Shared> {
  Shared(WalkRules walkRules, ReadAheadBounds bounds, std::optional<NameFilter> factsFilter, bool countFiles)
      : rules(std::move(walkRules)), factsOf(std::move(factsFilter)), countsFiles(countFiles),
        store(bounds, signals) {}

  const WalkRules rules;
  /// The names whose facts each read keeps (a copy of the walk's filter);
  /// none: the reads keep no facts.
  const std::optional<NameFilter> factsOf;
  /// Each read sums the regular files of its folder (PlannedFolder::files).
  const bool countsFiles;
  Signals signals;
  DescriptorBudget descriptors;
  StoreUse store;
  FolderPlan plan{signals, store};
  GrowthPolicy growth;
  WorkerPool pool;
  FinishedFolders finished;
  /// Folders that workers have read to their end so far.
  std::atomic<std::size_t> foldersReadAhead{0};

  /// Whether a worker stops reading `folder` now: after Stop(), but for the
  /// folder the walk is in.
  bool StopsReading(const PlannedFolder& folder) const {
    return signals.stopping.load(std::memory_order_relaxed) && !folder.walkIn.load(std::memory_order_relaxed);
  }
  /// Whether a folder may be held open for its sub-folders while every
  /// worker that may run still has a descriptor to read with.
  bool MayHold() const { return descriptors.MayHold(pool.Most()); }
  /// A new folder of this read-ahead's plan.
  std::shared_ptr<PlannedFolder> NewFolder() { return std::make_shared<PlannedFolder>(descriptors, store); }
};

} // namespace trevik::listing::read_ahead

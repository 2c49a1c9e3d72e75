// The read-ahead as its owner sees it: its parts made, its workers started, stopped and let go.
#include "listing/read_ahead/folder_read_ahead.h"

#include <algorithm>
#include <mutex>

#include "listing/let_go_threads.h"
#include "listing/read_ahead/shared.h"
#include "listing/read_ahead/walk_frames.h"
#include "listing/read_ahead/worker.h"

namespace trevik::listing {

FolderReadAhead::FolderReadAhead(unsigned workers, WalkRules rules, ReadAheadBounds bounds, unsigned mostWorkers,
                                 std::optional<NameFilter> factsOf, bool countsFiles)
    : shared_(std::make_shared<read_ahead::Shared>(std::move(rules), bounds, std::move(factsOf), countsFiles)),
      frames_(std::make_unique<read_ahead::WalkFrames>(*shared_)) {
  read_ahead::Shared& s = *shared_;
  // Those let go at an earlier cancel that have ended are joined now; the
  // first read-ahead also makes their keeper, before any worker runs.
  JoinEndedLetGoThreads();
  // Each worker reads one folder at a time, and holds folders open for their
  // sub-folders only while every worker still has a descriptor to read with:
  // the rest of the process's descriptors stay the walk's and the outputs'.
  const unsigned most = s.descriptors.Fit(std::max(workers, mostWorkers));
  s.pool.SetMost(most);
  read_ahead::StartWorkers(shared_, std::min(workers, most));
  s.growth.StartedWith(s.pool.Running());
}

FolderReadAhead::~FolderReadAhead() {
  read_ahead::Shared& s = *shared_;
  const bool cancelled = s.signals.stopping.load();
  {
    const std::lock_guard<std::mutex> lock(s.signals.mutex);
    s.signals.stopping.store(true);
    // After a cancel the workers are not waited for: each ends after the
    // request it is in (on a share, one network round trip or two), and the
    // run, or the process, goes on at once. No worker starts another once
    // the workers are stopped. They hold their own copy of the walk's rules,
    // so nothing of the walk's is asked after this.
    if (cancelled) s.pool.LetGoAll();
  }
  s.signals.workAvailable.notify_all();
  // What the turn calls is the walk's, and the walk is over.
  frames_->waitTurn = nullptr;
  if (!cancelled) s.pool.JoinAll();
  // The folders go before the rest of the parts, which their accounting uses.
  frames_->Clear();
  s.finished.LetGo();
  // Taken under the lock that the workers take them by, and let go outside
  // it, which the folders' accounting may take.
  const std::vector<std::shared_ptr<read_ahead::PlannedFolder>> planned = s.plan.TakeAll();
}

void FolderReadAhead::Stop() { shared_->signals.Stop(); }

void FolderReadAhead::WhileWaiting(std::function<void()> turn) { frames_->waitTurn = std::move(turn); }

std::size_t FolderReadAhead::FoldersReadAhead() const { return shared_->foldersReadAhead.load(); }

} // namespace trevik::listing

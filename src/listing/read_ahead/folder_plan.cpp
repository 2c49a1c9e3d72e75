// The folders planned for the workers, in walk order.
#include "listing/read_ahead/folder_plan.h"

#include <algorithm>
#include <mutex>

namespace trevik::listing::read_ahead {

// Keeps the planned folders in a priority queue under the signals' lock, which workers drain
// through Take. Adding wakes no more workers than there are new folders or idle workers: 5 folders
// and 2 idle workers give 2 wake-ups. A worker sleeps while the queue is empty or the store is
// full, unless the walk has asked for a folder.
void FolderPlan::Add(const std::vector<std::shared_ptr<PlannedFolder>>& folders, std::size_t from) {
  const std::size_t count = folders.size() - from;
  const std::lock_guard<std::mutex> lock(signals_.mutex);
  for (std::size_t k = from; k < folders.size(); ++k) queue_.push(folders[k]);
  if (!store_.HeldBack())
    for (std::size_t k = 0; k < std::min(count, static_cast<std::size_t>(idleWorkers_)); ++k)
      signals_.workAvailable.notify_one();
}

void FolderPlan::AddRoot(std::shared_ptr<PlannedFolder> root) {
  {
    const std::lock_guard<std::mutex> lock(signals_.mutex);
    queue_.push(std::move(root));
  }
  signals_.workAvailable.notify_one();
}

std::shared_ptr<PlannedFolder> FolderPlan::Take() {
  std::unique_lock<std::mutex> lock(signals_.mutex);
  for (;;) {
    if (signals_.stopping.load()) return nullptr;
    if (!queue_.empty() && (store_.WithinBounds() || walkWantsOne_.load())) break;
    if (!queue_.empty()) store_.HoldBack();
    ++idleWorkers_;
    signals_.workAvailable.wait(lock);
    --idleWorkers_;
  }
  std::shared_ptr<PlannedFolder> next = queue_.top();
  queue_.pop();
  return next;
}

void FolderPlan::WalkWantsOne() {
  {
    // Without the lock, the flag could change between a worker's check in Take and its wait, and
    // the wake-up would be lost.
    const std::lock_guard<std::mutex> lock(signals_.mutex);
    walkWantsOne_.store(true);
  }
  signals_.workAvailable.notify_one();
}

std::vector<std::shared_ptr<PlannedFolder>> FolderPlan::TakeAll() {
  std::vector<std::shared_ptr<PlannedFolder>> all;
  const std::lock_guard<std::mutex> lock(signals_.mutex);
  all.reserve(queue_.size());
  while (!queue_.empty()) {
    all.push_back(queue_.top());
    queue_.pop();
  }
  return all;
}

} // namespace trevik::listing::read_ahead


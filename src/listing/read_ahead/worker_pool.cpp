// The read-ahead's worker threads.
#include "listing/read_ahead/worker_pool.h"

#include <system_error>

#include "platform/address_space.h"

namespace trevik::listing::read_ahead {

bool WorkerPool::Start(std::function<void()> job) {
  if (running_.load() >= most_.load()) return false;
  // Under a limit on the address space, a worker whose stack would take the
  // room the walk's list needs is one too many.
  if (!platform::RoomForAnotherThread()) {
    most_ = static_cast<unsigned>(threads_.size());
    return false;
  }
  try {
    threads_.emplace_back(std::move(job));
    ++running_;
    return true;
  } catch (const std::system_error&) {
    // swallowed: the machine would not give another thread; the walk goes
    // on with the workers it has, or reads every folder itself.
    most_ = static_cast<unsigned>(threads_.size());
    return false;
  }
}

void WorkerPool::JoinAll() {
  for (std::thread& thread : threads_)
    if (thread.joinable()) thread.join();
}

void WorkerPool::DetachAll() {
  for (std::thread& thread : threads_)
    if (thread.joinable()) thread.detach();
}

} // namespace trevik::listing::read_ahead

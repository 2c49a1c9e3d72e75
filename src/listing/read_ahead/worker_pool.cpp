// The read-ahead's worker threads.
#include "listing/read_ahead/worker_pool.h"

#include <system_error>
#include <utility>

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
    // Room first: a thread that runs must never be dropped unjoined.
    threads_.reserve(threads_.size() + 1);
    threads_.push_back(StartEndingThread(std::move(job)));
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
  for (EndingThread& t : threads_)
    if (t.thread.joinable()) t.thread.join();
}

void WorkerPool::LetGoAll() { LetGoThreads(std::exchange(threads_, {})); }

} // namespace trevik::listing::read_ahead

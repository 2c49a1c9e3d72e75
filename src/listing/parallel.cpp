// Work split over the machine's threads, with the standard library's threads only.
#include "listing/parallel.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/address_space.h"

namespace trevik::listing {

unsigned MachineThreads() { return std::max(1u, std::thread::hardware_concurrency()); }

void ForEachRange(std::size_t count, unsigned parts,
                  const std::function<void(std::size_t begin, std::size_t end, unsigned part)>& work,
                  const std::function<void()>& whileWaiting) {
  const std::size_t n = std::max<std::size_t>(1, std::min<std::size_t>(parts, count));
  const auto begin = [&](std::size_t part) { return count * part / n; };
  std::mutex failureMutex;
  std::exception_ptr failure;
  std::condition_variable ended;
  std::size_t running = 0;  // threads whose range has not ended; under failureMutex
  // The first exception of any range is kept and thrown here once all have
  // ended: a thread must not end the program by one that nobody catches.
  const auto run = [&](std::size_t part) {
    try {
      work(begin(part), begin(part + 1), static_cast<unsigned>(part));
    } catch (...) {
      const std::lock_guard<std::mutex> lock(failureMutex);
      if (!failure) failure = std::current_exception();
    }
  };
  const auto runOnThread = [&](std::size_t part) {
    run(part);
    const std::lock_guard<std::mutex> lock(failureMutex);
    --running;
    ended.notify_one();
  };
  std::vector<std::thread> threads;
  std::vector<std::size_t> leftOver;
  for (std::size_t part = 1; part < n; ++part) {
    // Under a limit on the address space, a thread's stack must not take
    // the room that the work itself needs.
    if (!platform::RoomForAnotherThread()) {
      leftOver.push_back(part);
      continue;
    }
    try {
      {
        const std::lock_guard<std::mutex> lock(failureMutex);
        ++running;
      }
      try {
        threads.emplace_back(runOnThread, part);
      } catch (...) {
        const std::lock_guard<std::mutex> lock(failureMutex);
        --running;
        throw;
      }
    } catch (const std::system_error&) {
      // swallowed: without another thread the range is done here, after the
      // first one; only the time differs.
      leftOver.push_back(part);
    }
  }
  run(0);
  for (const std::size_t part : leftOver) run(part);
  if (whileWaiting) {
    constexpr auto kTurnInterval = std::chrono::milliseconds(10);
    std::unique_lock<std::mutex> lock(failureMutex);
    bool turns = true;
    while (!ended.wait_for(lock, kTurnInterval, [&] { return running == 0; })) {
      if (!turns) continue;
      lock.unlock();
      try {
        whileWaiting();
      } catch (...) {
        lock.lock();
        if (!failure) failure = std::current_exception();
        turns = false;
        continue;
      }
      lock.lock();
    }
  }
  for (std::thread& thread : threads) thread.join();
  if (failure) std::rethrow_exception(failure);
}

} // namespace trevik::listing

// Work split over the machine's threads, with the standard library's threads only.
#include "platform/parallel.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace trevik::platform {

unsigned MachineThreads() { return std::max(1u, std::thread::hardware_concurrency()); }

void ForEachRange(std::size_t count, unsigned parts,
                  const std::function<void(std::size_t begin, std::size_t end, unsigned part)>& work) {
  const std::size_t n = std::max<std::size_t>(1, std::min<std::size_t>(parts, count));
  const auto begin = [&](std::size_t part) { return count * part / n; };
  std::vector<std::thread> threads;
  std::vector<std::size_t> leftOver;
  for (std::size_t part = 1; part < n; ++part) {
    try {
      threads.emplace_back(work, begin(part), begin(part + 1), static_cast<unsigned>(part));
    } catch (const std::system_error&) {
      // swallowed: without another thread the range is done here, after the
      // first one; only the time differs.
      leftOver.push_back(part);
    }
  }
  work(begin(0), begin(1), 0);
  for (const std::size_t part : leftOver) work(begin(part), begin(part + 1), static_cast<unsigned>(part));
  for (std::thread& thread : threads) thread.join();
}

} // namespace trevik::platform

// The read-ahead's descriptors, counted against the process's spare ones.
#include "listing/read_ahead/descriptor_budget.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "platform/descriptor_limit.h"

namespace trevik::listing::read_ahead {

namespace {

// Descriptors left to the walk's own reads, the outputs and their folders,
// the terminal and the libraries, whatever the workers do.
constexpr std::size_t kDescriptorsKept = 16;
// How long a read that found no descriptor free waits before it tries again.
constexpr auto kDescriptorWait = std::chrono::milliseconds(5);

} // namespace

unsigned DescriptorBudget::Fit(unsigned mostWorkers) {
  if (mostWorkers == 0) return 0;
  const std::optional<std::size_t> spare = platform::SpareDescriptors();
  if (!spare) return mostWorkers;
  budget_ = *spare > kDescriptorsKept ? *spare - kDescriptorsKept : 0;
  return static_cast<unsigned>(std::min<std::size_t>(mostWorkers, budget_ / 2));
}

void DescriptorBudget::Freed() {
  --used_;
  freed_.notify_all();
}

void DescriptorBudget::WaitForOne() {
  std::unique_lock<std::mutex> lock(mutex_);
  freed_.wait_for(lock, kDescriptorWait);
}

} // namespace trevik::listing::read_ahead

// The arrivals of the interrupts that cancel a run, counted until the run takes them.
#include "platform/interrupt_counts.h"

#include <atomic>
#include <cstddef>
#include <iterator>

namespace trevik::platform {

namespace {

// Each interrupt that cancels a run, with its count of arrivals not yet taken.
// A signal handler can reach nothing but a global, so these counts are the one
// piece of process-wide state of the terminal service.
constexpr Interrupt kCaught[] = {Interrupt::HangUp, Interrupt::Terminate, Interrupt::Key};
std::atomic<unsigned> interruptsPending[std::size(kCaught)]{};
// Never cleared: the run takes the counts, but a write that blocks after the
// run took one must still know that the process was asked to stop.
std::atomic<bool> anyArrived{false};
std::atomic<unsigned> arrivals{0};
static_assert(std::atomic<unsigned>::is_always_lock_free, "a signal handler needs lock-free counters");

} // namespace

bool interrupt_counts::Count(Interrupt interrupt) noexcept {
  for (std::size_t k = 0; k < std::size(kCaught); ++k) {
    if (kCaught[k] != interrupt) continue;
    interruptsPending[k].fetch_add(1, std::memory_order_relaxed);
    arrivals.fetch_add(1, std::memory_order_relaxed);
    anyArrived.store(true, std::memory_order_relaxed);
    return true;
  }
  return false;
}

bool interrupt_counts::AnyArrived() noexcept { return anyArrived.load(std::memory_order_relaxed); }

unsigned interrupt_counts::Arrivals() noexcept { return arrivals.load(std::memory_order_relaxed); }

Interrupt TakeInterrupt() {
  for (std::size_t k = 0; k < std::size(kCaught); ++k) {
    unsigned pending = interruptsPending[k].load(std::memory_order_relaxed);
    // An arrival between the load and the exchange makes the exchange fail
    // and the loop look again; none is lost or taken twice.
    while (pending != 0) {
      if (interruptsPending[k].compare_exchange_weak(pending, pending - 1, std::memory_order_relaxed))
        return kCaught[k];
    }
  }
  return Interrupt::None;
}

bool InterruptPending() noexcept {
  for (const std::atomic<unsigned>& pending : interruptsPending)
    if (pending.load(std::memory_order_relaxed) != 0) return true;
  return false;
}

} // namespace trevik::platform

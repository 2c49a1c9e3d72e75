// How much of its store the read-ahead takes, within its bounds; workers held back while it is full.
#pragma once

#include <atomic>
#include <cstddef>

#include "listing/read_ahead/bounds.h"
#include "listing/read_ahead/signals.h"

namespace trevik::listing::read_ahead {

/// The folders and bytes the workers have read and the walk has not yet let
/// go of, against the bounds. Workers held back by a full store are let go
/// only once it has drained by a quarter, so that they refill it in one go
/// instead of waking once per folder the walk takes. Safe to use from every
/// thread.
class StoreUse {
public:
  StoreUse(ReadAheadBounds bounds, Signals& signals) : bounds_(bounds), signals_(signals) {}

  void Stored(std::size_t bytes, bool folder) {
    storedBytes_ += bytes;
    if (folder) ++storedFolders_;
  }
  void Freed(std::size_t bytes, bool folder) {
    storedBytes_ -= bytes;
    if (folder) --storedFolders_;
    if (heldBack_.load() && BelowLowWater()) {
      const std::lock_guard<std::mutex> lock(signals_.mutex);
      heldBack_.store(false);
      signals_.workAvailable.notify_all();
    }
  }
  bool WithinBounds() const {
    return storedFolders_.load() < bounds_.folders && storedBytes_.load() < bounds_.bytes;
  }
  /// Under the signals' lock: a worker waits for the store to drain.
  void HoldBack() { heldBack_.store(true); }
  bool HeldBack() const { return heldBack_.load(); }

private:
  bool BelowLowWater() const {
    return storedFolders_.load() <= bounds_.folders / 4 * 3 && storedBytes_.load() <= bounds_.bytes / 4 * 3;
  }

  ReadAheadBounds bounds_;
  Signals& signals_;
  std::atomic<std::size_t> storedFolders_{0};
  std::atomic<std::size_t> storedBytes_{0};
  std::atomic<bool> heldBack_{false};
};

} // namespace trevik::listing::read_ahead

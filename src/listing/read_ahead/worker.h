// One worker of the read-ahead: takes the earliest planned folder, reads it, measures, and starts more.
#pragma once

#include <memory>

#include "listing/read_ahead/shared.h"

namespace trevik::listing::read_ahead {

/// Starts workers until `count` run (or the pool's most, or the system's
/// threads, is reached), each holding `shared`. Takes the signals' lock.
void StartWorkers(const std::shared_ptr<Shared>& shared, unsigned count);

} // namespace trevik::listing::read_ahead

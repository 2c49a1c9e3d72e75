// Work split over the machine's threads: how many there are, and ranges of a job run on them at once.
#pragma once

#include <cstddef>
#include <functional>

namespace trevik::listing {

/// The number of threads that the machine can run at once; at least 1.
unsigned MachineThreads();

/// Splits [0, count) into at most `parts` ranges of nearly equal size and
/// runs `work(begin, end, part)` for each, on threads of their own and the
/// calling thread, and returns when all are done. A range whose thread the
/// system refuses runs on the calling thread, so every range is always done.
/// When `work` throws, the other ranges still run to their end and the first
/// exception is then thrown from here.
///
/// `whileWaiting`, when given, is called on the calling thread about every
/// 10 ms while it waits for the other threads' ranges, once its own are
/// done: the turns of a long job. Should it throw, it is not called again,
/// and its exception is thrown here as a range's would be, once all ended.
void ForEachRange(std::size_t count, unsigned parts,
                  const std::function<void(std::size_t begin, std::size_t end, unsigned part)>& work,
                  const std::function<void()>& whileWaiting = {});

} // namespace trevik::listing

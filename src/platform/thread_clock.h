// The processor time the calling thread has used, to tell a thread that works from one that waits.
#pragma once

#include <cstdint>

namespace trevik::platform {

/// Processor time used by the calling thread so far, in nanoseconds; 0 where
/// the system cannot say. On Windows the system counts it in clock ticks
/// (about 15.6 ms), so only a sum over many short stretches means much.
std::uint64_t ThreadCpuNanoseconds();

} // namespace trevik::platform

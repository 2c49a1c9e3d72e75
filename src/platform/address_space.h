// Room in the process's address space: what a limit on it leaves for the threads and buffers taken only for speed.
#pragma once

#include <cstddef>

namespace trevik::platform {

/// Fits what the process reserves ahead of need to a limit on its address
/// space (RLIMIT_AS), once at start-up, before any thread is started. Under
/// such a limit every thread allocates from the one heap instead of reserving
/// a heap of its own, and each new thread's stack is small. Without a limit,
/// and where the system sets none (Windows), nothing changes. Never fails: a
/// setting the system refuses leaves its default.
void FitReservationsToAddressLimit();

/// Whether `bytes` more of address space, taken for speed alone (another
/// thread's stack, a writer's larger buffers), still leave a quarter of the
/// limit free for what the run needs: so a larger limit never fails where a
/// smaller one passed because the larger one let such extras take its room.
/// True where no limit is set, or where what is in use cannot be read.
/// Allocates nothing.
bool RoomToSpare(std::size_t bytes);

/// RoomToSpare() for the stack of one more thread.
bool RoomForAnotherThread();

} // namespace trevik::platform

// Room in the address space on Windows: the system sets no limit on it that a run could meet, so nothing is fitted.
#include "platform/address_space.h"

namespace trevik::platform {

// A job object may cap a process's committed memory, not its reservations;
// an allocation refused there fails as it would anywhere.
void FitReservationsToAddressLimit() {}

bool RoomToSpare(std::size_t) { return true; }

bool RoomForAnotherThread() { return true; }

} // namespace trevik::platform

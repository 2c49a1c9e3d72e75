// Whether the window's libraries may start a desktop session bus of their own, on Windows: there is none to start.
#include "platform/session_bus.h"

namespace trevik::platform {

void KeepFromStartingASessionBus() {}

} // namespace trevik::platform

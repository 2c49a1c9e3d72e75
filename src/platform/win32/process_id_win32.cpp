// The calling process's identity from GetCurrentProcessId().
#include "platform/process_id.h"

#include <windows.h>

namespace trevik::platform {

std::uint64_t CurrentProcessId() { return ::GetCurrentProcessId(); }

} // namespace trevik::platform

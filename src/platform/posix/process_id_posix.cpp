// The calling process's identity from getpid().
#include "platform/process_id.h"

#include <unistd.h>

namespace trevik::platform {

std::uint64_t CurrentProcessId() { return static_cast<std::uint64_t>(::getpid()); }

} // namespace trevik::platform

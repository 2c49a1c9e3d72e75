// Windows has no per-process limit on handles that a walk could meet.
#include "platform/descriptor_limit.h"

namespace trevik::platform {

// A process may hold some sixteen million handles, and the read-ahead holds
// no folder open between reads there.
std::optional<std::size_t> SpareDescriptors() { return std::nullopt; }

} // namespace trevik::platform

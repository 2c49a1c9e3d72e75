// How many more descriptors the process may open before the system refuses one.
#pragma once

#include <cstddef>
#include <optional>

namespace trevik::platform {

/// The descriptors this process may still open: its limit (RLIMIT_NOFILE's
/// soft limit) less those open now. Empty where the system sets no limit
/// that a program could meet (Windows' handles), or where it cannot be read.
std::optional<std::size_t> SpareDescriptors();

} // namespace trevik::platform

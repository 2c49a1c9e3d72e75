// The calling process's identity, to tell a process from a child forked from it.
#pragma once

#include <cstdint>

namespace trevik::platform {

/// The calling process's identity; never fails. A child made by fork() has
/// one of its own, and with it none of its parent's threads.
std::uint64_t CurrentProcessId();

} // namespace trevik::platform

// A real limit on a test process's memory, for the cases where allocations must fail.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace trevik::test {

/// Why this build cannot run under an address-space limit (AddressSanitizer
/// reserves terabytes of shadow memory at start), or nothing when it can.
std::optional<std::string> WhyNoMemoryLimit();

/// The address space the process uses now, in bytes; 0 when unknown.
std::size_t AddressSpaceInUse();

/// Limits the address space of this process (RLIMIT_AS) to what it uses now
/// plus `extra` bytes, so that the next allocation that needs new memory from
/// the system fails with std::bad_alloc. For a child process only: it cannot
/// be raised again. False, with `why`, when the limit could not be set.
bool LimitAddressSpaceToNowPlus(std::size_t extra, std::string* why = nullptr);

/// The argument vector that runs `argv` with its address space limited to
/// `bytes` (through prlimit).
std::vector<std::string> WithAddressSpaceLimit(std::size_t bytes, std::vector<std::string> argv);

} // namespace trevik::test

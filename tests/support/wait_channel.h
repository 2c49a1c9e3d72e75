// Where a process's main thread sleeps in the kernel, and whether that is a wait for its output to take more.
#pragma once

#include <string>
#include <sys/types.h>

namespace trevik::test {

/// The kernel's name for where the main thread of `pid` sleeps
/// (/proc/PID/wchan): a poll while it waits for room or for a pipe to drain,
/// "pipe_write" (or "anon_pipe_write") or "wait_woken" (a terminal) in a
/// write that waits; "0" while it runs; empty once it is gone.
std::string WaitChannel(pid_t pid);

/// True when `channel` is one where a process waits for an output (a pipe, a
/// terminal) to take more: a poll, a write to a full pipe, a terminal's write.
bool WaitsOnItsOutput(const std::string& channel);

} // namespace trevik::test

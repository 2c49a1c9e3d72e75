// The process's end at once, its threads with it, for a program whose threads may still wait on a file system.
#pragma once

namespace trevik::platform {

/// Ends the calling process at once with `status` (0 to 255 where the
/// system says it so), every thread of it with it: nothing that a return
/// from main or exit() runs (no destructor of static storage, no handler,
/// no library's teardown, no stream flushed), so everything the program
/// must write has to be written before. A thread inside a request that a
/// file system has taken keeps the process until that request is answered,
/// but no longer its caller: the process's files and its windows are let go
/// only then. Never returns; never fails.
[[noreturn]] void EndProcessNow(int status);

} // namespace trevik::platform

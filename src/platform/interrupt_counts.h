// The arrivals of the interrupts that cancel a run, counted until the run takes them: shared by the backends.
#pragma once

#include "platform/terminal.h"

namespace trevik::platform::interrupt_counts {

/// Counts one arrival of `interrupt`. False, counting nothing, when it is
/// none of the interrupts that cancel a run. Lock-free and allocation-free,
/// so a signal handler or a system thread may call it.
bool Count(Interrupt interrupt) noexcept;

/// True once any interrupt that cancels a run has been counted in this
/// process, taken or not: a write that would wait for a reader must not
/// outlast it. Lock-free, as Count() is.
bool AnyArrived() noexcept;

/// How many interrupts that cancel a run have been counted in this process,
/// taken or not. Lock-free, as Count() is.
unsigned Arrivals() noexcept;

} // namespace trevik::platform::interrupt_counts

// Large blocks of memory taken straight from the system and given straight back to it.
#pragma once

#include <cstddef>

namespace trevik::platform {

/// `bytes` of zeroed memory that comes from the system itself, not from the
/// allocator's heap, so that freeing it returns it at once whatever the
/// allocator keeps for later. Pages that are never written cost nothing.
/// Throws std::bad_alloc when the system has none to give.
void* AllocateLargeBlock(std::size_t bytes);

/// As AllocateLargeBlock(), for a block that its caller is about to fill
/// from its start: the system maps all of its pages at once, where it can,
/// rather than one at each first write, which costs more per page. Pages
/// that are never written cost memory all the same. Given back by
/// FreeLargeBlock(). Throws std::bad_alloc when the system has none to give.
void* AllocateFilledBlock(std::size_t bytes);

/// Gives back a block of AllocateLargeBlock() or AllocateFilledBlock(), with
/// the same size.
void FreeLargeBlock(void* block, std::size_t bytes) noexcept;

} // namespace trevik::platform

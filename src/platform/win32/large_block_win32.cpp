// Large blocks on Windows: memory reserved and committed by VirtualAlloc.
#include "platform/large_block.h"

#include <new>

#include <windows.h>

namespace trevik::platform {

void* AllocateLargeBlock(std::size_t bytes) {
  void* block = ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

// Committed memory is mapped at its first write on Windows too, but there is
// no request that maps it all at once short of touching each page.
void* AllocateFilledBlock(std::size_t bytes) { return AllocateLargeBlock(bytes); }

void FreeLargeBlock(void* block, std::size_t) noexcept {
  // swallowed: releasing memory this layer reserved fails only for a bad
  // address, a fault of the caller that nothing here could mend.
  ::VirtualFree(block, 0, MEM_RELEASE);
}

} // namespace trevik::platform

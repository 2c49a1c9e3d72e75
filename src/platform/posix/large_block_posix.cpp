// Large blocks on POSIX: anonymous private mappings.
#include "platform/large_block.h"

#include <new>

#include <sys/mman.h>

namespace trevik::platform {

void* AllocateLargeBlock(std::size_t bytes) {
  void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) throw std::bad_alloc();
  return block;
}

void* AllocateFilledBlock(std::size_t bytes) {
#if defined(MAP_POPULATE)
  // One request maps every page: a fault per page costs several times the
  // clearing of the page itself.
  void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (block == MAP_FAILED) throw std::bad_alloc();
  return block;
#else
  return AllocateLargeBlock(bytes);
#endif
}

void FreeLargeBlock(void* block, std::size_t bytes) noexcept {
  // swallowed: unmapping a mapping this layer made fails only for a bad
  // address, a fault of the caller that nothing here could mend.
  ::munmap(block, bytes);
}

} // namespace trevik::platform

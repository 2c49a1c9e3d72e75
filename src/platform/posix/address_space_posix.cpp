// Room in the address space on POSIX: RLIMIT_AS against the size the kernel counts (/proc/self/statm), glibc's heaps and thread stacks fitted to it.
#include "platform/address_space.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace trevik::platform {

namespace {

// Under a limit, the stack of a thread of ours: the deepest work on one (a
// folder read, a sort key, a line of a list) needs a few dozen kB; the
// default is the stack limit of the main thread, mostly 8 MiB, which a
// handful of threads would take out of a limit of tens of MiB.
constexpr std::size_t kLimitedStackBytes = 256 * 1024;

// The soft limit on the address space; 0 where none is set.
std::size_t AddressLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
  return static_cast<std::size_t>(limit.rlim_cur);
}

// The address space in use, as the kernel counts it against the limit; 0
// when it cannot be read. Read by hand, as this is asked where memory may
// have run out.
std::size_t AddressSpaceInUse() {
  const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[64];
  ssize_t got = 0;
  do got = ::read(fd, text, sizeof text - 1);
  while (got < 0 && errno == EINTR);
  ::close(fd);
  if (got <= 0) return 0;
  std::size_t pages = 0;
  for (ssize_t i = 0; i < got && text[i] >= '0' && text[i] <= '9'; ++i) pages = pages * 10 + static_cast<std::size_t>(text[i] - '0');
  return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

std::size_t ThreadStackBytes() {
  pthread_attr_t attr;
  std::size_t bytes = 8u << 20;
#if defined(__GLIBC__)
  if (::pthread_getattr_default_np(&attr) == 0) {
    // swallowed: the default of the system's own stays the estimate.
    (void)::pthread_attr_getstacksize(&attr, &bytes);
    ::pthread_attr_destroy(&attr);
  }
#else
  (void)attr;
#endif
  return bytes;
}

} // namespace

void FitReservationsToAddressLimit() {
  if (AddressLimit() == 0) return;
#if defined(__GLIBC__)
  // Each thread that allocates would otherwise reserve a heap of 64 MiB of
  // its own: a larger limit lets more of them in, and they take the room
  // that the list needs later.
  // swallowed: refused, the heaps stay as glibc makes them; a thread whose
  // heap cannot be had allocates from another.
  (void)::mallopt(M_ARENA_MAX, 1);
  pthread_attr_t attr;
  if (::pthread_attr_init(&attr) == 0) {
    // swallowed: refused, threads keep the default stack, and fewer of them
    // find room.
    if (::pthread_attr_setstacksize(&attr, kLimitedStackBytes) == 0) (void)::pthread_setattr_default_np(&attr);
    ::pthread_attr_destroy(&attr);
  }
#endif
}

bool RoomToSpare(std::size_t bytes) {
  const std::size_t limit = AddressLimit();
  if (limit == 0) return true;
  const std::size_t used = AddressSpaceInUse();
  if (used == 0) return true;
  return used < limit && limit - used >= bytes && limit - used - bytes >= limit / 4;
}

bool RoomForAnotherThread() { return RoomToSpare(ThreadStackBytes()); }

} // namespace trevik::platform

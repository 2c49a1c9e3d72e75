// A preload for the fault suite: a file system without unnamed files, where every open with O_TMPFILE fails with EOPNOTSUPP.
#include <cerrno>
#include <cstdarg>
#include <linux/fcntl.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

// <fcntl.h> is left out: its declarations (and their fortified forms) would
// clash with the definitions that take the C library's place here.
namespace {

int OpenAt(int folder, const char* path, int flags, mode_t mode) {
  if ((flags & O_TMPFILE) == O_TMPFILE) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_openat, folder, path, flags, mode));
}

} // namespace

#include "open_entry_points.h"

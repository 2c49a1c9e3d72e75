// The spare descriptors: RLIMIT_NOFILE's soft limit less the descriptors open now, counted in /proc or by probing.
#include "platform/descriptor_limit.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>

namespace trevik::platform {

namespace {

// The descriptors open now; empty when they cannot be counted.
std::optional<std::size_t> OpenDescriptors(std::size_t limit) {
  if (DIR* dir = ::opendir("/proc/self/fd")) {
    std::size_t count = 0;
    while (const dirent* e = ::readdir(dir))
      if (e->d_name[0] != '.') ++count;
    ::closedir(dir);
    return count > 0 ? count - 1 : 0;  // less the one this count used
  }
  // Without /proc each descriptor below the limit is asked; a limit too large
  // to probe is as good as none.
  if (limit > 65536) return std::nullopt;
  std::size_t count = 0;
  for (std::size_t fd = 0; fd < limit; ++fd)
    if (::fcntl(static_cast<int>(fd), F_GETFD) != -1 || errno != EBADF) ++count;
  return count;
}

} // namespace

std::optional<std::size_t> SpareDescriptors() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
  const auto soft = static_cast<std::size_t>(limit.rlim_cur);
  const std::optional<std::size_t> open = OpenDescriptors(soft);
  if (!open) return std::nullopt;
  return *open >= soft ? 0 : soft - *open;
}

} // namespace trevik::platform

// Limiting a test process's address space.
#include "support/memory_limit.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

namespace trevik::test {

std::optional<std::string> WhyNoMemoryLimit() {
#if defined(__SANITIZE_ADDRESS__)
  return std::string("AddressSanitizer reserves more address space than any limit leaves");
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return std::string("AddressSanitizer reserves more address space than any limit leaves");
#endif
#endif
  return std::nullopt;
}

// The first number in statm is the total program size in pages: 2500 pages of 4096 bytes give
// 10240000.
std::size_t AddressSpaceInUse() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  if (!(statm >> pages)) return 0;
  return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

bool LimitAddressSpaceToNowPlus(std::size_t extra, std::string* why) {
  const std::size_t now = AddressSpaceInUse();
  // Going on with 0 would set the limit to `extra` alone, leaving out what is already mapped.
  if (now == 0) {
    if (why != nullptr) *why = "cannot read /proc/self/statm";
    return false;
  }
  // The soft and hard limits are equal, so an unprivileged process cannot raise the soft one
  // again.
  const rlimit limit{now + extra, now + extra};
  if (::setrlimit(RLIMIT_AS, &limit) != 0) {
    if (why != nullptr) *why = std::string("setrlimit: ") + std::strerror(errno);
    return false;
  }
  return true;
}

// The "--" ends prlimit's own options: 1000000 with {"ls", "-l"} gives prlimit --as=1000000 -- ls
// -l, and -l reaches ls.
std::vector<std::string> WithAddressSpaceLimit(std::size_t bytes, std::vector<std::string> argv) {
  std::vector<std::string> command = {"prlimit", "--as=" + std::to_string(bytes), "--"};
  command.insert(command.end(), argv.begin(), argv.end());
  return command;
}

} // namespace trevik::test

// The share stand-in (share_server/) mounted for a test: a read-only FUSE view of a folder whose every request waits.
#pragma once

#include <string>

namespace trevik::test {

/// Why the share stand-in cannot be used here, in words for a skipped test,
/// or empty: it was not built (libfuse3-dev was missing when the build was
/// configured), its program is gone, there is no /dev/fuse, or no fusermount3.
std::string ShareStandInMissing();

/// The stand-in mounted at `at` (an existing empty folder) for the object's
/// life: `source` shown read-only, every request answered after
/// `delayMicroseconds`, with nothing kept by the kernel, so that every lookup
/// is a request too. Mounted() is false when the mount was refused, and Why()
/// then says why. Unmounted lazily at the end, since the workers of a
/// cancelled run may still wait for their last answers.
class MountedShare {
public:
  MountedShare(const std::string& source, const std::string& at, long delayMicroseconds);
  ~MountedShare();
  MountedShare(const MountedShare&) = delete;
  MountedShare& operator=(const MountedShare&) = delete;
  bool Mounted() const { return mounted_; }
  const std::string& Why() const { return why_; }

private:
  std::string at_;
  bool mounted_ = false;
  std::string why_;
};

} // namespace trevik::test

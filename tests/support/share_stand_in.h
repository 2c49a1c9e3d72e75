// The share stand-in (share_server/) mounted for a test: a read-only FUSE view of a folder whose every request waits.
#pragma once

#include <string>
#include <vector>

namespace trevik::test {

/// Why the share stand-in cannot be used here, in words for a skipped test,
/// or empty: it was not built (libfuse3-dev was missing when the build was
/// configured), its program is gone, there is no /dev/fuse, or no fusermount3.
std::string ShareStandInMissing();

/// A hold on the stand-in: every opening of one folder of the share waits
/// until the test lets it go, or until the kernel withdraws the request
/// because the thread that waits took a signal or its process ends (then it
/// fails as interrupted). The test knows when the walk has got there without
/// looking at a clock: it waits for the stand-in's notice.
class ShareHold {
public:
  /// `folder` as the share names it: "/" for its top, "/a/b" below.
  explicit ShareHold(std::string folder);
  ~ShareHold();  ///< lets the hold go
  ShareHold(const ShareHold&) = delete;
  ShareHold& operator=(const ShareHold&) = delete;

  /// Whether an opening of the folder has been held (now or before), without
  /// waiting.
  bool Held();
  /// Waits until an opening is held; false when none came within minutes
  /// (a guard against a hang, not a measure of speed).
  bool WaitUntilHeld();
  /// Lets every held opening, and every one to come, go.
  void Release();

  /// The stand-in's arguments for this hold.
  std::vector<std::string> Arguments() const;

private:
  std::string folder_;
  std::string scratch_;
  int noticeFd_ = -1;
  int releaseFd_ = -1;
  bool held_ = false;
};

/// The stand-in mounted at `at` (an existing empty folder) for the object's
/// life: `source` shown read-only, every request answered after
/// `delayMicroseconds`, with nothing kept by the kernel, so that every lookup
/// is a request too. Mounted() is false when the mount was refused, and Why()
/// then says why. Unmounted lazily at the end, since the workers of a
/// cancelled run may still wait for their last answers.
class MountedShare {
public:
  /// With a `hold`, which must outlive the share, that is let go before the
  /// unmount.
  MountedShare(const std::string& source, const std::string& at, long delayMicroseconds, ShareHold* hold = nullptr);
  /// The stand-in given `arguments` (its options, and a source unless they
  /// ask for a seeded tree) and mounted at `at`.
  MountedShare(const std::vector<std::string>& arguments, const std::string& at);
  ~MountedShare();
  MountedShare(const MountedShare&) = delete;
  MountedShare& operator=(const MountedShare&) = delete;
  bool Mounted() const { return mounted_; }
  const std::string& Why() const { return why_; }

private:
  void Mount(std::vector<std::string> argv);

  std::string at_;
  ShareHold* hold_ = nullptr;
  bool mounted_ = false;
  std::string why_;
};

} // namespace trevik::test

// The Linux mount table as the drive list reads it: its lines, and which volumes hold files.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace trevik::platform::posix {

/// One mounted volume.
struct MountEntry {
  /// Where it is mounted: the path's bytes, with the table's octal escapes
  /// ("\040" for a blank) undone; any other byte is kept as it is.
  std::string mountPoint;
  /// Its file system type, such as "ext4" or "fuse.sshfs".
  std::string fileSystemType;

  friend bool operator==(const MountEntry&, const MountEntry&) = default;
};

/// The entries of a mount table in the form of /proc/self/mountinfo, in its
/// order. A line without a mount point or a file system type is left out and
/// counted in `*malformed` (when given).
std::vector<MountEntry> ParseMountInfo(std::string_view text, std::size_t* malformed = nullptr);

/// True when a volume of file system type `fsType` mounted at `mountPoint`
/// holds the user's files: the kernel's pseudo file systems (proc, sysfs,
/// devpts, cgroup, …), the desktop's virtual ones (gvfs, the document
/// portal) and the read-only images of snap packages do not. tmpfs does.
bool HoldsFiles(std::string_view fsType, std::string_view mountPoint);

/// The drive roots of `entries`: the mount points that hold files and are
/// folders, and "/", each once in byte order.
std::vector<std::string> RootsOf(const std::vector<MountEntry>& entries);

} // namespace trevik::platform::posix

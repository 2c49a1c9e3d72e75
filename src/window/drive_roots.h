// Which mounted volumes the drive list shows, and which of them holds a folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trevik::window {

/// True when a volume of file system type `fsType` mounted at `root` holds
/// the user's files: the kernel's pseudo file systems (proc, sysfs, devpts,
/// cgroup, …) and the read-only images of snap packages do not. tmpfs does.
bool HoldsFiles(std::string_view fsType, std::string_view root);

/// The drive among `drives` (root folders such as "/" and "/media/usb") that
/// holds `folder`: the one with the longest path that is `folder` itself or
/// one of its ancestors. Nothing when none is.
std::optional<std::string> DriveOf(std::string_view folder, const std::vector<std::string>& drives);

} // namespace trevik::window

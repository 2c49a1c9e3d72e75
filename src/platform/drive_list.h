// The drive list: the root folders of the volumes that hold files, and the one that holds a folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/separator.h"

namespace trevik::platform {

/// The root folders of the mounted volumes that hold files, each once, in
/// the byte order of their names, as the system names them (the names'
/// form: on Linux the mount point's bytes, kept as they are also where they
/// are not UTF-8; on Windows the drives, "C:\"). A root has no final
/// separator, except for a root that is a separator's folder itself ("/",
/// "C:\").
///
/// On Linux the volumes come from the mount table: the kernel's pseudo file
/// systems (proc, sysfs, cgroup, …), the read-only images of snap packages
/// and mount points that are not folders (a bind-mounted file) are left out;
/// "/" is always there, also when the table does not show it (a chroot). On
/// Windows they are the logical drives.
///
/// Never fails as a whole: when the system's list cannot be read, the
/// result holds what is certain ("/" on Linux; nothing on Windows) and
/// `*error`, when given, says why; it is left empty otherwise.
std::vector<std::string> DriveRoots(std::string* error = nullptr);

/// The drive among `drives` (roots as DriveRoots() gives them) that holds
/// `folder`, by the platform's own path syntax (see base::DriveOf()).
inline std::optional<std::string> DriveOf(std::string_view folder, const std::vector<std::string>& drives) {
  return base::DriveOf(folder, drives, NativePathSyntax());
}

} // namespace trevik::platform

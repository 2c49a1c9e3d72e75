// Following a path's symbolic links one component at a time, under the rule of fs.protected_symlinks.
#pragma once

#include <string>

#include "platform/posix/unique_fd.h"

namespace trevik::platform::posix {

/// Where a path leads: its folder, opened (O_PATH), and the name in it.
struct PathEnd {
  UniqueFd folder;
  std::string name;
};

/// Follows `path` to the file it leads to, with every symbolic link on the
/// way followed (at most as many as the kernel follows, MAXSYMLINKS), at its
/// end, inside it and in a chain, one component at a time, so that the rule
/// of the kernel's fs.protected_symlinks holds whatever the system's setting:
/// in a sticky folder that everyone may write, a link is followed only when
/// it is the caller's own or the folder owner's. A name not there yet ends
/// the walk where it is. 0, or the errno: a loop (ELOOP), a missing or
/// denied folder, a folder named (EISDIR); a link refused by the rule gives
/// EACCES and its path, as the path showed it, in `refused`.
[[nodiscard]] int FollowSafely(const std::string& path, PathEnd& end, std::string& refused);

} // namespace trevik::platform::posix

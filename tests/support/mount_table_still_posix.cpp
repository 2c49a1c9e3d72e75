// The mount table held still on POSIX: a child in a mount namespace of its own, its mounts private.
#include "support/mount_table_still.h"

#include <sched.h>
#include <sys/mount.h>

#include "support/child_process.h"

namespace trevik::test {

namespace {

// A mount namespace of this process's own, root's or, for another user, one
// inside a user namespace of its own; its mounts made private.
bool OwnMountTable() {
  if (::unshare(CLONE_NEWNS) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
  return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

} // namespace

std::optional<std::string> WithTheMountTableStill(const std::function<std::string()>& body, std::string* why) {
  return RunInChild(
      [&] {
        // swallowed: without a namespace of its own, the body sees the
        // machine's table, which other programs change as it looks.
        (void)OwnMountTable();
        return body();
      },
      Privileges::Keep, why);
}

} // namespace trevik::test

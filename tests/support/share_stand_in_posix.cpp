// The share stand-in mounted for a test, through its own program and fusermount3.
#include "support/share_stand_in.h"

#include <sys/stat.h>
#include <unistd.h>

#include "support/command.h"

namespace trevik::test {

namespace {

const std::string kServer = TREVIK_SHARE_STAND_IN;

} // namespace

std::string ShareStandInMissing() {
  if (kServer.empty())
    return "the share stand-in was not built: libfuse3's development files (libfuse3-dev) were not found when the "
           "build was configured";
  if (::access(kServer.c_str(), X_OK) != 0) return "the share stand-in " + kServer + " is missing: build its target";
  struct stat st {};
  if (::stat("/dev/fuse", &st) != 0) return "there is no /dev/fuse here (a chroot or container without it)";
  if (RunCommand({"fusermount3", "--version"}).status != 0) return "fusermount3 is missing";
  return "";
}

MountedShare::MountedShare(const std::string& source, const std::string& at, long delayMicroseconds) : at_(at) {
  const CommandResult run =
      RunCommand({kServer, "--delay-us", std::to_string(delayMicroseconds), "--keep", "0", source, at});
  mounted_ = run.status == 0;
  why_ = run.err;
}

MountedShare::~MountedShare() {
  // swallowed: an unmount that fails leaves a mount that the next boot
  // clears; the test has its verdict.
  if (mounted_) (void)RunCommand({"fusermount3", "-u", "-z", at_});
}

} // namespace trevik::test

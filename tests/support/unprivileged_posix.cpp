// Dropping privileges for the parts of a test that need permissions to bite.
#include "support/unprivileged.h"

#include <unistd.h>

#include "support/child_process.h"

namespace trevik::test {

bool HasPrivileges() { return geteuid() == 0; }

std::optional<std::string> RunUnprivileged(const std::function<std::string()>& body, std::string* why) {
  return RunInChild(body, Privileges::Drop, why);
}

std::vector<std::string> UnprivilegedCommand(std::vector<std::string> argv) {
  if (geteuid() != 0) return argv;
  std::vector<std::string> cmd = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
  cmd.insert(cmd.end(), argv.begin(), argv.end());
  return cmd;
}

} // namespace trevik::test

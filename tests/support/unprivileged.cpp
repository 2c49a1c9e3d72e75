// Dropping privileges for the parts of a test that need permissions to bite.
#include "support/unprivileged.h"

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace trevik::test {

bool HasPrivileges() { return geteuid() == 0; }

// The child sends the body's text through a pipe and reports success by exit status 0; the parent
// accepts the text only with that status.
std::optional<std::string> RunUnprivileged(const std::function<std::string()>& body, std::string* why) {
  int fds[2];
  if (pipe(fds) != 0) {
    if (why) *why = std::string("pipe: ") + std::strerror(errno);
    return std::nullopt;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    if (why) *why = std::string("fork: ") + std::strerror(errno);
    close(fds[0]);
    close(fds[1]);
    return std::nullopt;
  }
  if (pid == 0) {
    // Each process closes the pipe end it does not use.
    close(fds[0]);
    if (geteuid() == 0) {
      // Groups go before the user: once the user id is dropped, the process may no longer change
      // its groups. Setting the real, effective and saved ids together leaves no way back to root.
      if (setgroups(0, nullptr) != 0 || setresgid(kNobodyId, kNobodyId, kNobodyId) != 0 ||
          setresuid(kNobodyId, kNobodyId, kNobodyId) != 0)
        _exit(3);
    }
    const std::string out = body();
    std::size_t done = 0;
    while (done < out.size()) {
      // A write may take only part of the text, so the loop resumes at the first unsent byte.
      const ssize_t n = write(fds[1], out.data() + done, out.size() - done);
      if (n <= 0) _exit(4);
      done += static_cast<std::size_t>(n);
    }
    // _exit skips the exit handlers and stdio buffers copied from the parent, which would
    // otherwise run or be flushed twice.
    _exit(0);
  }
  // Without this close the parent's own write end would keep read from ever returning 0.
  close(fds[1]);
  // Reading comes before waiting, because a child with more output than the pipe holds blocks
  // until someone reads.
  std::string result;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n > 0) {
      result.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    // The number is the raw wait status, so exit code 3 shows as 768 on Linux.
    if (why) *why = "the unprivileged child failed (status " + std::to_string(status) + ")";
    return std::nullopt;
  }
  return result;
}

std::vector<std::string> UnprivilegedCommand(std::vector<std::string> argv) {
  if (geteuid() != 0) return argv;
  // The "--" ends setpriv's own options, so that those in argv reach the program.
  std::vector<std::string> cmd = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
  cmd.insert(cmd.end(), argv.begin(), argv.end());
  return cmd;
}

} // namespace trevik::test

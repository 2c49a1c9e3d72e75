// Running a piece of a test in a forked child process.
#include "support/child_process.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <fstream>
#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "support/unprivileged.h"

namespace trevik::test {

namespace {

// Forks a child that runs a function and sends its string back through a pipe; the parent collects
// the bytes first, then the exit status, and hands out the bytes only when that status is 0. Two
// further waits take the pid of a child from the caller: one polls until its main thread is gone,
// the other blocks until the whole process is reaped.
void Say(std::string* why, std::string text) {
  if (why != nullptr) *why = std::move(text);
}

[[noreturn]] void ChildMain(const std::function<std::string()>& body, Privileges privileges, int fd) {
  if (privileges == Privileges::Drop && geteuid() == 0) {
    // Groups go before the user: once the user id is no longer root's, setgroups and setresgid
    // would be refused.
    if (setgroups(0, nullptr) != 0 || setresgid(kNobodyId, kNobodyId, kNobodyId) != 0 ||
        setresuid(kNobodyId, kNobodyId, kNobodyId) != 0)
      _exit(3);
  }
  std::string out;
  try {
    out = body();
  } catch (const std::exception& e) {
    // The parent sees the status; the reason goes to the test's log.
    const std::string message = std::string("child body threw: ") + e.what() + "\n";
    [[maybe_unused]] const ssize_t ignoredError = write(2, message.data(), message.size());
    _exit(5);
  }
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = write(fd, out.data() + done, out.size() - done);
    if (n <= 0) _exit(4);
    done += static_cast<std::size_t>(n);
  }
  // _exit skips the atexit handlers and stdio buffers that the child copied from the test process.
  _exit(0);
}

} // namespace

std::optional<std::string> RunInChild(const std::function<std::string()>& body, Privileges privileges,
                                      std::string* why) {
  int fds[2];
  if (pipe(fds) != 0) {
    Say(why, std::string("pipe: ") + std::strerror(errno));
    return std::nullopt;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    Say(why, std::string("fork: ") + std::strerror(errno));
    close(fds[0]);
    close(fds[1]);
    return std::nullopt;
  }
  if (pid == 0) {
    close(fds[0]);
    ChildMain(body, privileges, fds[1]);
  }
  // read reports end of file only when no writer is left, so the parent's own copy of the writing
  // end must go before the loop.
  close(fds[1]);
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
  // Waiting comes after draining: a child with more output than the pipe holds blocks in write
  // until someone reads.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    Say(why, "the child failed (wait status " + std::to_string(status) + ")");
    return std::nullopt;
  }
  return result;
}

namespace {

// The state letter of the first thread of `pid`, main's, from /proc; none
// once the process is gone.
char MainThreadState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return 0;
  // The command name stands in parentheses and may hold ")" itself, so the last one counts: in "42
  // (a) b) S 1" the state two places on is S.
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos || close + 2 >= line.size()) return 0;
  return line[close + 2];
}

} // namespace

MainThreadEnd WaitUntilMainThreadEnds(int pid) {
  MainThreadEnd end;
  const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (std::chrono::steady_clock::now() < guard) {
    if (::waitpid(pid, &end.status, WNOHANG) == pid) {
      end.ended = end.reaped = true;
      return end;
    }
    // waitpid stays silent about a process whose main thread has ended while another lives on, but
    // /proc already shows Z. Nothing is reaped here, so the caller still has to.
    if (MainThreadState(pid) == 'Z') {
      end.ended = true;
      return end;
    }
    // /proc tells no one of the change: it is looked at again, soon.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return end;
}

int WaitForChild(int pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

} // namespace trevik::test

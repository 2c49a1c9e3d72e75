// Running a program from a test with its outputs captured.
#include "support/command.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace trevik::test {

namespace {

void Say(const char* text) {
  // swallowed: the child has no other way to report, and its status says it failed
  [[maybe_unused]] const ssize_t ignoredError = write(2, text, strlen(text));
}

// Between fork and exec nothing allocates: the parent may have other threads.
[[noreturn]] void ExecChild(char* const* args, const char* workingFolder, int out, int err) {
  // Reading from /dev/null gives end of file at once, so a command that reads its input does not
  // wait for the terminal.
  const int nothing = open("/dev/null", O_RDONLY);
  if (nothing >= 0) dup2(nothing, 0);
  dup2(out, 1);
  dup2(err, 2);
  if (workingFolder[0] != '\0' && chdir(workingFolder) != 0) {
    Say("cannot enter the working folder: ");
    Say(strerror(errno));
    _exit(127);
  }
  // Returns only when it fails; the lines after it then write the reason to the captured standard
  // error.
  execvp(args[0], args);
  Say("cannot run the command: ");
  Say(strerror(errno));
  _exit(127);
}

} // namespace

CommandResult RunCommand(const std::vector<std::string>& argv, const std::string& workingFolder) {
  CommandResult r;
  if (argv.empty()) {
    r.err = "no command";
    return r;
  }
  int outPipe[2], errPipe[2];
  // Close-on-exec keeps the pipes' own descriptors out of the command. The copies that dup2 makes
  // on 1 and 2 do not inherit the flag and stay open.
  if (pipe2(outPipe, O_CLOEXEC) != 0) {
    r.err = std::string("pipe: ") + std::strerror(errno);
    return r;
  }
  if (pipe2(errPipe, O_CLOEXEC) != 0) {
    r.err = std::string("pipe: ") + std::strerror(errno);
    close(outPipe[0]);
    close(outPipe[1]);
    return r;
  }
  // Built before the fork, since the child must not allocate. The pointers lead into the strings
  // of `argv`, which outlive the call, and execvp needs the null at the end.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) ExecChild(args.data(), workingFolder.c_str(), outPipe[1], errPipe[1]);
  // With the parent's write ends open, the pipes would never report their end and the loop below
  // would not finish.
  close(outPipe[1]);
  close(errPipe[1]);
  if (pid < 0) {
    r.err = std::string("fork: ") + std::strerror(errno);
    close(outPipe[0]);
    close(errPipe[0]);
    return r;
  }
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&r.out, &r.err};
  int openPipes = 2;
  char buffer[65536];
  while (openPipes > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // Any event leads to a read, a hang-up included: what is left in the pipe comes first, then
      // 0 marks its end.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        // poll skips an entry with a negative descriptor, so the other pipe can be drained alone.
        fds[i].fd = -1;
        --openPipes;
      }
    }
  }
  // Finds something to close only when poll failed and ended the loop early.
  for (const pollfd& f : fds)
    if (f.fd >= 0) close(f.fd);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // An exit with 2 gives 2; an end by signal 9 gives 128 + 9 = 137.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

CommandResult RunWithStderrGone(const std::vector<std::string>& argv, StderrGone how) {
  CommandResult r;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    r.err = std::string("pipe: ") + std::strerror(errno);
    return r;
  }
  // Closed before the fork, so no reader exists in either process and the command's first write to
  // standard error already meets a broken pipe.
  close(fds[0]);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int nothing = open("/dev/null", O_RDWR);
    dup2(nothing, 0);
    dup2(nothing, 1);
    // For Closed, descriptor 2 is left free, and the pipe's write end vanishes at exec through its
    // close-on-exec flag.
    if (how == StderrGone::ReaderGone)
      dup2(fds[1], 2);
    else
      close(2);
    execvp(args[0], args.data());
    _exit(127);
  }
  // Saved first because close may change errno.
  const int forkError = errno;
  close(fds[1]);
  if (pid < 0) {
    r.err = std::string("fork: ") + std::strerror(forkError);
    return r;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

} // namespace trevik::test

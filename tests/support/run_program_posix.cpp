// Running a program in a child process on POSIX: fork, execvp, two pipes.
#include "support/run_program.h"

#include <sys/wait.h>
#include <unistd.h>

namespace trevik::test {

ProgramResult RunProgram(const std::vector<std::string>& argv) {
  int outPipe[2], errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    close(outPipe[0]);
    close(errPipe[0]);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(outPipe[1]);
  close(errPipe[1]);
  ProgramResult r;
  // The outputs are small; read stderr after stdout without risk of a full pipe.
  char buffer[4096];
  for (ssize_t n; (n = read(outPipe[0], buffer, sizeof buffer)) > 0;) r.out.append(buffer, n);
  for (ssize_t n; (n = read(errPipe[0], buffer, sizeof buffer)) > 0;) r.err.append(buffer, n);
  close(outPipe[0]);
  close(errPipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

std::string TrevikListProgram(const std::string& builtPath) { return builtPath; }

} // namespace trevik::test

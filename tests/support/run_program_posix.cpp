// Running a program in a child process on POSIX: the tests' one way to run a command, RunCommand.
#include "support/run_program.h"

#include <utility>
#include <vector>

#include "support/command.h"

namespace trevik::test {

ProgramResult RunProgram(const std::vector<std::string>& argv) {
  CommandResult r = RunCommand(argv);
  return {r.status, std::move(r.out), std::move(r.err)};
}

ProgramResult RunProgramWithoutStdout(const std::vector<std::string>& argv) {
  std::vector<std::string> closing{"sh", "-c", "exec \"$@\" >&-", "sh"};
  closing.insert(closing.end(), argv.begin(), argv.end());
  return RunProgram(closing);
}

std::string TrevikListProgram(const std::string& builtPath) { return builtPath; }

} // namespace trevik::test

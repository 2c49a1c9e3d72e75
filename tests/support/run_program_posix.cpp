// Running a program in a child process on POSIX: the tests' one way to run a command, RunCommand.
#include "support/run_program.h"

#include <utility>

#include "support/command.h"

namespace trevik::test {

ProgramResult RunProgram(const std::vector<std::string>& argv) {
  CommandResult r = RunCommand(argv);
  return {r.status, std::move(r.out), std::move(r.err)};
}

std::string TrevikListProgram(const std::string& builtPath) { return builtPath; }

} // namespace trevik::test

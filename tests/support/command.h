// Running a program from a test and taking back its exit status and what it printed.
#pragma once

#include <string>
#include <vector>

namespace trevik::test {

/// What a finished command gave back.
struct CommandResult {
  int status = -1;  ///< exit status; 128 + the signal when a signal ended it; -1 when it could not run
  std::string out;  ///< everything it wrote to standard output
  std::string err;  ///< everything it wrote to standard error; the reason when it could not run
};

/// Runs `argv` (looked up on PATH when argv[0] has no "/") with standard input
/// empty and both outputs captured through pipes, so neither is a terminal.
/// `workingFolder`, when not empty, is the folder it starts in. The outputs
/// are read as they come, so a command that writes much to both never stalls.
/// An exec that fails gives status 127 and the reason on `err`.
CommandResult RunCommand(const std::vector<std::string>& argv, const std::string& workingFolder = "");

/// How a command's standard error is gone.
enum class StderrGone {
  ReaderGone,  ///< a pipe whose reading end was closed before the command started
  Closed,      ///< no file descriptor 2 at all
};

/// Runs `argv` with standard error gone as `how`, standard input and output
/// on /dev/null; only the status comes back.
CommandResult RunWithStderrGone(const std::vector<std::string>& argv, StderrGone how);

} // namespace trevik::test

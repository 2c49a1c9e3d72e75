// Running a program of the build in a child process and taking back its status and outputs.
#pragma once

#include <string>
#include <vector>

namespace trevik::test {

/// What a program that ran gave back.
struct ProgramResult {
  int status = -1;  ///< exit status; 128 + the signal when a signal ended it; -1 when it never ran
  std::string out;  ///< standard output, as bytes
  std::string err;  ///< standard error, as bytes
};

/// Runs `argv` (UTF-8; argv[0] the program's path) with standard output and
/// standard error captured, both pipes (so never a terminal), and standard
/// input empty. On POSIX through fork and execvp; on Windows through
/// CreateProcessW, each argument quoted so that the child's split gives it
/// back exactly. Waits for the program to end.
ProgramResult RunProgram(const std::vector<std::string>& argv);

/// RunProgram() with no standard output at all, as a parent that closed it
/// leaves it: on POSIX descriptor 1 closed, on Windows no handle given.
ProgramResult RunProgramWithoutStdout(const std::vector<std::string>& argv);

/// Windows only: runs `program` with `arguments` as the command line's text
/// after the quoted program name, exactly as typed in cmd, outputs captured
/// as by RunProgram().
ProgramResult RunProgramWithLine(const std::string& program, const std::string& arguments);

/// The path of trevik-list as built: `builtPath` on POSIX; on Windows the
/// trevik-list.exe beside the running test program, where the build puts it.
std::string TrevikListProgram(const std::string& builtPath);

} // namespace trevik::test

// What the running process knows about itself: its program's folder, its command line, its current folder.
#pragma once

#include <string>

namespace trevik::platform {

/// The folder that holds the running program file, ending with the separator.
/// Empty when the system cannot say (the error is in `*error` when given).
std::string ProgramFolder(std::string* error = nullptr);

/// The arguments after the program's name, joined by one blank each, as the
/// bytes the process was given. No argument gives the empty text.
std::string JoinArguments(int argc, const char* const* argv);

/// The process's current folder, ending with the separator. Empty when the
/// system cannot say (the folder was removed, or is out of reach); the error
/// is then in `*error` when given.
std::string CurrentFolder(std::string* error = nullptr);

} // namespace trevik::platform

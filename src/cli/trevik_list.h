// trevik-list as a whole: its arguments in, one run, its exit status out.
#pragma once

#include <string>
#include <vector>

namespace trevik::cli {

/// What trevik-list says when memory runs out before a run begins.
inline constexpr const char* kOutOfMemoryWhileStarting = "trevik-list: out of memory while starting\n";

/// The exit statuses of trevik-list, besides 128 + the signal's number for a
/// run that an interrupt cancelled.
inline constexpr int kExitDone = 0;    ///< every chosen list written, every folder read
inline constexpr int kExitFailed = 1;  ///< a list not written, TARGET not opened, a folder not read, no memory
inline constexpr int kExitUsage = 2;   ///< a wrong argument or a wrong base path

/// Runs trevik-list with the arguments after the program's name and returns
/// its exit status.
int RunTrevikList(const std::vector<std::string>& args);

} // namespace trevik::cli

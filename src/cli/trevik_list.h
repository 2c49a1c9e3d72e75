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

/// What becomes of the process when an interrupt cancelled the run.
enum class WhenInterrupted {
  Return,      ///< the status is returned, and the run's memory freed first
  EndProcess,  ///< the process ends with the status at once (platform::EndProcessNow()), its
               ///< outputs let go of by then, what the run holds left to the
               ///< system whole: freed piece by piece, a large list would keep
               ///< the user waiting
};

/// Runs trevik-list with the arguments after the program's name and returns
/// its exit status, or ends the process as `interrupted` says.
int RunTrevikList(const std::vector<std::string>& args, WhenInterrupted interrupted = WhenInterrupted::Return);

} // namespace trevik::cli

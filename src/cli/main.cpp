// trevik-list: lists the files under a folder from the command line.
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "cli/trevik_list.h"
#include "listing/let_go_threads.h"
#include "platform/address_space.h"
#include "platform/code_page.h"
#include "cli/windows_arguments.h"
#include "platform/process_info.h"
#include "platform/separator.h"
#include "platform/terminal.h"

namespace {

// Memory that runs out this early cannot be relied on to be thrown: the C++
// runtime's emergency store for exceptions is taken at its own start, and
// under a tight limit it may be missing, so a throw would end the process
// with no word. The message is a literal, and writing it allocates nothing on
// POSIX; should it need memory elsewhere, a second failure is thrown rather
// than coming back here.
[[noreturn]] void OutOfMemoryWhileStarting() {
  std::set_new_handler(nullptr);
  trevik::platform::WriteStderr(trevik::cli::kOutOfMemoryWhileStarting);
  std::_Exit(1);
}

} // namespace

int main(int argc, char** argv) {
  // Before any thread, which would otherwise reserve what a limit on the
  // address space cannot spare.
  trevik::platform::FitReservationsToAddressLimit();
  std::set_new_handler(OutOfMemoryWhileStarting);
  // Before any file is opened: a list must never get the number of a closed
  // standard error and take in the progress line.
  if (!trevik::platform::KeepStandardStreamsOpen()) return 1;
  if (!trevik::platform::UseUserLocale()) OutOfMemoryWhileStarting();
  // On Windows the program splits its own command line: the C runtime's
  // split runs "C:\My Folder\" -s into one argument.
  const std::vector<std::string> arguments =
      trevik::platform::NativePathSyntax() == trevik::platform::PathSyntax::Windows
          ? trevik::cli::SplitWindowsArguments(trevik::platform::JoinArguments(argc, argv))
          : trevik::platform::ProgramArguments(argc, argv);
  // From here a run catches what runs out, and cleans up after itself.
  std::set_new_handler(nullptr);
  // A run that stopped early (a pipe's reader gone) may have let go of a
  // read that waits on a hung share: the program's end does not wait for it.
  return trevik::listing::EndOfProgram(
      trevik::cli::RunTrevikList(arguments, trevik::cli::WhenInterrupted::EndProcess));
}

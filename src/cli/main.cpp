// trevik-list: lists the files under a folder from the command line.
#include <string>
#include <vector>

#include "cli/cli_window.h"
#include "platform/code_page.h"
#include "platform/terminal.h"

int main(int argc, char** argv) {
  // Before any file is opened: a list must never get the number of a closed
  // standard error and take in the progress line.
  if (!trevik::platform::KeepStandardStreamsOpen()) return 1;
  trevik::platform::UseUserLocale();
  return trevik::cli::RunTrevikList(std::vector<std::string>(argv + 1, argv + argc));
}

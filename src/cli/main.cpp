// trevik-list: lists the files under a folder from the command line.
#include "cli/trevik_list.h"
#include "platform/code_page.h"
#include "platform/process_info.h"
#include "platform/terminal.h"

int main(int argc, char** argv) {
  // Before any file is opened: a list must never get the number of a closed
  // standard error and take in the progress line.
  if (!trevik::platform::KeepStandardStreamsOpen()) return 1;
  trevik::platform::UseUserLocale();
  return trevik::cli::RunTrevikList(trevik::platform::ProgramArguments(argc, argv));
}

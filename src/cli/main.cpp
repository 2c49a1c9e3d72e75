// trevik-list: lists the files under a folder from the command line.
#include "cli/cli_window.h"
#include "platform/code_page.h"
#include "platform/process_info.h"

int main(int argc, char** argv) {
  trevik::platform::UseUserLocale();
  return trevik::cli::RunTrevikList(trevik::platform::ProgramArguments(argc, argv));
}

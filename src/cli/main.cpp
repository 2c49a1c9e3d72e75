// trevik-list: lists the files under a folder from the command line.
#include <string>
#include <vector>

#include "cli/cli_window.h"
#include "platform/code_page.h"

int main(int argc, char** argv) {
  trevik::platform::UseUserLocale();
  return trevik::cli::RunTrevikList(std::vector<std::string>(argv + 1, argv + argc));
}

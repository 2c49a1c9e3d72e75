// trevik_option_pages: the build's writer of the manual page's options and the bash completion's, from the table.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "cli/cli_options.h"
#include "cli/option_pages.h"

namespace {

// Gives nullopt when the file cannot be opened or the stream goes bad while reading. An empty file
// is a success and gives an empty string, so callers test the optional, not the text.
std::optional<std::string> Read(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return text;
}

bool Write(const char* path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Closed before the state is looked at: the last buffered bytes go out only here, so a full disk
  // may show first at this call.
  out.close();
  return static_cast<bool>(out);
}

int Usage() {
  std::fputs("usage: trevik_option_pages manual TEMPLATE ENTRIES OUT\n"
             "       trevik_option_pages completion TEMPLATE OUT\n",
             stderr);
  return 2;
}

} // namespace

int main(int argc, char** argv) {
  using namespace trevik::cli;
  if (argc < 2) return Usage();
  const std::string what = argv[1];
  const bool manual = what == "manual";
  // argc counts the program's name and the mode too: three operands make 5 for manual, two make 4
  // for completion.
  if (!(manual && argc == 5) && !(what == "completion" && argc == 4)) return Usage();
  const std::optional<std::string> page = Read(argv[2]);
  if (!page) {
    std::fprintf(stderr, "trevik_option_pages: cannot read %s\n", argv[2]);
    return 1;
  }
  std::optional<std::string> bodies;
  // The assignment runs for manual alone; for completion `bodies` stays unset, and the choice
  // below then never dereferences it.
  if (manual && !(bodies = Read(argv[3]))) {
    std::fprintf(stderr, "trevik_option_pages: cannot read %s\n", argv[3]);
    return 1;
  }
  const WrittenPage written = manual ? ManualPage(*page, *bodies, Options()) : CompletionScript(*page, Options());
  if (!written.error.empty()) {
    std::fprintf(stderr, "trevik_option_pages: %s (%s%s%s)\n", written.error.c_str(), argv[2], manual ? ", " : "",
                 manual ? argv[3] : "");
    return 1;
  }
  // OUT is last in both modes: argv[4] for manual, argv[3] for completion. It is opened only now,
  // so a failed template leaves an existing OUT untouched.
  const char* out = argv[argc - 1];
  if (!Write(out, written.text)) {
    std::fprintf(stderr, "trevik_option_pages: cannot write %s\n", out);
    return 1;
  }
  return 0;
}

// trevik-list's arguments on Windows: the command line split as its users write folders in cmd.
#include "cli/windows_arguments.h"

namespace trevik::cli {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

} // namespace

std::vector<std::string> SplitWindowsArguments(std::string_view line) {
  std::vector<std::string> arguments;
  std::string current;
  bool inArgument = false;  // a quoted part, even an empty one, makes an argument
  bool quoted = false;
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (IsBlank(c) && !quoted) {
      if (inArgument) arguments.push_back(std::move(current));
      current.clear();
      inArgument = false;
      ++i;
      continue;
    }
    inArgument = true;
    if (c == '\\') {
      std::size_t run = 0;
      while (i + run < line.size() && line[i + run] == '\\') ++run;
      const std::size_t after = i + run;
      if (after >= line.size() || line[after] != '"') {
        current.append(run, '\\');  // a path's backslashes, taken as they are
        i = after;
        continue;
      }
      current.append(run / 2, '\\');
      if (run % 2 == 0) {
        i = after;  // the quotation mark is read below as a quote
        continue;
      }
      const bool closesArgument = quoted && (after + 1 >= line.size() || IsBlank(line[after + 1]));
      if (closesArgument) {
        // "C:\My Folder\" -s: the C runtime would read \" as a quotation
        // mark and run the folder into the next argument; no Windows name
        // holds a quotation mark, so the backslash is the folder's.
        current.push_back('\\');
        quoted = false;
      } else {
        current.push_back('"');
      }
      i = after + 1;
      continue;
    }
    if (c == '"') {
      if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
        current.push_back('"');
        i += 2;
        continue;
      }
      quoted = !quoted;
      ++i;
      continue;
    }
    current.push_back(c);
    ++i;
  }
  if (inArgument) arguments.push_back(std::move(current));
  return arguments;
}

} // namespace trevik::cli

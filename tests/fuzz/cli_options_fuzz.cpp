// Fuzzing the command line of trevik-list: every argument list gives a run, a usage error or help, never a crash.
//
// Input: the arguments after the program's name, separated by NUL bytes (no
// argument can hold one); a NUL at the very end only ends the last one.
#include <algorithm>
#include <limits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_options.h"
#include "fuzz/fuzz_check.h"
#include "platform/separator.h"

namespace {

using trevik::cli::CliOptions;
using trevik::cli::ParseCommandLine;
using trevik::cli::ParsedCommandLine;
using Action = ParsedCommandLine::Action;

std::string ShownArgs(const std::vector<std::string>& args) {
  std::string out;
  for (const std::string& a : args) out += trevik::fuzz::Shown(a) + " ";
  return out;
}

// A second reading of the command line, written from its description: the
// options of the program's table and which of them take a value; short ones
// grouped, a value attached or in the next argument; long ones with "=" or
// the next argument; "--" ends the options; help and version stop at once;
// one operand or more, the folders; patterns and excludes gathered in order,
// none of them empty; a depth of decimal digits; "-" the only output; a line
// end only for standard output, and only one. It answers with the action
// and, for a run, the options.
struct Reading {
  Action action = Action::Run;
  CliOptions options;
};

Reading Model(const std::vector<std::string>& args) {
  using Option = trevik::cli::OptionInfo;
  static const std::vector<Option> kOptionTable = trevik::cli::Options();
  Reading reading;
  CliOptions& o = reading.options;
  std::vector<std::string> patterns;
  bool null = false;
  bool crlf = false;
  const auto error = [] { return Reading{Action::UsageError, {}}; };
  // Applies one option; false when it ends the reading.
  const auto apply = [&](const Option& option, const std::string& value) {
    const std::string_view n = option.longName;
    static constexpr std::string_view kKnown[] = {
        "help", "version", "base", "pattern", "replace", "prefix", "subfolders", "relative", "folders-only",
        "sort", "lst", "htm", "txt", "quiet", "no-follow", "jobs", "exclude", "max-depth", "output", "stdout",
        "null", "crlf", "progress", "hidden", "utf8", "csv", "csv-english", "csv-ansi", "index"};
    TREVIK_FUZZ_CHECK(std::find(std::begin(kKnown), std::end(kKnown), n) != std::end(kKnown),
                      {"an option the model does not know yet", std::string(n)});
    if (n == "help") reading.action = Action::Help;
    if (n == "version") reading.action = Action::Version;
    if (n == "base") o.base = value;
    if (n == "pattern") patterns.push_back(value);
    if (n == "exclude") o.excludes.push_back(value);
    if (n == "output") {
      if (value != "-") {
        reading.action = Action::UsageError;
        return false;
      }
      o.toStdout = true;
    }
    o.toStdout |= n == "stdout";
    null |= n == "null";
    crlf |= n == "crlf";
    o.progress |= n == "progress";
    if (n == "max-depth") {
      const bool digits =
          !value.empty() && std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
      std::size_t depth = 0;
      bool fits = digits;
      for (const char c : digits ? value : std::string()) {
        const auto digit = static_cast<std::size_t>(c - '0');
        if (depth > (std::numeric_limits<std::size_t>::max() - digit) / 10) fits = false;
        if (fits) depth = depth * 10 + digit;
      }
      // Counted as find counts, from 1: 0 would list nothing.
      if (!fits || depth == 0) {
        reading.action = Action::UsageError;
        return false;
      }
      o.maxDepth = depth;
      o.subfolders = true;
    }
    if (n == "replace") o.replacement = value;
    if (n == "prefix") o.prefix = value;
    o.subfolders |= n == "subfolders";
    o.relative |= n == "relative";
    o.foldersOnly |= n == "folders-only";
    o.sort |= n == "sort";
    o.lst |= n == "lst";
    o.htm |= n == "htm";
    o.txt |= n == "txt";
    o.quiet |= n == "quiet";
    o.noFollow |= n == "no-follow";
    o.hidden |= n == "hidden";
    o.utf8 |= n == "utf8";
    o.csv |= n == "csv";
    o.csvEnglish |= n == "csv-english";
    o.csvAnsi |= n == "csv-ansi";
    o.index |= n == "index";
    if (n == "jobs") {
      // Decimal digits only, of a number from 1 to the most: anything else
      // is a usage error.
      const bool digits =
          !value.empty() && std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
      unsigned long long number = 0;
      for (const char c : digits ? value : std::string())
        number = std::min<unsigned long long>(number * 10 + static_cast<unsigned>(c - '0'), 1ull << 40);
      if (!digits || number < 1 || number > trevik::cli::kMostJobs) {
        reading.action = Action::UsageError;
        return false;
      }
      o.jobs = static_cast<unsigned>(number);
    }
    return reading.action == Action::Run;
  };
  std::vector<std::string> operands;
  bool optionsEnded = false;
  std::size_t next = 0;
  while (next < args.size()) {
    const std::string& arg = args[next++];
    if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
      operands.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg[1] == '-') {
      const std::size_t equals = arg.find('=');
      const std::string name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
      const Option* option = nullptr;
      for (const Option& s : kOptionTable)
        if (s.longName == name) option = &s;
      if (option == nullptr || (!option->takesValue && equals != std::string::npos)) return error();
      std::string value;
      if (option->takesValue && equals != std::string::npos) {
        value = arg.substr(equals + 1);
      } else if (option->takesValue) {
        if (next == args.size()) return error();
        value = args[next++];
      }
      if (!apply(*option, value)) return reading;
    } else {
      for (std::size_t k = 1; k < arg.size(); ++k) {
        const Option* option = nullptr;
        for (const Option& s : kOptionTable)
          if (s.shortName != 0 && s.shortName == arg[k]) option = &s;
        if (option == nullptr) return error();
        if (!option->takesValue) {
          if (!apply(*option, "")) return reading;
          continue;
        }
        std::string value = arg.substr(k + 1);
        if (value.empty()) {
          if (next == args.size()) return error();
          value = args[next++];
        }
        if (!apply(*option, value)) return reading;
        break;
      }
    }
  }
  if (operands.empty()) return error();
  // A pattern that matches nothing would only empty the lists.
  for (const std::string& p : patterns)
    if (p.empty()) return error();
  // An exclude matches a name, which never holds a separator.
  for (const std::string& x : o.excludes)
    if (x.empty() || x.find(trevik::platform::kFolderSeparator) != std::string::npos ||
        (trevik::platform::kFolderSeparator == '\\' && x.find('/') != std::string::npos))
      return error();
  if ((null && crlf) || ((null || crlf) && !o.toStdout)) return error();
  o.stdoutEnd = null ? CliOptions::StdoutEnd::Nul : crlf ? CliOptions::StdoutEnd::CrLf : CliOptions::StdoutEnd::Lf;
  if (!patterns.empty()) {
    o.patterns = patterns;
  }
  o.targets = operands;
  return reading;
}

bool SameOptions(const CliOptions& a, const CliOptions& b) {
  return a.targets == b.targets && a.base == b.base && a.patterns == b.patterns && a.subfolders == b.subfolders &&
         a.relative == b.relative && a.foldersOnly == b.foldersOnly && a.sort == b.sort &&
         a.replacement == b.replacement && a.prefix == b.prefix && a.lst == b.lst && a.htm == b.htm &&
         a.txt == b.txt && a.quiet == b.quiet && a.noFollow == b.noFollow && a.jobs == b.jobs &&
         a.excludes == b.excludes &&
         a.maxDepth == b.maxDepth && a.toStdout == b.toStdout && a.stdoutEnd == b.stdoutEnd &&
         a.progress == b.progress && a.hidden == b.hidden && a.utf8 == b.utf8 &&
         a.csv == b.csv && a.csvEnglish == b.csvEnglish && a.csvAnsi == b.csvAnsi && a.index == b.index;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args;
  for (const std::string_view part : trevik::fuzz::SplitAtNul(trevik::fuzz::AsText(data, size)))
    args.emplace_back(part);
  // The text after the last NUL is an argument only when it is not empty, so
  // that an input can also end with an empty argument.
  if (args.back().empty()) args.pop_back();

  const ParsedCommandLine parsed = ParseCommandLine(args);
  const ParsedCommandLine again = ParseCommandLine(args);
  TREVIK_FUZZ_CHECK(again.action == parsed.action && again.error == parsed.error &&
                        SameOptions(again.options, parsed.options),
                    {"arguments", ShownArgs(args)});

  const char* const actions[] = {"run", "help", "version", "usage error"};
  const Reading expected = Model(args);
  TREVIK_FUZZ_CHECK(parsed.action == expected.action, {"arguments", ShownArgs(args)},
                    {"parser", actions[static_cast<int>(parsed.action)]},
                    {"model", actions[static_cast<int>(expected.action)]}, {"error", parsed.error});
  TREVIK_FUZZ_CHECK(parsed.action != Action::Run || SameOptions(parsed.options, expected.options),
                    {"arguments", ShownArgs(args)}, {"parser's target", trevik::fuzz::Shown(parsed.options.targets.empty() ? std::string() : parsed.options.targets.front())},
                    {"parser's pattern", trevik::fuzz::Shown(parsed.options.patterns.front())},
                    {"parser's prefix", trevik::fuzz::Shown(parsed.options.prefix)});
  TREVIK_FUZZ_CHECK((parsed.action == Action::UsageError) == !parsed.error.empty(), {"arguments", ShownArgs(args)},
                    {"error", parsed.error});

  // Whatever comes after "--" is the folder to list, as it is.
  if (!args.empty()) {
    const ParsedCommandLine operand = ParseCommandLine({"--", args.front()});
    TREVIK_FUZZ_CHECK(operand.action == Action::Run && operand.options.targets == std::vector<std::string>{args.front()},
                      {"argument after --", trevik::fuzz::Shown(args.front())});
  }
  return 0;
}

// Parsing the command line of trevik-list.
#include "cli/cli_options.h"

#include <charconv>
#include <optional>
#include <string_view>

#include "platform/separator.h"

namespace trevik::cli {

namespace {

enum class Takes { Nothing, Value };

struct OptionRow {
  char shortName;  // 0 when the option has no short form
  std::string_view longName;
  Takes takes;
};

constexpr OptionRow kOptions[] = {
    {'b', "base", Takes::Value},       {'p', "pattern", Takes::Value}, {'s', "subfolders", Takes::Nothing},
    {'r', "relative", Takes::Nothing}, {'d', "folders-only", Takes::Nothing}, {'S', "sort", Takes::Nothing},
    {'R', "replace", Takes::Value},    {'P', "prefix", Takes::Value},  {0, "lst", Takes::Nothing},
    {0, "htm", Takes::Nothing},        {0, "txt", Takes::Nothing},     {'q', "quiet", Takes::Nothing},
    {0, "no-follow", Takes::Nothing},  {0, "jobs", Takes::Value},       {'h', "help", Takes::Nothing},
    {0, "version", Takes::Nothing},
};

const OptionRow* FindShort(char c) {
  for (const OptionRow& o : kOptions)
    if (o.shortName == c) return &o;
  return nullptr;
}

const OptionRow* FindLong(std::string_view name) {
  for (const OptionRow& o : kOptions)
    if (o.longName == name) return &o;
  return nullptr;
}

// A whole number from 1 to kMostJobs, or nothing.
std::optional<unsigned> ParseJobs(std::string_view text) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > kMostJobs) return std::nullopt;
  return value;
}

// Applies one option; false when it ends parsing (help, version, a bad value).
bool Apply(const OptionRow& o, const std::string& value, ParsedCommandLine& out) {
  CliOptions& opt = out.options;
  const std::string_view n = o.longName;
  if (n == "base") opt.base = value;
  else if (n == "pattern") opt.pattern = value;
  else if (n == "subfolders") opt.subfolders = true;
  else if (n == "relative") opt.relative = true;
  else if (n == "folders-only") opt.foldersOnly = true;
  else if (n == "sort") opt.sort = true;
  else if (n == "replace") opt.replacement = value;
  else if (n == "prefix") opt.prefix = value;
  else if (n == "lst") opt.lst = true;
  else if (n == "htm") opt.htm = true;
  else if (n == "txt") opt.txt = true;
  else if (n == "quiet") opt.quiet = true;
  else if (n == "no-follow") opt.noFollow = true;
  else if (n == "jobs") {
    const std::optional<unsigned> jobs = ParseJobs(value);
    if (!jobs) {
      out.action = ParsedCommandLine::Action::UsageError;
      out.error = "option '--jobs' needs a whole number from 1 to " + std::to_string(kMostJobs) + ", not '" + value + "'";
      return false;
    }
    opt.jobs = *jobs;
  }
  else if (n == "help") {
    out.action = ParsedCommandLine::Action::Help;
    return false;
  } else if (n == "version") {
    out.action = ParsedCommandLine::Action::Version;
    return false;
  }
  return true;
}

ParsedCommandLine UsageError(std::string message) {
  ParsedCommandLine out;
  out.action = ParsedCommandLine::Action::UsageError;
  out.error = std::move(message);
  return out;
}

} // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  ParsedCommandLine out;
  std::vector<std::string> operands;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Windows programs answer "/?" with their help; no folder of Windows
    // can be called "?", while on POSIX "/?" is a folder like any other.
    if (!optionsEnded && platform::kFolderSeparator == '\\' && arg == "/?") {
      out.action = ParsedCommandLine::Action::Help;
      return out;
    }
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg[1] == '-') {
      const std::size_t eq = arg.find('=');
      const std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
      const OptionRow* o = FindLong(name);
      if (o == nullptr) return UsageError("unknown option '--" + name + "'");
      std::string value;
      if (o->takes == Takes::Value) {
        if (eq != std::string::npos) {
          value = arg.substr(eq + 1);
        } else if (i + 1 < args.size()) {
          value = args[++i];
        } else {
          return UsageError("option '--" + name + "' needs a value");
        }
      } else if (eq != std::string::npos) {
        return UsageError("option '--" + name + "' takes no value");
      }
      if (!Apply(*o, value, out)) return out;
      continue;
    }
    for (std::size_t k = 1; k < arg.size(); ++k) {
      const OptionRow* o = FindShort(arg[k]);
      if (o == nullptr) return UsageError(std::string("unknown option '-") + arg[k] + "'");
      std::string value;
      if (o->takes == Takes::Value) {
        if (k + 1 < arg.size()) {
          value = arg.substr(k + 1);
        } else if (i + 1 < args.size()) {
          value = args[++i];
        } else {
          return UsageError(std::string("option '-") + arg[k] + "' needs a value");
        }
        if (!Apply(*o, value, out)) return out;
        break;
      }
      if (!Apply(*o, value, out)) return out;
    }
  }
  if (operands.empty()) return UsageError("no folder to list was given");
  if (operands.size() > 1) return UsageError("only one folder can be listed, got '" + operands[1] + "' too");
  // It would match no name, and the run would replace a good list with an
  // empty one.
  if (out.options.pattern.empty()) return UsageError("the pattern is empty; '*' matches every name");
  out.options.target = operands.front();
  return out;
}

std::vector<OptionInfo> Options() {
  std::vector<OptionInfo> options;
  for (const OptionRow& o : kOptions) options.push_back({o.shortName, std::string(o.longName), o.takes == Takes::Value});
  return options;
}

std::string HelpText() {
  return "Usage: trevik-list [options] TARGET\n"
         "Lists the files under the folder TARGET and saves the list as BASE.lst, BASE.htm\n"
         "and BASE.txt (plain lists and an HTML page of links).\n"
         "\n"
         "  -b, --base PATH       output base path: folder and base file name (default ./Tovmark)\n"
         "  -p, --pattern PATTERN list only entries matching PATTERN: * any run, ? one character,\n"
         "                        case ignored (default *.*, everything)\n"
         "  -s, --subfolders      list the sub-folders too\n"
         "  -r, --relative        names relative to TARGET\n"
         "  -d, --folders-only    list folders, not entries: every folder in which PATTERN\n"
         "                        finds a plain folder entry, its own . included\n"
         "  -S, --sort            sort the list\n"
         "  -R, --replace TEXT    replace the folder separator / by TEXT\n"
         "  -P, --prefix TEXT     put TEXT in front of every entry\n"
         "      --lst, --htm, --txt\n"
         "                        which lists to write (none given: --txt)\n"
         "  -q, --quiet           no progress line and no completion message\n"
         "      --no-follow       list links to folders as entries without entering them\n"
         "      --jobs N          read folders on N threads (default: one per core; 1 reads them\n"
         "                        one at a time, as the walk comes to them)\n"
         "  -h, --help            show this help (on Windows /? too)\n"
         "      --version         show the version\n"
         "\n"
         "Ctrl-C, SIGTERM and SIGHUP cancel: the list being written is not saved, and an older file\n"
         "of its name is kept.\n"
         "Exit status: 0 done; 1 a list could not be written, TARGET could not be opened, some\n"
         "folders could not be read, or memory ran out; 2 a usage error or a wrong base path;\n"
         "128 + the signal's number when cancelled (130 Ctrl-C, 143 SIGTERM, 129 SIGHUP).\n";
}

std::string VersionText() { return "trevik-list " TREVIK_VERSION "\n"; }

} // namespace trevik::cli

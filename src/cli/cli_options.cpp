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
    {'b', "base", Takes::Value},         {'p', "pattern", Takes::Value},       {'x', "exclude", Takes::Value},
    {'s', "subfolders", Takes::Nothing}, {0, "max-depth", Takes::Value},       {'r', "relative", Takes::Nothing},
    {'d', "folders-only", Takes::Nothing}, {'S', "sort", Takes::Nothing},      {'R', "replace", Takes::Value},
    {'P', "prefix", Takes::Value},       {0, "lst", Takes::Nothing},           {0, "htm", Takes::Nothing},
    {0, "txt", Takes::Nothing},          {'o', "output", Takes::Value},        {0, "stdout", Takes::Nothing},
    {'0', "null", Takes::Nothing},       {0, "crlf", Takes::Nothing},          {'q', "quiet", Takes::Nothing},
    {0, "progress", Takes::Nothing},     {0, "no-follow", Takes::Nothing},     {0, "jobs", Takes::Value},
    {'h', "help", Takes::Nothing},       {0, "version", Takes::Nothing},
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

// A whole number from 0 up, or nothing.
std::optional<std::size_t> ParseDepth(std::string_view text) {
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// What parsing gathers before it settles the options.
struct Gathered {
  std::vector<std::string> patterns;
  bool null = false;
  bool crlf = false;
};

// Applies one option; false when it ends parsing (help, version, a bad value).
bool Apply(const OptionRow& o, const std::string& value, ParsedCommandLine& out, Gathered& gathered,
           const Messages& messages) {
  CliOptions& opt = out.options;
  const std::string_view n = o.longName;
  const auto fail = [&](std::string error) {
    out.action = ParsedCommandLine::Action::UsageError;
    out.error = std::move(error);
    return false;
  };
  if (n == "base") opt.base = value;
  else if (n == "pattern") gathered.patterns.push_back(value);
  else if (n == "exclude") opt.excludes.push_back(value);
  else if (n == "max-depth") {
    const std::optional<std::size_t> depth = ParseDepth(value);
    if (!depth) return fail(messages.Text(Say::BadMaxDepth, {value}));
    opt.maxDepth = depth;
    opt.subfolders = true;
  } else if (n == "output") {
    if (value != "-") return fail(messages.Text(Say::BadOutput, {value}));
    opt.toStdout = true;
  } else if (n == "stdout") opt.toStdout = true;
  else if (n == "null") gathered.null = true;
  else if (n == "crlf") gathered.crlf = true;
  else if (n == "progress") opt.progress = true;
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
    if (!jobs) return fail(messages.Text(Say::BadJobs, {std::to_string(kMostJobs), value}));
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

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args, const Messages& messages) {
  ParsedCommandLine out;
  Gathered gathered;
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
      if (o == nullptr) return UsageError(messages.Text(Say::UnknownOption, {"--" + name}));
      std::string value;
      if (o->takes == Takes::Value) {
        if (eq != std::string::npos) {
          value = arg.substr(eq + 1);
        } else if (i + 1 < args.size()) {
          value = args[++i];
        } else {
          return UsageError(messages.Text(Say::NeedsValue, {"--" + name}));
        }
      } else if (eq != std::string::npos) {
        return UsageError(messages.Text(Say::TakesNoValue, {"--" + name}));
      }
      if (!Apply(*o, value, out, gathered, messages)) return out;
      continue;
    }
    for (std::size_t k = 1; k < arg.size(); ++k) {
      const OptionRow* o = FindShort(arg[k]);
      if (o == nullptr) return UsageError(messages.Text(Say::UnknownOption, {std::string("-") + arg[k]}));
      std::string value;
      if (o->takes == Takes::Value) {
        if (k + 1 < arg.size()) {
          value = arg.substr(k + 1);
        } else if (i + 1 < args.size()) {
          value = args[++i];
        } else {
          return UsageError(messages.Text(Say::NeedsValue, {std::string("-") + arg[k]}));
        }
        if (!Apply(*o, value, out, gathered, messages)) return out;
        break;
      }
      if (!Apply(*o, value, out, gathered, messages)) return out;
    }
  }
  if (operands.empty()) return UsageError(messages.Text(Say::NoTarget));
  CliOptions& opt = out.options;
  // No Windows name holds a quotation mark: one left in a path is the
  // command line's quoting gone astray, said as such instead of "Invalid name".
  if constexpr (platform::NativePathSyntax() == platform::PathSyntax::Windows) {
    for (const std::string& operand : operands)
      if (operand.find('"') != std::string::npos)
        return UsageError(messages.Text(Say::QuoteInPath, {messages.Text(Say::TheTarget), operand}));
    if (opt.base.find('"') != std::string::npos)
      return UsageError(messages.Text(Say::QuoteInPath, {messages.Text(Say::TheBasePath), opt.base}));
  }
  // An empty pattern would match no name, and the run would replace a good
  // list with an empty one; an empty exclude would leave out nothing.
  for (const std::string& p : gathered.patterns)
    if (p.empty()) return UsageError(messages.Text(Say::EmptyPattern));
  for (const std::string& x : opt.excludes)
    if (x.empty()) return UsageError(messages.Text(Say::EmptyExclude));
  if (gathered.null && gathered.crlf) return UsageError(messages.Text(Say::TwoLineEnds));
  if ((gathered.null || gathered.crlf) && !opt.toStdout) return UsageError(messages.Text(Say::LineEndWithoutStdout));
  opt.stdoutEnd = gathered.null ? CliOptions::StdoutEnd::Nul
                  : gathered.crlf ? CliOptions::StdoutEnd::CrLf
                                  : CliOptions::StdoutEnd::Lf;
  if (!gathered.patterns.empty()) {
    opt.pattern = gathered.patterns.front();
    opt.morePatterns.assign(gathered.patterns.begin() + 1, gathered.patterns.end());
  }
  opt.target = operands.front();
  opt.moreTargets.assign(operands.begin() + 1, operands.end());
  return out;
}

std::vector<OptionInfo> Options() {
  std::vector<OptionInfo> options;
  for (const OptionRow& o : kOptions) options.push_back({o.shortName, std::string(o.longName), o.takes == Takes::Value});
  return options;
}

namespace {

// The parts of the help that differ between the systems: cmd keeps single
// quotes as part of a word and expands no wildcard, so its examples quote
// with double quotes, and only where a blank needs them.
constexpr std::string_view kPosixExamples =
    "  trevik-list -s -o - ~/Music | sort        the list into a pipe\n"
    "  trevik-list -s -p '*.jpg' -p '*.png' -b ~/photos ~/Pictures\n"
    "                                            several patterns, into ~/photos.txt\n"
    "  trevik-list -s -x .git -x node_modules --stdout src | head\n"
    "                                            leave folders out\n"
    "  trevik-list -s -p '*.log' -0 -o - /var/log | xargs -0 du -sh\n"
    "                                            a NUL-separated list into xargs -0\n";
constexpr std::string_view kWindowsExamples =
    "  trevik-list -s -o - \"C:\\My Folder\\\" | sort\n"
    "                                            the list into a pipe; a folder with a blank\n"
    "                                            in quotation marks, its final \\ kept\n"
    "  trevik-list -s -p *.jpg -p *.png -b \"%USERPROFILE%\\photos\" \"%USERPROFILE%\\Pictures\"\n"
    "                                            several patterns, into photos.txt\n"
    "  trevik-list -s -x .git -x node_modules --stdout src | more\n"
    "                                            leave folders out\n"
    "  trevik-list -s -S -r --lst --htm --txt -b \"D:\\Lists\\share\" \\\\server\\share\\\n"
    "                                            the three lists of a share, sorted\n";
constexpr std::string_view kPosixCancel =
    "Ctrl-C, SIGTERM and SIGHUP cancel: the list being written is not saved, and an older file\n"
    "of its name is kept.\n";
constexpr std::string_view kWindowsCancel =
    "Ctrl-C, Ctrl-Break and closing the console window cancel: the list being written is not\n"
    "saved, and an older file of its name is kept.\n";
constexpr std::string_view kPosixCancelStatus =
    "128 + the signal's number when cancelled\n"
    "(130 Ctrl-C, 143 SIGTERM, 129 SIGHUP).\n";
constexpr std::string_view kWindowsCancelStatus =
    "130 when cancelled with Ctrl-C\n"
    "or Ctrl-Break, 129 when the console window closes.\n";

} // namespace

std::string HelpText(base::PathSyntax syntax) {
  const bool windows = syntax == base::PathSyntax::Windows;
  const std::string separator(1, base::FolderSeparatorOf(syntax));
  return "Usage: trevik-list [options] TARGET...\n"
         "Lists the files under each folder TARGET, in turn, and saves the list as BASE.lst,\n"
         "BASE.htm and BASE.txt (plain lists and an HTML page of links), or gives it out on\n"
         "standard output. A relative TARGET is made a full path from the current folder.\n"
         "\n"
         "  -b, --base PATH       output base path: folder and base file name (default " + DefaultBase(syntax) + ")\n"
         "  -p, --pattern PATTERN list only entries matching PATTERN: * any run, ? one character,\n"
         "                        case ignored (default " + std::string(run::kDefaultPattern) + ", everything); given again, an entry\n"
         "                        that matches any of them is listed\n"
         "  -x, --exclude PATTERN leave out entries whose name matches PATTERN and do not enter\n"
         "                        folders whose name matches it; may be given again\n"
         "  -s, --subfolders      list the sub-folders too\n"
         "      --max-depth N     list the sub-folders N levels deep (0: TARGET alone, as without -s)\n"
         "  -r, --relative        names relative to their TARGET\n"
         "  -d, --folders-only    list folders, not entries: every folder in which PATTERN\n"
         "                        finds a plain folder entry, its own . included\n"
         "  -S, --sort            sort the list (each TARGET's part on its own)\n"
         "  -R, --replace TEXT    replace the folder separator " + separator + " by TEXT\n"
         "  -P, --prefix TEXT     put TEXT in front of every entry\n"
         "      --lst, --htm, --txt\n"
         "                        which lists to write (none given: --txt, unless -o -)\n"
         "      --stdout          give the list (as in BASE.txt) out on standard output as it is\n"
         "                        made, each line ended by LF; with --lst, --htm or --txt the files\n"
         "                        are written too\n"
         "  -o, --output OUT      OUT can only be -, standard output: -o - is --stdout\n"
         "  -0, --null            end each entry on standard output with NUL instead (xargs -0)\n"
         "      --crlf            end each line on standard output with CR LF, as in the files\n"
         "  -q, --quiet           no progress line and no completion message\n"
         "      --progress        the progress line and the completion message even with -o -\n"
         "      --no-follow       list links to folders as entries without entering them\n"
         "      --jobs N          read at most N folders at once (default: one per core, and more,\n"
         "                        up to 64, while reads wait on the file system, as on a share;\n"
         "                        1 reads them one at a time, as the walk comes to them)\n"
         "  -h, --help            show this help (on Windows /? too)\n"
         "      --version         show the version\n"
         "\n"
         "Examples:\n" +
         std::string(windows ? kWindowsExamples : kPosixExamples) +
         "\n"
         "The progress line and the completion message are shown only on a terminal, and not\n"
         "while the list goes to standard output. Messages are in Japanese where the locale's\n"
         "language is Japanese, in English otherwise.\n" +
         std::string(windows ? kWindowsCancel : kPosixCancel) +
         "Exit status: 0 done; 1 a list could not be written (a closed pipe on standard output\n"
         "included), a TARGET could not be opened, some folders could not be read, or memory ran\n"
         "out; 2 a usage error or a wrong base path; " + std::string(windows ? kWindowsCancelStatus : kPosixCancelStatus);
}

std::string VersionText() { return "trevik-list " TREVIK_VERSION "\n"; }

} // namespace trevik::cli

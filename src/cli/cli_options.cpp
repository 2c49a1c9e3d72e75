// Parsing the command line of trevik-list.
#include "cli/cli_options.h"

#include <charconv>
#include <optional>
#include <string_view>

#include "platform/separator.h"

namespace trevik::cli {

namespace {

// What parsing gathers before it settles the options.
struct Parsing {
  ParsedCommandLine& out;
  const Messages& messages;
  std::vector<std::string> patterns;
  bool null = false;
  bool crlf = false;
};

// Whether parsing goes on after an option.
enum class Next { Go, Stop };

// A usage error: parsing stops with `error`.
Next Refuse(Parsing& p, std::string error) {
  p.out.action = ParsedCommandLine::Action::UsageError;
  p.out.error = std::move(error);
  return Next::Stop;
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

// One row of the option table: its names, its value, its lines in --help
// and what it does to the options. An option with no help lines is said in
// the lines of the one before it.
struct OptionRow {
  char shortName;  // 0 when the option has no short form
  std::string_view longName;
  ValueKind value;
  std::string_view valueName;  // empty when it takes none
  // The head of its --help entry when it is not the option's own forms.
  std::string_view helpHead;
  // Its --help lines after the head, "\n" between them; "@BASE@" and
  // "@PATTERN@" stand for the defaults.
  std::string_view help;
  Next (*apply)(Parsing&, const std::string& value);
};

CliOptions& Opt(Parsing& p) { return p.out.options; }

constexpr OptionRow kOptions[] = {
    {'b', "base", ValueKind::Path, "PATH", {},
     "output base path: folder and base file name (default @BASE@)",
     [](Parsing& p, const std::string& v) { Opt(p).base = v; return Next::Go; }},
    {'p', "pattern", ValueKind::Text, "PATTERN", {},
     "list only entries matching PATTERN: * any run, ? one character,\n"
     "case ignored (default @PATTERN@, everything); given again, an entry\n"
     "that matches any of them is listed",
     [](Parsing& p, const std::string& v) { p.patterns.push_back(v); return Next::Go; }},
    {'x', "exclude", ValueKind::Text, "PATTERN", {},
     "leave out entries whose name matches PATTERN and do not enter\n"
     "folders whose name matches it; may be given again",
     [](Parsing& p, const std::string& v) { Opt(p).excludes.push_back(v); return Next::Go; }},
    {'s', "subfolders", ValueKind::None, {}, {}, "list the sub-folders too",
     [](Parsing& p, const std::string&) { Opt(p).subfolders = true; return Next::Go; }},
    {0, "max-depth", ValueKind::Number, "N", {},
     "list the sub-folders N levels deep (0: TARGET alone, as without -s)",
     [](Parsing& p, const std::string& v) {
       const std::optional<std::size_t> depth = ParseDepth(v);
       if (!depth) return Refuse(p, p.messages.Text(Say::BadMaxDepth, {v}));
       Opt(p).maxDepth = depth;
       Opt(p).subfolders = true;
       return Next::Go;
     }},
    {'r', "relative", ValueKind::None, {}, {}, "names relative to their TARGET",
     [](Parsing& p, const std::string&) { Opt(p).relative = true; return Next::Go; }},
    {'d', "folders-only", ValueKind::None, {}, {},
     "list folders, not entries: every folder in which PATTERN\n"
     "finds a plain folder entry, its own . included",
     [](Parsing& p, const std::string&) { Opt(p).foldersOnly = true; return Next::Go; }},
    {'S', "sort", ValueKind::None, {}, {}, "sort the list (each TARGET's part on its own)",
     [](Parsing& p, const std::string&) { Opt(p).sort = true; return Next::Go; }},
    {'R', "replace", ValueKind::Text, "TEXT", {}, "replace the folder separator @SEPARATOR@ by TEXT",
     [](Parsing& p, const std::string& v) { Opt(p).replacement = v; return Next::Go; }},
    {'P', "prefix", ValueKind::Text, "TEXT", {}, "put TEXT in front of every entry",
     [](Parsing& p, const std::string& v) { Opt(p).prefix = v; return Next::Go; }},
    {0, "lst", ValueKind::None, {}, "--lst, --htm, --txt", "which lists to write (none given: --txt, unless -o -)",
     [](Parsing& p, const std::string&) { Opt(p).lst = true; return Next::Go; }},
    {0, "htm", ValueKind::None, {}, {}, {},
     [](Parsing& p, const std::string&) { Opt(p).htm = true; return Next::Go; }},
    {0, "txt", ValueKind::None, {}, {}, {},
     [](Parsing& p, const std::string&) { Opt(p).txt = true; return Next::Go; }},
    {0, "csv", ValueKind::None, {}, {},
     "also write BASE.csv, a table of the files for spreadsheets: path,\n"
     "name, folder, kind, size, modified and created time (UTF-8 with a\n"
     "byte order mark; a cell that would be a formula starts with ')",
     [](Parsing& p, const std::string&) { Opt(p).csv = true; return Next::Go; }},
    {0, "csv-english", ValueKind::None, {}, {},
     "the header of BASE.csv in fixed English words, whatever the language",
     [](Parsing& p, const std::string&) { Opt(p).csvEnglish = true; return Next::Go; }},
    {0, "stdout", ValueKind::None, {}, {},
     "give the list (as in BASE.txt) out on standard output as it is\n"
     "made, each line ended by LF; with --lst, --htm or --txt the files\n"
     "are written too",
     [](Parsing& p, const std::string&) { Opt(p).toStdout = true; return Next::Go; }},
    {'o', "output", ValueKind::Stdout, "OUT", {}, "OUT can only be -, standard output: -o - is --stdout",
     [](Parsing& p, const std::string& v) {
       if (v != "-") return Refuse(p, p.messages.Text(Say::BadOutput, {v}));
       Opt(p).toStdout = true;
       return Next::Go;
     }},
    {'0', "null", ValueKind::None, {}, {}, "end each entry on standard output with NUL instead (xargs -0)",
     [](Parsing& p, const std::string&) { p.null = true; return Next::Go; }},
    {0, "crlf", ValueKind::None, {}, {}, "end each line on standard output with CR LF, as in the files",
     [](Parsing& p, const std::string&) { p.crlf = true; return Next::Go; }},
    {0, "utf8", ValueKind::None, {}, {},
     "on Windows, the list on standard output in UTF-8, not in the\n"
     "console's code page (a console shows every name either way)",
     [](Parsing& p, const std::string&) { Opt(p).utf8 = true; return Next::Go; }},
    {'q', "quiet", ValueKind::None, {}, {}, "no progress line and no completion message",
     [](Parsing& p, const std::string&) { Opt(p).quiet = true; return Next::Go; }},
    {0, "progress", ValueKind::None, {}, {}, "the progress line and the completion message even with -o -",
     [](Parsing& p, const std::string&) { Opt(p).progress = true; return Next::Go; }},
    {0, "no-follow", ValueKind::None, {}, {}, "list links to folders as entries without entering them",
     [](Parsing& p, const std::string&) { Opt(p).noFollow = true; return Next::Go; }},
    {0, "jobs", ValueKind::Number, "N", {},
     "read at most N folders at once (default: one per core, and more,\n"
     "up to 64, while reads wait on the file system, as on a share;\n"
     "1 reads them one at a time, as the walk comes to them)",
     [](Parsing& p, const std::string& v) {
       const std::optional<unsigned> jobs = ParseJobs(v);
       if (!jobs) return Refuse(p, p.messages.Text(Say::BadJobs, {std::to_string(kMostJobs), v}));
       Opt(p).jobs = *jobs;
       return Next::Go;
     }},
    {'h', "help", ValueKind::None, {}, {}, "show this help (on Windows /? too)",
     [](Parsing& p, const std::string&) {
       p.out.action = ParsedCommandLine::Action::Help;
       return Next::Stop;
     }},
    {0, "version", ValueKind::None, {}, {}, "show the version",
     [](Parsing& p, const std::string&) {
       p.out.action = ParsedCommandLine::Action::Version;
       return Next::Stop;
     }},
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

bool TakesValue(const OptionRow& o) { return o.value != ValueKind::None; }

// The options' part of --help: each entry's head, then its lines from the
// column on, the head on a line of its own when it reaches the column.
std::string OptionsHelp(base::PathSyntax syntax) {
  constexpr std::size_t kColumn = 24;
  const std::string indent(kColumn, ' ');
  std::string text;
  for (const OptionRow& o : kOptions) {
    if (o.help.empty()) continue;
    std::string head = "  ";
    if (!o.helpHead.empty()) {
      head += "    ";
      head += o.helpHead;
    } else {
      head += o.shortName != 0 ? std::string{'-', o.shortName} + ", " : std::string("    ");
      head += "--";
      head += o.longName;
      if (TakesValue(o)) {
        head += ' ';
        head += o.valueName;
      }
    }
    text += head;
    if (head.size() < kColumn) text.append(kColumn - head.size(), ' ');
    else text += "\n" + indent;
    std::string help(o.help);
    for (const auto& [mark, value] : {std::pair<std::string_view, std::string>{"@BASE@", DefaultBase(syntax)},
                                      {"@PATTERN@", std::string(run::kDefaultPattern)},
                                      {"@SEPARATOR@", std::string(1, base::FolderSeparatorOf(syntax))}})
      if (const std::size_t at = help.find(mark); at != std::string::npos) help.replace(at, mark.size(), value);
    for (std::size_t at = 0; (at = help.find('\n', at)) != std::string::npos; at += 1 + kColumn)
      help.insert(at + 1, indent);
    text += help + "\n";
  }
  return text;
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
  Parsing parsing{out, messages, {}, false, false};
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
      if (TakesValue(*o)) {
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
      if (o->apply(parsing, value) == Next::Stop) return out;
      continue;
    }
    for (std::size_t k = 1; k < arg.size(); ++k) {
      const OptionRow* o = FindShort(arg[k]);
      if (o == nullptr) return UsageError(messages.Text(Say::UnknownOption, {std::string("-") + arg[k]}));
      std::string value;
      if (TakesValue(*o)) {
        if (k + 1 < arg.size()) {
          value = arg.substr(k + 1);
        } else if (i + 1 < args.size()) {
          value = args[++i];
        } else {
          return UsageError(messages.Text(Say::NeedsValue, {std::string("-") + arg[k]}));
        }
        if (o->apply(parsing, value) == Next::Stop) return out;
        break;
      }
      if (o->apply(parsing, value) == Next::Stop) return out;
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
  for (const std::string& p : parsing.patterns)
    if (p.empty()) return UsageError(messages.Text(Say::EmptyPattern));
  for (const std::string& x : opt.excludes)
    if (x.empty()) return UsageError(messages.Text(Say::EmptyExclude));
  if (parsing.null && parsing.crlf) return UsageError(messages.Text(Say::TwoLineEnds));
  if ((parsing.null || parsing.crlf) && !opt.toStdout) return UsageError(messages.Text(Say::LineEndWithoutStdout));
  opt.stdoutEnd = parsing.null ? CliOptions::StdoutEnd::Nul
                  : parsing.crlf ? CliOptions::StdoutEnd::CrLf
                                  : CliOptions::StdoutEnd::Lf;
  if (!parsing.patterns.empty()) opt.patterns = std::move(parsing.patterns);
  opt.targets = std::move(operands);
  return out;
}

std::vector<OptionInfo> Options() {
  std::vector<OptionInfo> options;
  for (const OptionRow& o : kOptions)
    options.push_back({o.shortName, std::string(o.longName), TakesValue(o), o.value, std::string(o.valueName)});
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
  return "Usage: trevik-list [options] TARGET...\n"
         "Lists the files under each folder TARGET, in turn, and saves the list as BASE.lst,\n"
         "BASE.htm and BASE.txt (plain lists and an HTML page of links), or gives it out on\n"
         "standard output. A relative TARGET is made a full path from the current folder.\n"
         "\n" +
         OptionsHelp(syntax) +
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

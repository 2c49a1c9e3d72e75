// The command line of trevik-list, parsed into the fields of a window.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/cli_messages.h"
#include "platform/separator.h"
#include "run/defaults.h"

namespace trevik::cli {

/// The most threads --jobs may ask for: more than this only wait on one
/// another.
inline constexpr unsigned kMostJobs = 1024;

/// The base path when none is given: the window's base name, in the current
/// folder, written in the paths of `syntax`.
inline std::string DefaultBase(base::PathSyntax syntax = platform::NativePathSyntax()) {
  return "." + std::string(1, base::FolderSeparatorOf(syntax)) + std::string(run::kDefaultBaseName);
}

/// What the command line asks for; the defaults are the window's.
struct CliOptions {
  /// The folders to list, in the order given; never empty once parsed.
  std::vector<std::string> targets;
  std::string base = DefaultBase();
  /// An entry is listed when any of these matches its name; never empty.
  std::vector<std::string> patterns{std::string(run::kDefaultPattern)};
  /// Names left out: such entries are not listed, such folders not entered.
  std::vector<std::string> excludes;
  /// How deep entries are listed, counted as find's -maxdepth and fd's
  /// --max-depth count: 1 the target's own entries, 2 its sub-folders' too,
  /// and so on (never 0); given, it lists sub-folders.
  std::optional<std::size_t> maxDepth;
  /// Enter the sub-folders whose names begin with "." too.
  bool hidden = false;
  /// The plain list on standard output as well (-o -).
  bool toStdout = false;
  /// What ends a line of the list on standard output.
  enum class StdoutEnd { Lf, Nul, CrLf } stdoutEnd = StdoutEnd::Lf;
  /// On Windows, the list on standard output in UTF-8 whatever the
  /// console's code page.
  bool utf8 = false;
  /// The progress line and the completion message even when the list goes
  /// to standard output.
  bool progress = false;
  bool subfolders = false;
  bool relative = false;
  bool foldersOnly = false;
  bool sort = false;
  std::optional<std::string> replacement;  ///< replace the folder separator by this text
  std::string prefix;
  bool lst = false;
  bool htm = false;
  bool txt = false;
  /// The table of the files, BASE.csv; its header in fixed English words.
  bool csv = false;
  bool csvEnglish = false;
  /// BASE.csv in the system code page, without a byte order mark.
  bool csvAnsi = false;
  /// The index page, BASE.index.html.
  bool index = false;
  bool quiet = false;
  /// List links to folders as entries instead of entering them.
  bool noFollow = false;
  /// Threads that read folders: 1 reads them one at a time as the walk
  /// comes to them; 0 (the default) one per core.
  unsigned jobs = 0;
};

/// The result of parsing: options to run, a text to print and stop, or an error.
struct ParsedCommandLine {
  enum class Action { Run, Help, Version, UsageError };
  Action action = Action::Run;
  CliOptions options;
  std::string error;  ///< for UsageError: what is wrong, one line
};

/// Parses the arguments after the program's name. Short options may be
/// grouped (-srS) and take their value attached or as the next argument; long
/// options take theirs after "=" or as the next argument; "--" ends options.
/// -p and -x may come more than once; every operand is a target. A usage
/// error is said in `messages`' language.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args,
                                   const Messages& messages = Messages(platform::MessageLanguage::English));

/// What an option's value is, so that a shell completion knows what to offer.
enum class ValueKind {
  None,    ///< the option takes no value
  Path,    ///< a file or folder path
  Text,    ///< free text, such as a pattern
  Number,  ///< a whole number
  Stdout,  ///< "-", standard output, the one value
};

/// One option that ParseCommandLine() knows.
struct OptionInfo {
  char shortName = 0;    ///< 0 when the option has no short form
  std::string longName;  ///< without the leading "--"
  bool takesValue = false;
  ValueKind value = ValueKind::None;
  std::string valueName;  ///< as --help names the value ("PATH"); empty for none
  /// Its lines of --help in English, "\n" between them, the defaults in the
  /// native syntax; for an option said in the lines of the one before it
  /// (--htm, --txt), those lines.
  std::string help;
};

/// Every option, in the order of --help. The one table of the options: the
/// parser reads by it, and --help, the manual page's options and the shell
/// completion's are made from it (cli/option_pages.h).
std::vector<OptionInfo> Options();

/// The text of --help in English, its paths, examples and quoting those of
/// `syntax`'s system (cmd's on Windows).
std::string HelpText(base::PathSyntax syntax = platform::NativePathSyntax());
/// The same in `messages`' language.
std::string HelpText(const Messages& messages, base::PathSyntax syntax = platform::NativePathSyntax());
/// The text of --version.
std::string VersionText();

} // namespace trevik::cli

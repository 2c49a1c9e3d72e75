// Parsing the command line of trevik-list.
#include "cli/cli_options.h"

#include <charconv>
#include <optional>
#include <string_view>

#include "platform/name_form.h"
#include "platform/separator.h"

namespace trevik::cli {

namespace {

// What parsing gathers before it settles the options.
struct Parsing {
  // Refers to the result that ParseCommandLine() returns, so what a row's apply writes here is
  // already in place when it answers Stop and the parser returns at once.
  ParsedCommandLine& out;
  const Messages& messages;
  // Kept apart from options.patterns, which starts out holding the default pattern. Appending
  // there would leave the default among the patterns, and since any match lists an entry, -p
  // '*.jpg' would still list everything.
  std::vector<std::string> patterns;
  // This flag and crlf wait here until all arguments are read, because whether they clash or lack
  // standard output does not depend on order: "-0 -o -" is as good as "-o - -0".
  bool null = false;
  bool crlf = false;
};

// Whether parsing goes on after an option.
enum class Next { Go, Stop };

// A usage error: parsing stops with `error`.
Next Refuse(Parsing& p, std::string error) {
  // Used by the apply functions, which can only answer Go or Stop; the error itself travels in
  // p.out. Options set before the refusal stay in p.out.options, so a caller must look at action
  // before using them.
  p.out.action = ParsedCommandLine::Action::UsageError;
  p.out.error = std::move(error);
  return Next::Stop;
}

// A whole number from 1 to kMostJobs, or nothing.
std::optional<unsigned> ParseJobs(std::string_view text) {
  unsigned value = 0;
  // from_chars skips no blanks and takes no "+", and for an unsigned type no "-" either. It stops
  // at the first character that is no digit, so "8x" reads 8 with end on the "x", which the
  // comparison with the end of the text then refuses. Empty text and a number too large for the
  // type come back as an error.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Zero is refused although CliOptions::jobs uses it, since there it means that no number was
  // given. So "1" and "1024" pass, "0" and "1025" do not.
  if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > kMostJobs) return std::nullopt;
  return value;
}

// A whole number from 0 up, or nothing.
std::optional<std::size_t> ParseDepth(std::string_view text) {
  std::size_t value = 0;
  // Unlike ParseJobs(), this lets 0 through, so that the --max-depth row can answer it with a
  // message of its own instead of the one for text that is no number.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// One row of the option table: its names, its value, its lines in --help
// and what it does to the options. An option with no help lines is said in
// the lines of the one before it.
struct OptionRow {
  // Short names are compared as they are, so case tells options apart: -s and -S, -p and -P, -r
  // and -R, -h and -H are different rows.
  char shortName;  // 0 when the option has no short form
  std::string_view longName;
  ValueKind value;
  std::string_view valueName;  // empty when it takes none
  // The head of its --help entry when it is not the option's own forms.
  std::string_view helpHead;
  // Its --help lines after the head, "\n" between them; "@BASE@" and
  // "@PATTERN@" stand for the defaults.
  std::string_view help;
  // The same lines for a Japanese reader, UTF-8.
  std::string_view helpJa;
  // A plain function pointer, so the lambdas in the table can capture nothing and reach everything
  // through Parsing. The value is an empty string for an option that takes none. Whoever returns
  // Stop must have set out.action first, because the parser then returns the result without
  // looking further.
  Next (*apply)(Parsing&, const std::string& value);
};

// Only shortens the rows below: what they set goes straight into the result, so for an option with
// a single value the last one given wins, while patterns and excludes gather.
CliOptions& Opt(Parsing& p) { return p.out.options; }

// The order of the rows is the order of --help and of Options(). A row without help lines must
// directly follow the row whose lines cover it, as --htm and --txt follow --lst, because Options()
// hands it the last lines it has seen. A new option needs its English and Japanese lines together,
// since OptionsHelp() decides by the English ones whether to show an entry at all.
constexpr OptionRow kOptions[] = {
    {'b', "base", ValueKind::Path, "PATH", {},
     "output base path: folder and base file name (default @BASE@)",
     "保存先のパス: フォルダと拡張子なしのファイル名（既定 @BASE@）",
     [](Parsing& p, const std::string& v) { Opt(p).base = v; return Next::Go; }},
    {'p', "pattern", ValueKind::Text, "PATTERN", {},
     "list only entries matching PATTERN: * any run, ? one character,\n"
     "case ignored (default @PATTERN@, everything); given again, an entry\n"
     "that matches any of them is listed",
     "PATTERN に一致するエントリのみリストする: * は任意の文字列、\n"
     "? は任意の 1 文字、大文字と小文字は区別しない（既定 @PATTERN@、\n"
     "すべて）。複数指定すると、どれかに一致するエントリをリストする",
     [](Parsing& p, const std::string& v) { p.patterns.push_back(v); return Next::Go; }},
    {'x', "exclude", ValueKind::Text, "PATTERN", {},
     "leave out entries whose name matches PATTERN and do not enter\n"
     "folders whose name matches it (a name, never a path with @SEPARATOR@);\n"
     "may be given again",
     "名前が PATTERN に一致するエントリを除き、そのフォルダに入らない\n"
     "（パスではなく名前。@SEPARATOR@ は含まない）。複数指定できる",
     [](Parsing& p, const std::string& v) { Opt(p).excludes.push_back(v); return Next::Go; }},
    {'s', "subfolders", ValueKind::None, {}, {}, "list the sub-folders too",
     "サブフォルダもリストする",
     [](Parsing& p, const std::string&) { Opt(p).subfolders = true; return Next::Go; }},
    {0, "max-depth", ValueKind::Number, "N", {},
     "list the sub-folders, entries N levels deep at most, as\n"
     "find -maxdepth N: 1 TARGET's own entries, 2 its sub-folders' too",
     "サブフォルダもリストする。find -maxdepth N と同じく N 階層まで:\n"
     "1 は TARGET 自身のエントリ、2 はそのサブフォルダのエントリまで",
     [](Parsing& p, const std::string& v) {
       const std::optional<std::size_t> depth = ParseDepth(v);
       // The text is quoted back as it was typed, so "--max-depth=-1" and "--max-depth 2x" both
       // name the value that could not be read.
       if (!depth) return Refuse(p, p.messages.Text(Say::BadMaxDepth, {v}));
       // find lists the target itself at 0, and fd nothing; a list never
       // holds its target, so 0 could only replace a good list with an empty one.
       if (*depth == 0) return Refuse(p, p.messages.Text(Say::MaxDepthZero));
       Opt(p).maxDepth = depth;
       // A depth implies -s, so "--max-depth 2" alone goes into the sub-folders. Nothing resets
       // the flag afterwards, and it is set for a depth of 1 too, where maxDepth alone holds the
       // list to the target's own entries.
       Opt(p).subfolders = true;
       return Next::Go;
     }},
    {'H', "hidden", ValueKind::None, {}, {}, "enter the sub-folders whose names begin with . too",
     "名前が . で始まるサブフォルダにも入る",
     [](Parsing& p, const std::string&) { Opt(p).hidden = true; return Next::Go; }},
    {'r', "relative", ValueKind::None, {}, {}, "names relative to their TARGET",
     "TARGET からの相対パスで書く",
     [](Parsing& p, const std::string&) { Opt(p).relative = true; return Next::Go; }},
    {'d', "folders-only", ValueKind::None, {}, {},
     "list folders, not entries: every folder in which PATTERN\n"
     "finds a plain folder entry, its own . included",
     "エントリではなくフォルダをリストする: PATTERN がフォルダの\n"
     "エントリ（自身の . を含む）を見つけたフォルダすべて",
     [](Parsing& p, const std::string&) { Opt(p).foldersOnly = true; return Next::Go; }},
    {'S', "sort", ValueKind::None, {}, {}, "sort the list (each TARGET's part on its own)",
     "リストをソートする（TARGET ごとに）",
     [](Parsing& p, const std::string&) { Opt(p).sort = true; return Next::Go; }},
    {'R', "replace", ValueKind::Text, "TEXT", {}, "replace the folder separator @SEPARATOR@ by TEXT",
     "フォルダの区切り文字 @SEPARATOR@ を TEXT に変換する",
     [](Parsing& p, const std::string& v) { Opt(p).replacement = v; return Next::Go; }},
    {'P', "prefix", ValueKind::Text, "TEXT", {}, "put TEXT in front of every entry",
     "各エントリの前に TEXT を付加する",
     [](Parsing& p, const std::string& v) { Opt(p).prefix = v; return Next::Go; }},
    {0, "lst", ValueKind::None, {}, "--lst, --htm, --txt", "which lists to write (none given: --txt, unless -o -)",
     "作成するリスト（指定がなければ --txt、-o - のときはなし）",
     [](Parsing& p, const std::string&) { Opt(p).lst = true; return Next::Go; }},
    {0, "htm", ValueKind::None, {}, {}, {}, {},
     [](Parsing& p, const std::string&) { Opt(p).htm = true; return Next::Go; }},
    {0, "txt", ValueKind::None, {}, {}, {}, {},
     [](Parsing& p, const std::string&) { Opt(p).txt = true; return Next::Go; }},
    {0, "csv", ValueKind::None, {}, {},
     "also write BASE.csv, a table of the files for spreadsheets: path,\n"
     "name, folder, kind, size, modified and created time (UTF-8 with a\n"
     "byte order mark; a cell that would be a formula starts with ')",
     "BASE.csv（表計算ソフト向けのファイルの表）も書く: パス、名前、\n"
     "フォルダ、種類、サイズ、更新日時と作成日時（BOM 付き UTF-8。\n"
     "数式と読まれるセルは ' で始める）",
     [](Parsing& p, const std::string&) { Opt(p).csv = true; return Next::Go; }},
    {0, "csv-english", ValueKind::None, {}, {},
     "the header of BASE.csv in fixed English words, whatever the language",
     "BASE.csv の見出しを言語によらず決まった英語にする",
     [](Parsing& p, const std::string&) { Opt(p).csvEnglish = true; return Next::Go; }},
    {0, "csv-ansi", ValueKind::None, {}, {},
     "BASE.csv in the system code page without a byte order mark, as\n"
     "the lists (on Windows the ANSI code page: names it cannot hold get ?\n"
     "and are named)",
     "BASE.csv を BOM なしでリストと同じシステムのコードページで書く\n"
     "（Windows では ANSI コードページ。表せない名前は ? になり、報告される）",
     [](Parsing& p, const std::string&) { Opt(p).csvAnsi = true; return Next::Go; }},
    {0, "index", ValueKind::None, {}, {},
     "also write BASE.index.html, a page of the whole list for browsers:\n"
     "the tree of folders with the files and bytes below each, the files\n"
     "with size and date, a search by name or pattern; links relative\n"
     "to the page (with -P built on TEXT)",
     "BASE.index.html（ブラウザで見る一覧の索引）も書く: フォルダの\n"
     "ツリーと各フォルダ以下のファイル数・バイト数、サイズと日時つきの\n"
     "ファイル、名前かパターンでの検索。リンクはページからの相対パス\n"
     "（-P があれば TEXT をもとに作る）",
     [](Parsing& p, const std::string&) { Opt(p).index = true; return Next::Go; }},
    {0, "stdout", ValueKind::None, {}, {},
     "give the list (as in BASE.txt) out on standard output as it is\n"
     "made, each line ended by LF; with --lst, --htm or --txt the files\n"
     "are written too",
     "リスト（BASE.txt と同じ）を作りながら標準出力に出力する。各行は\n"
     "LF で終わる。--lst、--htm、--txt があればファイルも作成する",
     [](Parsing& p, const std::string&) { Opt(p).toStdout = true; return Next::Go; }},
    {'o', "output", ValueKind::Stdout, "OUT", {}, "OUT can only be -, standard output: -o - is --stdout",
     "OUT は標準出力の - のみ: -o - は --stdout と同じ",
     [](Parsing& p, const std::string& v) {
       // A value other than "-" is refused rather than taken as a file name; files are named by
       // -b. Attached and separate forms reach this alike: "-o-", "-o -" and "--output=-" all pass
       // "-".
       if (v != "-") return Refuse(p, p.messages.Text(Say::BadOutput, {v}));
       Opt(p).toStdout = true;
       return Next::Go;
     }},
    {'0', "null", ValueKind::None, {}, {}, "end each entry on standard output with NUL instead (xargs -0)",
     "標準出力の各エントリを LF ではなく NUL で終える（xargs -0 用）",
     [](Parsing& p, const std::string&) { p.null = true; return Next::Go; }},
    {0, "crlf", ValueKind::None, {}, {}, "end each line on standard output with CR LF, as in the files",
     "標準出力の各行をファイルと同じく CR LF で終える",
     [](Parsing& p, const std::string&) { p.crlf = true; return Next::Go; }},
    {0, "utf8", ValueKind::None, {}, {},
     "on Windows, the list on standard output in UTF-8, not in the\n"
     "console's code page (a console shows every name either way)",
     "Windows で、標準出力のリストをコンソールのコードページではなく\n"
     "UTF-8 で出力する（コンソールにはどちらでもすべての名前が表示される）",
     [](Parsing& p, const std::string&) { Opt(p).utf8 = true; return Next::Go; }},
    {'q', "quiet", ValueKind::None, {}, {},
     "no progress line, no completion message and no line on where\n"
     "the list went",
     "進行状況の行、完了のメッセージ、保存先を示す行を出さない",
     [](Parsing& p, const std::string&) { Opt(p).quiet = true; return Next::Go; }},
    {0, "progress", ValueKind::None, {}, {}, "the progress line and the completion message even with -o -",
     "-o - のときも進行状況の行と完了のメッセージを出す",
     [](Parsing& p, const std::string&) { Opt(p).progress = true; return Next::Go; }},
    {0, "no-follow", ValueKind::None, {}, {}, "list links to folders as entries without entering them",
     "フォルダへのリンクに入らず、エントリとしてリストする",
     [](Parsing& p, const std::string&) { Opt(p).noFollow = true; return Next::Go; }},
    {0, "jobs", ValueKind::Number, "N", {},
     "read at most N folders at once (default: one per core, and more,\n"
     "up to 64, while reads wait on the file system, as on a share;\n"
     "1 reads them one at a time, as the walk comes to them)",
     "同時に読むフォルダを N 個までにする（既定: コアごとに 1 個、\n"
     "共有フォルダのように読み込みを待つ間は 64 個まで増やす。\n"
     "1 は巡回が来たときに 1 個ずつ読む）",
     [](Parsing& p, const std::string& v) {
       const std::optional<unsigned> jobs = ParseJobs(v);
       // The string made by to_string lives until the whole expression is done, so the view of it
       // in the argument list is still good while Text() fills the marks. The limit goes first,
       // then the value, in the order BadJobs names them.
       if (!jobs) return Refuse(p, p.messages.Text(Say::BadJobs, {std::to_string(kMostJobs), v}));
       Opt(p).jobs = *jobs;
       return Next::Go;
     }},
    {'h', "help", ValueKind::None, {}, {}, "show this help (on Windows /? too)",
     "このヘルプを表示する（Windows では /? も）",
     [](Parsing& p, const std::string&) {
       // Stops at once, so the checks after the loop never run and help needs no target. An error
       // further left still comes first: "-hZ" shows the help, "-Zh" reports the unknown -Z.
       p.out.action = ParsedCommandLine::Action::Help;
       return Next::Stop;
     }},
    {0, "version", ValueKind::None, {}, {}, "show the version",
     "バージョンを表示する",
     [](Parsing& p, const std::string&) {
       // Works as --help does; of the two, the one further left on the command line is answered.
       p.out.action = ParsedCommandLine::Action::Version;
       return Next::Stop;
     }},
};

// Returns a pointer into the constant table, good for the whole run, or null when no row has this
// letter; the parser turns null into a usage error.
const OptionRow* FindShort(char c) {
  for (const OptionRow& o : kOptions)
    if (o.shortName == c) return &o;
  return nullptr;
}

// The whole name must match: "--sub" is not taken for --subfolders. An empty name, as "--=x"
// gives, matches no row and is refused as unknown.
const OptionRow* FindLong(std::string_view name) {
  for (const OptionRow& o : kOptions)
    if (o.longName == name) return &o;
  return nullptr;
}

// The value's kind is the one source for this, so a row cannot say that it takes a value and leave
// its kind as None. ValueKind::Stdout counts too, though "-" is all that option accepts.
bool TakesValue(const OptionRow& o) { return o.value != ValueKind::None; }

// An option's --help lines with the defaults of `syntax` in place of their marks.
std::string FilledHelp(std::string_view lines, base::PathSyntax syntax) {
  std::string help(lines);
  // The first pair spells out the type that the other two entries are converted to. Each mark is
  // looked for once and only its first place is filled, so a row's help may hold a given mark one
  // time at most; a second one would be printed as it stands.
  for (const auto& [mark, value] : {std::pair<std::string_view, std::string>{"@BASE@", DefaultBase(syntax)},
                                    {"@PATTERN@", std::string(run::kDefaultPattern)},
                                    {"@SEPARATOR@", std::string(1, base::FolderSeparatorOf(syntax))}})
    if (const std::size_t at = help.find(mark); at != std::string::npos) help.replace(at, mark.size(), value);
  return help;
}

// The options' part of --help: each entry's head, then its lines from the
// column on, the head on a line of its own when it reaches the column.
std::string OptionsHelp(base::PathSyntax syntax, bool japanese) {
  // Heads consist of ASCII in both languages, so their size in bytes is also their width on screen
  // and can be measured against this column.
  constexpr std::size_t kColumn = 24;
  const std::string indent(kColumn, ' ');
  std::string text;
  for (const OptionRow& o : kOptions) {
    // Rows without lines of their own, --htm and --txt, are already named in the head of --lst.
    if (o.help.empty()) continue;
    const std::string_view lines = japanese ? o.helpJa : o.help;
    std::string head = "  ";
    if (!o.helpHead.empty()) {
      // With the two blanks already there this makes six, which puts the text under the long names
      // of the other entries.
      head += "    ";
      head += o.helpHead;
    } else {
      // An option without a short form gets four blanks, the width of "-s, ", so that all long
      // names start in the same column.
      head += o.shortName != 0 ? std::string{'-', o.shortName} + ", " : std::string("    ");
      head += "--";
      head += o.longName;
      if (TakesValue(o)) {
        head += ' ';
        head += o.valueName;
      }
    }
    text += head;
    // "  -x, --exclude PATTERN" is 23 characters and gets one blank. "      --lst, --htm, --txt"
    // is 25, past the column, so its text starts on the next line. A head of exactly 24 also
    // breaks, as no blank would be left between it and the text.
    if (head.size() < kColumn) text.append(kColumn - head.size(), ' ');
    else text += "\n" + indent;
    std::string help = FilledHelp(lines, syntax);
    // Indents every line after the first. The step of 1 + 24 passes the line break and the blanks
    // just inserted, so the search goes on in the text itself. In UTF-8 the byte of a line break
    // is never part of another character, so this holds for the Japanese lines too.
    for (std::size_t at = 0; (at = help.find('\n', at)) != std::string::npos; at += 1 + kColumn)
      help.insert(at + 1, indent);
    text += help + "\n";
  }
  return text;
}

// Starts from a fresh result, so unlike Refuse() it hands back none of the options read before the
// error, only their defaults.
ParsedCommandLine UsageError(std::string message) {
  ParsedCommandLine out;
  out.action = ParsedCommandLine::Action::UsageError;
  out.error = std::move(message);
  return out;
}

} // namespace

// Works in two passes. The loop reads the arguments from left to right, lets each option's row
// change the result and stops at the first error, or at help or version. What depends on several
// arguments together is checked after it, in a fixed order whatever the order on the command line.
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
    // A lone "-" and an empty argument are shorter than two characters and count as targets.
    // Targets and options may be mixed, so "src -s" equals "-s src".
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      // Only the first "--" gets here. After it the test above takes every argument as a target,
      // so "-- -s --" names two targets, "-s" and "--".
      optionsEnded = true;
      continue;
    }
    if (arg[1] == '-') {
      // The first "=" ends the name and later ones belong to the value: "--prefix=a=b" gives
      // "a=b". The argument begins with "--", so eq is at least 2 and eq - 2 cannot wrap around.
      const std::size_t eq = arg.find('=');
      const std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
      const OptionRow* o = FindLong(name);
      if (o == nullptr) return UsageError(messages.Text(Say::UnknownOption, {"--" + name}));
      std::string value;
      if (TakesValue(*o)) {
        if (eq != std::string::npos) {
          // With "=" present the value is settled even when nothing follows it: "--replace="
          // replaces the separator by empty text and does not reach for the next argument.
          value = arg.substr(eq + 1);
        } else if (i + 1 < args.size()) {
          // The next argument is taken whatever it looks like, so "--prefix -x" sets the prefix
          // "-x" and "--prefix --" does not end the options. Advancing i keeps the loop from
          // reading it a second time.
          value = args[++i];
        } else {
          return UsageError(messages.Text(Say::NeedsValue, {"--" + name}));
        }
      } else if (eq != std::string::npos) {
        // A value on a switch is refused rather than dropped; otherwise "--sort=no" would turn
        // sorting on.
        return UsageError(messages.Text(Say::TakesNoValue, {"--" + name}));
      }
      if (o->apply(parsing, value) == Next::Stop) return out;
      continue;
    }
    // Walks the letters of a group. "-srS" sets three switches; "-sp*.jpg" sets -s, then gives -p
    // the rest, "*.jpg". An "=" has no meaning here, so "-p=x" has the value "=x".
    for (std::size_t k = 1; k < arg.size(); ++k) {
      const OptionRow* o = FindShort(arg[k]);
      if (o == nullptr) return UsageError(messages.Text(Say::UnknownOption, {std::string("-") + arg[k]}));
      std::string value;
      if (TakesValue(*o)) {
        if (k + 1 < arg.size()) {
          value = arg.substr(k + 1);
        } else if (i + 1 < args.size()) {
          // Used when the letter with a value is the last of its group, as in "-sp '*.jpg'". arg
          // still refers to the group itself after i moves on, which the loop's condition and
          // messages rely on.
          value = args[++i];
        } else {
          return UsageError(messages.Text(Say::NeedsValue, {std::string("-") + arg[k]}));
        }
        if (o->apply(parsing, value) == Next::Stop) return out;
        // What is left of the argument was the value, so it must not be read as more option
        // letters: in "-xs" the "s" is the name to leave out, not --subfolders.
        break;
      }
      if (o->apply(parsing, value) == Next::Stop) return out;
    }
  }
  // Comes before the other checks, so a command line with no target and an empty pattern is told
  // about the target.
  if (operands.empty()) return UsageError(messages.Text(Say::NoTarget));
  // A reference into the result, so the settling below changes what is returned.
  CliOptions& opt = out.options;
  // No Windows name holds a quotation mark: one left in a path is the
  // command line's quoting gone astray, said as such instead of "Invalid name".
  if constexpr (platform::NativePathSyntax() == platform::PathSyntax::Windows) {
    for (const std::string& operand : operands)
      if (operand.find('"') != std::string::npos)
        return UsageError(messages.Text(Say::QuoteInPath, {messages.Text(Say::TheTarget), operand}));
    // The same test as for the targets; only the name of the field in the message differs, and
    // that name is itself a message, so it follows the reader's language.
    if (opt.base.find('"') != std::string::npos)
      return UsageError(messages.Text(Say::QuoteInPath, {messages.Text(Say::TheBasePath), opt.base}));
  }
  // An empty pattern would match no name, and the run would replace a good
  // list with an empty one; an empty exclude would leave out nothing.
  for (const std::string& p : parsing.patterns)
    if (p.empty()) return UsageError(messages.Text(Say::EmptyPattern));
  // Excludes went straight into the options, whereas patterns are still in parsing at this point;
  // both are checked before the result can be returned as one to run.
  for (const std::string& x : opt.excludes) {
    if (x.empty()) return UsageError(messages.Text(Say::EmptyExclude));
    // A name never holds the separator: such an exclude, a path to leave
    // out, would silently leave out nothing.
    if (x.find(platform::kFolderSeparator) != std::string::npos)
      return UsageError(messages.Text(Say::ExcludeWithSeparator, {platform::kFolderSeparatorText, x}));
    // Windows takes "/" as a separator beside "\", so an exclude such as "src/old" is a path there
    // as well and is refused with the character that was really typed.
    if constexpr (platform::NativePathSyntax() == platform::PathSyntax::Windows) {
      if (x.find('/') != std::string::npos) return UsageError(messages.Text(Say::ExcludeWithSeparator, {"/", x}));
    }
  }
  // Tested before the need for standard output, so "-0 --crlf" without --stdout is told of the
  // clash first.
  if (parsing.null && parsing.crlf) return UsageError(messages.Text(Say::TwoLineEnds));
  // Either option alone would change nothing in the files, so it is an error unless --stdout or -o
  // - was given somewhere on the line.
  if ((parsing.null || parsing.crlf) && !opt.toStdout) return UsageError(messages.Text(Say::LineEndWithoutStdout));
  // At most one of the two flags is set here, so the order of the choice does not matter; with
  // neither, lines end in LF.
  opt.stdoutEnd = parsing.null ? CliOptions::StdoutEnd::Nul
                  : parsing.crlf ? CliOptions::StdoutEnd::CrLf
                                  : CliOptions::StdoutEnd::Lf;
  // Replaces the default as a whole, and only when -p was given. That keeps the list of patterns
  // from ever being empty in a result to run.
  if (!parsing.patterns.empty()) opt.patterns = std::move(parsing.patterns);
  // The targets go in as typed and in order, duplicates included. When none of --lst, --htm and
  // --txt was given, all three flags are still false here: the choice of --txt that the help
  // describes is left to the code that runs the options.
  opt.targets = std::move(operands);
  return out;
}

std::vector<OptionInfo> Options() {
  std::vector<OptionInfo> options;
  // Carries the last help lines seen from row to row, which is how --htm and --txt come to show
  // those of --lst.
  std::string_view help;
  for (const OptionRow& o : kOptions) {
    if (!o.help.empty()) help = o.help;
    // The help is in English and filled for the system the program is built for, without the
    // indent and the head that OptionsHelp() adds.
    options.push_back({o.shortName, std::string(o.longName), TakesValue(o), o.value, std::string(o.valueName),
                       FilledHelp(help, platform::NativePathSyntax())});
  }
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
// Explanations start in column 44, on a line of their own where the command is too long.
// Backslashes are doubled for the compiler: the last command prints as \\server\share\.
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
// The same parts for a Japanese reader, UTF-8.
constexpr std::string_view kPosixExamplesJa =
    "  trevik-list -s -o - ~/Music | sort        リストをパイプへ\n"
    "  trevik-list -s -p '*.jpg' -p '*.png' -b ~/photos ~/Pictures\n"
    "                                            複数のパターンで ~/photos.txt へ\n"
    "  trevik-list -s -x .git -x node_modules --stdout src | head\n"
    "                                            フォルダを除く\n"
    "  trevik-list -s -p '*.log' -0 -o - /var/log | xargs -0 du -sh\n"
    "                                            NUL 区切りのリストを xargs -0 へ\n";
// The commands are the same as in kWindowsExamples and only the explanations are translated, so a
// changed command has to be changed in both.
constexpr std::string_view kWindowsExamplesJa =
    "  trevik-list -s -o - \"C:\\My Folder\\\" | sort\n"
    "                                            リストをパイプへ。空白を含むフォルダは\n"
    "                                            引用符で囲み、最後の \\ を残す\n"
    "  trevik-list -s -p *.jpg -p *.png -b \"%USERPROFILE%\\photos\" \"%USERPROFILE%\\Pictures\"\n"
    "                                            複数のパターンで photos.txt へ\n"
    "  trevik-list -s -x .git -x node_modules --stdout src | more\n"
    "                                            フォルダを除く\n"
    "  trevik-list -s -S -r --lst --htm --txt -b \"D:\\Lists\\share\" \\\\server\\share\\\n"
    "                                            共有フォルダの 3 つのリストをソートして\n";
// Like its English counterpart, this holds whole lines, each ended, because the exit statuses
// follow it at the start of a line.
constexpr std::string_view kPosixCancelJa =
    "Ctrl-C、SIGTERM、SIGHUP で中止します: 書き出し中のリストは保存せず、同じ名前の\n"
    "古いファイルは残ります。\n";
constexpr std::string_view kWindowsCancelJa =
    "Ctrl-C、Ctrl-Break、コンソールウィンドウを閉じると中止します: 書き出し中のリストは\n"
    "保存せず、同じ名前の古いファイルは残ります。\n";
// Begins in the middle of a line, right after the text on status 2, and closes the help with the
// final line break.
constexpr std::string_view kPosixCancelStatusJa =
    "中止したときは 128 + シグナルの番号\n"
    "（Ctrl-C は 130、SIGTERM は 143、SIGHUP は 129）。\n";
constexpr std::string_view kWindowsCancelStatusJa =
    "Ctrl-C か Ctrl-Break で中止したときは 130、\n"
    "コンソールウィンドウを閉じたときは 129。\n";

constexpr std::string_view kPosixCancel =
    "Ctrl-C, SIGTERM and SIGHUP cancel: the list being written is not saved, and an older file\n"
    "of its name is kept.\n";
constexpr std::string_view kWindowsCancel =
    "Ctrl-C, Ctrl-Break and closing the console window cancel: the list being written is not\n"
    "saved, and an older file of its name is kept.\n";
// A signal's number is added to 128: SIGINT from Ctrl-C is 2 and gives 130, SIGTERM is 15 and
// gives 143, SIGHUP is 1 and gives 129.
constexpr std::string_view kPosixCancelStatus =
    "128 + the signal's number when cancelled\n"
    "(130 Ctrl-C, 143 SIGTERM, 129 SIGHUP).\n";
// Windows has the same numbers for the matching events, 130 for the keys and 129 for the closed
// window, so a script can test for them on either system.
constexpr std::string_view kWindowsCancelStatus =
    "130 when cancelled with Ctrl-C\n"
    "or Ctrl-Break, 129 when the console window closes.\n";

} // namespace

std::string HelpText(base::PathSyntax syntax) {
  // The system is chosen by the argument and not by the build, so the help of either one can be
  // made on the other. The constants are views and are wrapped in std::string so that "+" can join
  // them.
  const bool windows = syntax == base::PathSyntax::Windows;
  return "Usage: trevik-list [options] TARGET...\n"
         "Lists the files under each folder TARGET, in turn, and saves the list as BASE.lst,\n"
         "BASE.htm and BASE.txt (plain lists and an HTML page of links), or gives it out on\n"
         "standard output. A relative TARGET is made a full path from the current folder.\n"
         "\n" +
         OptionsHelp(syntax, false) +
         "\n"
         "Examples:\n" +
         std::string(windows ? kWindowsExamples : kPosixExamples) +
         "\n"
         "Sub-folders whose names begin with . are not entered unless -H is given; the\n"
         "completion message counts them. The progress line and the completion message are\n"
         "shown only on a terminal, and not while the list goes to standard output. When the\n"
         "list goes to a file and standard output is not a terminal, one line on standard\n"
         "error says where it went (-q: not even that). Messages are in Japanese where the\n"
         "locale's language is Japanese, in English otherwise.\n" +
         std::string(windows ? kWindowsCancel : kPosixCancel) +
         "Exit status: 0 done; 1 a list could not be written (a closed pipe on standard output\n"
         "included), a TARGET could not be opened, some folders could not be read, or memory ran\n"
         "out; 2 a usage error or a wrong base path; " + std::string(windows ? kWindowsCancelStatus : kPosixCancelStatus);
}

std::string HelpText(const Messages& messages, base::PathSyntax syntax) {
  // Every language but Japanese gets the English text. Another language would need its own branch
  // here and more than the yes or no that OptionsHelp() takes.
  if (messages.Language() != platform::MessageLanguage::Japanese) return HelpText(syntax);
  const bool windows = syntax == base::PathSyntax::Windows;
  // The words go into the names' form, as every message does.
  return platform::ToNameForm(
      "使い方: trevik-list [オプション] TARGET...\n"
      "フォルダ TARGET の下のファイルを順にリスト化し、BASE.lst、BASE.htm、BASE.txt\n"
      "（テキストのリストとリンクの HTML ページ）に保存するか、標準出力に出力します。\n"
      "相対パスの TARGET はカレントフォルダからの完全なパスにします。\n"
      "\n" +
      OptionsHelp(syntax, true) +
      "\n"
      "例:\n" +
      std::string(windows ? kWindowsExamplesJa : kPosixExamplesJa) +
      "\n"
      "名前が . で始まるサブフォルダには -H がなければ入りません。その数は完了のメッセージが\n"
      "示します。進行状況の行と完了のメッセージは端末にだけ、リストが標準出力に出ないときに\n"
      "表示します。リストをファイルに保存し、標準出力が端末でないときは、保存先を標準エラー\n"
      "出力に 1 行で示します（-q のときは示しません）。メッセージはロケールの言語が日本語なら\n"
      "日本語、それ以外では英語です。\n" +
      std::string(windows ? kWindowsCancelJa : kPosixCancelJa) +
      "終了ステータス: 0 完了。1 リストを書き出せなかった（標準出力のパイプが閉じられた\n"
      "ときを含む）、TARGET を開けなかった、読めないフォルダがあった、メモリが不足した。\n"
      "2 使い方の誤りか保存先のパスの誤り。" +
      std::string(windows ? kWindowsCancelStatusJa : kPosixCancelStatusJa));
}

// The macro must expand to a string literal, since the three pieces are joined by the compiler.
std::string VersionText() { return "trevik-list " TREVIK_VERSION "\n"; }

} // namespace trevik::cli

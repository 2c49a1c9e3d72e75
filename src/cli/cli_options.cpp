// Parsing the command line of trevik-list.
#include "cli/cli_options.h"

#include <charconv>
#include <optional>
#include <string_view>

#include "platform/name_form.h"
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
    {'H', "hidden", Takes::Nothing},     {'h', "help", Takes::Nothing},        {0, "version", Takes::Nothing},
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
    // find lists the target itself at 0, and fd nothing; a list never holds
    // its target, so 0 could only replace a good list with an empty one.
    if (*depth == 0) return fail(messages.Text(Say::MaxDepthZero));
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
  else if (n == "hidden") opt.hidden = true;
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
  // An empty pattern would match no name, and the run would replace a good
  // list with an empty one; an empty exclude would leave out nothing.
  for (const std::string& p : gathered.patterns)
    if (p.empty()) return UsageError(messages.Text(Say::EmptyPattern));
  for (const std::string& x : opt.excludes) {
    if (x.empty()) return UsageError(messages.Text(Say::EmptyExclude));
    // A name never holds the separator: such an exclude, a path to leave
    // out, would silently leave out nothing.
    if (x.find(platform::kFolderSeparator) != std::string::npos)
      return UsageError(messages.Text(Say::ExcludeWithSeparator, {platform::kFolderSeparatorText, x}));
    if constexpr (platform::NativePathSyntax() == platform::PathSyntax::Windows) {
      if (x.find('/') != std::string::npos) return UsageError(messages.Text(Say::ExcludeWithSeparator, {"/", x}));
    }
  }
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

std::string EnglishHelp() {
  return "Usage: trevik-list [options] TARGET...\n"
         "Lists the files under each folder TARGET, in turn, and saves the list as BASE.lst,\n"
         "BASE.htm and BASE.txt (plain lists and an HTML page of links), or gives it out on\n"
         "standard output. A relative TARGET is made a full path from the current folder.\n"
         "\n"
         "  -b, --base PATH       output base path: folder and base file name (default " + DefaultBase() + ")\n"
         "  -p, --pattern PATTERN list only entries matching PATTERN: * any run, ? one character,\n"
         "                        case ignored (default " + std::string(run::kDefaultPattern) + ", everything); given again, an entry\n"
         "                        that matches any of them is listed\n"
         "  -x, --exclude PATTERN leave out entries whose name matches PATTERN and do not enter\n"
         "                        folders whose name matches it (a name, never a path with /);\n"
         "                        may be given again\n"
         "  -s, --subfolders      list the sub-folders too\n"
         "      --max-depth N     list the sub-folders, entries N levels deep at most, as\n"
         "                        find -maxdepth N: 1 TARGET's own entries, 2 its sub-folders' too\n"
         "  -H, --hidden          enter the sub-folders whose names begin with . too\n"
         "  -r, --relative        names relative to their TARGET\n"
         "  -d, --folders-only    list folders, not entries: every folder in which PATTERN\n"
         "                        finds a plain folder entry, its own . included\n"
         "  -S, --sort            sort the list (each TARGET's part on its own)\n"
         "  -R, --replace TEXT    replace the folder separator / by TEXT\n"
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
         "Examples:\n"
         "  trevik-list -s -o - ~/Music | sort        the list into a pipe\n"
         "  trevik-list -s -p '*.jpg' -p '*.png' -b ~/photos ~/Pictures\n"
         "                                            several patterns, into ~/photos.txt\n"
         "  trevik-list -s -x .git -x node_modules --stdout src | head\n"
         "                                            leave folders out\n"
         "  trevik-list -s -p '*.log' -0 -o - /var/log | xargs -0 du -sh\n"
         "                                            a NUL-separated list into xargs -0\n"
         "\n"
         "Sub-folders whose names begin with . are not entered unless -H is given; the\n"
         "completion message counts them. The progress line and the completion message are\n"
         "shown only on a terminal, and not while the list goes to standard output. When the\n"
         "list goes to a file and standard output is not a terminal, one line on standard\n"
         "error says where it went (-q: not even that). Messages are in Japanese where the\n"
         "locale's language is Japanese, in English otherwise.\n"
         "Ctrl-C, SIGTERM and SIGHUP cancel: the list being written is not saved, and an older file\n"
         "of its name is kept.\n"
         "Exit status: 0 done; 1 a list could not be written (a closed pipe on standard output\n"
         "included), a TARGET could not be opened, some folders could not be read, or memory ran\n"
         "out; 2 a usage error or a wrong base path; 128 + the signal's number when cancelled\n"
         "(130 Ctrl-C, 143 SIGTERM, 129 SIGHUP).\n";
}

// The same help for a Japanese reader; the options, values and examples are
// what is typed, so they stay as they are.
std::string JapaneseHelp() {
  return "使い方: trevik-list [オプション] TARGET...\n"
         "フォルダ TARGET の下のファイルを順にリスト化し、BASE.lst、BASE.htm、BASE.txt\n"
         "（テキストのリストとリンクの HTML ページ）に保存するか、標準出力に出力します。\n"
         "相対パスの TARGET はカレントフォルダからの完全なパスにします。\n"
         "\n"
         "  -b, --base PATH       保存先のパス: フォルダと拡張子なしのファイル名（既定 " + DefaultBase() + "）\n"
         "  -p, --pattern PATTERN PATTERN に一致するエントリのみリストする: * は任意の文字列、\n"
         "                        ? は任意の 1 文字、大文字と小文字は区別しない（既定 " + std::string(run::kDefaultPattern) + "、すべて）。\n"
         "                        複数指定すると、どれかに一致するエントリをリストする\n"
         "  -x, --exclude PATTERN 名前が PATTERN に一致するエントリを除き、そのフォルダに入らない\n"
         "                        （パスではなく名前。/ は含まない）。複数指定できる\n"
         "  -s, --subfolders      サブフォルダもリストする\n"
         "      --max-depth N     サブフォルダもリストする。find -maxdepth N と同じく N 階層まで:\n"
         "                        1 は TARGET 自身のエントリ、2 はそのサブフォルダのエントリまで\n"
         "  -H, --hidden          名前が . で始まるサブフォルダにも入る\n"
         "  -r, --relative        TARGET からの相対パスで書く\n"
         "  -d, --folders-only    エントリではなくフォルダをリストする: PATTERN がフォルダの\n"
         "                        エントリ（自身の . を含む）を見つけたフォルダすべて\n"
         "  -S, --sort            リストをソートする（TARGET ごとに）\n"
         "  -R, --replace TEXT    フォルダの区切り文字 / を TEXT に変換する\n"
         "  -P, --prefix TEXT     各エントリの前に TEXT を付加する\n"
         "      --lst, --htm, --txt\n"
         "                        作成するリスト（指定がなければ --txt、-o - のときはなし）\n"
         "      --stdout          リスト（BASE.txt と同じ）を作りながら標準出力に出力する。各行は\n"
         "                        LF で終わる。--lst、--htm、--txt があればファイルも作成する\n"
         "  -o, --output OUT      OUT は標準出力の - のみ: -o - は --stdout と同じ\n"
         "  -0, --null            標準出力の各エントリを LF ではなく NUL で終える（xargs -0 用）\n"
         "      --crlf            標準出力の各行をファイルと同じく CR LF で終える\n"
         "  -q, --quiet           進行状況の行と完了のメッセージを出さない\n"
         "      --progress        -o - のときも進行状況の行と完了のメッセージを出す\n"
         "      --no-follow       フォルダへのリンクに入らず、エントリとしてリストする\n"
         "      --jobs N          同時に読むフォルダを N 個までにする（既定: コアごとに 1 個、\n"
         "                        共有フォルダのように読み込みを待つ間は 64 個まで増やす。\n"
         "                        1 は巡回が来たときに 1 個ずつ読む）\n"
         "  -h, --help            このヘルプを表示する（Windows では /? も）\n"
         "      --version         バージョンを表示する\n"
         "\n"
         "例:\n"
         "  trevik-list -s -o - ~/Music | sort        リストをパイプへ\n"
         "  trevik-list -s -p '*.jpg' -p '*.png' -b ~/photos ~/Pictures\n"
         "                                            複数のパターンで ~/photos.txt へ\n"
         "  trevik-list -s -x .git -x node_modules --stdout src | head\n"
         "                                            フォルダを除く\n"
         "  trevik-list -s -p '*.log' -0 -o - /var/log | xargs -0 du -sh\n"
         "                                            NUL 区切りのリストを xargs -0 へ\n"
         "\n"
         "名前が . で始まるサブフォルダには -H がなければ入りません。その数は完了のメッセージが\n"
         "示します。進行状況の行と完了のメッセージは端末にだけ、リストが標準出力に出ないときに\n"
         "表示します。リストをファイルに保存し、標準出力が端末でないときは、保存先を標準エラー\n"
         "出力に 1 行で示します（-q のときは示しません）。メッセージはロケールの言語が日本語なら\n"
         "日本語、それ以外では英語です。\n"
         "Ctrl-C、SIGTERM、SIGHUP で中止します: 書き出し中のリストは保存せず、同じ名前の\n"
         "古いファイルは残ります。\n"
         "終了ステータス: 0 完了。1 リストを書き出せなかった（標準出力のパイプが閉じられた\n"
         "ときを含む）、TARGET を開けなかった、読めないフォルダがあった、メモリが不足した。\n"
         "2 使い方の誤りか保存先のパスの誤り。中止したときは 128 + シグナルの番号\n"
         "（Ctrl-C は 130、SIGTERM は 143、SIGHUP は 129）。\n";
}

} // namespace

std::string HelpText(const Messages& messages) {
  // The words go into the names' form, as every message does.
  return messages.Language() == platform::MessageLanguage::Japanese ? platform::ToNameForm(JapaneseHelp())
                                                                    : EnglishHelp();
}

std::string VersionText() { return "trevik-list " TREVIK_VERSION "\n"; }

} // namespace trevik::cli

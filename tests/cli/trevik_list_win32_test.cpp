// trevik-list.exe end to end where Windows differs: wide arguments, names the code page cannot hold.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli_messages.h"
#include "cli/cli_options.h"
#include "platform/code_page.h"
#include "platform/user_language.h"
#include "support/run_program.h"
#include "support/temp_tree.h"

namespace trevik::cli {
namespace {

using test::ReadFileBytes;
using test::TempTree;

// What trevik-list says, in the user's language, as a pipe takes it: in the
// ANSI code page.
std::string Said(Say what, std::initializer_list<std::string_view> args) {
  static const Messages messages(platform::UserMessageLanguage());
  return platform::ToSystemCodePage(messages.Text(what, args));
}

test::ProgramResult TrevikList(std::vector<std::string> args) {
  args.insert(args.begin(), test::TrevikListProgram(TREVIK_LIST_BINARY));
  return test::RunProgram(args);
}

// A name each code page loses when an argument passes through it: 日本語
// under 1252, ü (which 932 turns into a plain u) under 932.
TEST(TrevikListWin32, ArgumentsReachTheProgramWhateverTheCodePage) {
  for (const std::string folder : {"日本語", "über", "Ελλάδα"}) {
    SCOPED_TRACE(folder);
    TempTree tree;
    tree.File(folder + "/a.txt", "a");
    tree.Folder("out " + folder);
    const test::ProgramResult r =
        TrevikList({"-q", "-r", "-P", folder + ":", "-b", tree.Path("out " + folder + "/list"), tree.Path(folder + "/")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFileBytes(tree.Path("out " + folder + "/list.txt")), platform::ToSystemCodePage(folder + ":a.txt\r\n"));
  }
}

TEST(TrevikListWin32, SlashQuestionMarkAndHelpShowCmdsQuoting) {
  for (const char* asked : {"/?", "--help"}) {
    SCOPED_TRACE(asked);
    const test::ProgramResult r = TrevikList({asked});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // In the user's language, in the code page a pipe takes.
    EXPECT_EQ(r.out, platform::ToSystemCodePage(
                         HelpText(Messages(platform::UserMessageLanguage()), base::PathSyntax::Windows)));
  }
}

// As typed in cmd: a folder with a blank in quotation marks and with its
// final backslash, the options after it.
TEST(TrevikListWin32, AQuotedFolderWithItsFinalBackslashIsListedAndTheNextOptionTaken) {
  TempTree tree;
  tree.File("My Folder/a.txt", "a");
  tree.File("My Folder/sub/b.txt", "b");
  tree.Folder("out dir");
  const std::string program = test::TrevikListProgram(TREVIK_LIST_BINARY);
  const std::string line = "-q -r -b \"" + tree.Path("out dir/list") + "\" \"" + tree.Path("My Folder/") + "\" -s";
  const test::ProgramResult r = test::RunProgramWithLine(program, line);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string list = ReadFileBytes(tree.Path("out dir/list.txt"));
  EXPECT_TRUE(list == "a.txt\r\nsub\\b.txt\r\n" || list == "sub\\b.txt\r\na.txt\r\n") << list;

  // A quotation mark that the line still leaves in the folder is named,
  // with how to write it, and nothing is written.
  const test::ProgramResult stray =
      test::RunProgramWithLine(program, "-q -b \"" + tree.Path("out dir/other") + "\" \"" + tree.Path("My Folder\\\"x\""));
  EXPECT_EQ(stray.status, 2) << stray.err;
  const std::string field = Messages(platform::UserMessageLanguage()).Text(Say::TheTarget);
  EXPECT_NE(stray.err.find(Said(Say::QuoteInPath, {field, tree.Path("My Folder\"x")})),
            std::string::npos)
      << stray.err;
  EXPECT_FALSE(test::Exists(tree.Path("out dir/other.txt")));
}

TEST(TrevikListWin32, FolderTheCodePageCannotHoldIsEnteredAndItsNamesAreCountedOnceEach) {
  TempTree tree;
  // Hebrew: neither 1252 nor 932 holds it.
  tree.File("in/עברית/a.txt", "a");
  tree.File("in/עברית/b.txt", "b");
  tree.File("in/b.txt", "b");
  tree.Folder("out");
  const std::string codePage = "CP" + std::to_string(GetACP());
  // However many lists take the names, each is counted once.
  for (const std::vector<std::string>& outputs : {std::vector<std::string>{"--txt"}, {"--lst", "--htm", "--txt"}}) {
    SCOPED_TRACE(outputs.size());
    std::vector<std::string> args = {"-q", "-s", "-r", "-S", "-b", tree.Path("out/list")};
    args.insert(args.end(), outputs.begin(), outputs.end());
    args.push_back(tree.Path("in/"));
    const test::ProgramResult r = TrevikList(args);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string list = ReadFileBytes(tree.Path("out/list.txt"));
    EXPECT_EQ(list, "b.txt\r\n?????\\a.txt\r\n?????\\b.txt\r\n");
    // Each named, quoted as every name on stderr, then how many.
    const std::string named = Said(Say::ReplacedName, {codePage, ""});
    EXPECT_NE(r.err.find(named + platform::ToSystemCodePage("עברית\\a.txt")), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(named + platform::ToSystemCodePage("עברית\\b.txt")), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("trevik-list: " + Said(Say::ReplacedMany, {"2", codePage}) + "\n"), std::string::npos)
        << r.err;
  }
}

TEST(TrevikListWin32, ManyNamesTheCodePageCannotHoldAreNamedUpToALimit) {
  TempTree tree;
  for (int i = 0; i < 14; ++i) tree.File("in/עברית" + std::to_string(i) + ".txt", "a");
  tree.Folder("out");
  const test::ProgramResult r = TrevikList({"-q", "-b", tree.Path("out/list"), tree.Path("in/")});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string codePage = "CP" + std::to_string(GetACP());
  const std::string each = "trevik-list: " + Said(Say::ReplacedName, {codePage, ""});
  std::size_t named = 0;
  for (std::size_t at = r.err.find(each); at != std::string::npos; at = r.err.find(each, at + 1)) ++named;
  EXPECT_EQ(named, 10u) << r.err;
  EXPECT_NE(r.err.find("trevik-list: " + Said(Say::AndMore, {"4"}) + "\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("trevik-list: " + Said(Say::ReplacedMany, {"14", codePage}) + "\n"), std::string::npos)
      << r.err;
}

// A target typed with "/" is read with the separator, and a relative one
// becomes a full path.
TEST(TrevikListWin32, TypedTargetsTakeTheSeparatorAndBecomeFullPaths) {
  TempTree tree;
  tree.File("in/sub/a.txt", "a");
  std::string typed = tree.Path("in/sub");
  for (char& c : typed)
    if (c == '\\') c = '/';
  const test::ProgramResult r = TrevikList({"-o", "-", typed});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, tree.Path("in\\sub\\a.txt") + "\n");
}

// The table is UTF-8: it holds the names the code page cannot, and a run
// that writes only the table names none as replaced.
TEST(TrevikListWin32, TheTableHoldsTheNamesTheCodePageCannotAndNamesNoneAsReplaced) {
  TempTree tree;
  tree.File("in/עברית.txt", "abc");
  tree.Folder("out");
  const test::ProgramResult r = TrevikList({"-r", "--csv", "--csv-english", "-b", tree.Path("out/list"), tree.Path("in/")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("CP" + std::to_string(GetACP())), std::string::npos) << r.err;
  EXPECT_EQ(test::FolderNames(tree.Path("out")), std::vector<std::string>{"list.csv"});
  const std::string table = ReadFileBytes(tree.Path("out/list.csv"));
  EXPECT_EQ(table.rfind("\xEF\xBB\xBF\"path\",\"name\",\"folder\",\"kind\",\"size\",\"modified\",\"created\",\"attributes\"\r\n", 0), 0u)
      << table;
  EXPECT_NE(table.find("\r\n\"עברית.txt\",\"עברית.txt\",\"\",\"file\",3,"), std::string::npos) << table;
}

// Asked for in the ANSI code page, the table is written as the lists are:
// no byte order mark, a name the code page cannot hold named.
TEST(TrevikListWin32, TheTableInTheAnsiCodePageNamesTheNamesItCannotHold) {
  TempTree tree;
  tree.File("in/עברית.txt", "abc");
  tree.Folder("out");
  const test::ProgramResult r =
      TrevikList({"-r", "--csv", "--csv-ansi", "--csv-english", "-b", tree.Path("out/list"), tree.Path("in/")});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string codePage = "CP" + std::to_string(GetACP());
  EXPECT_NE(r.err.find(Said(Say::ReplacedOne, {codePage})), std::string::npos) << r.err;
  const std::string table = ReadFileBytes(tree.Path("out/list.csv"));
  EXPECT_EQ(table.rfind("\"path\",\"name\",", 0), 0u) << table;
  EXPECT_NE(table.find("\r\n\"?????.txt\",\"?????.txt\",\"\",\"file\",3,"), std::string::npos) << table;
}

TEST(TrevikListWin32, ListsAreWrittenInTheAnsiCodePage) {
  TempTree tree;
  tree.File("in/日本語.txt", "a");
  tree.Folder("out");
  const test::ProgramResult r = TrevikList({"-q", "-r", "--lst", "--htm", "-b", tree.Path("out/list"), tree.Path("in/")});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string name = GetACP() == 932 ? "\x93\xFA\x96\x7B\x8C\xEA.txt" : "???.txt";
  EXPECT_EQ(ReadFileBytes(tree.Path("out/list.lst")), name + "\r\n");
  // The link target is the name's UTF-8, percent-encoded, in every code page.
  EXPECT_EQ(ReadFileBytes(tree.Path("out/list.htm")),
            "<HTML><BODY>\r\n<A href=\"%E6%97%A5%E6%9C%AC%E8%AA%9E.txt\">" + name + "</a><BR>\r\n</BODY></HTML>\r\n");
  EXPECT_EQ(r.err.find("cannot hold") == std::string::npos, GetACP() == 932) << r.err;
  EXPECT_EQ(r.err.find(Said(Say::ReplacedOne, {"CP" + std::to_string(GetACP())})) == std::string::npos,
            GetACP() == 932)
      << r.err;
}

// Makes a folder or file by its exact name: "dir." and "CON" exist only
// through the "\\?\" form (a share or another system may hold them).
std::wstring Verbatim(const std::string& path);

void MakeVerbatim(const std::string& path, bool folder) {
  const std::wstring wide = Verbatim(path);
  if (folder) {
    ASSERT_TRUE(CreateDirectoryW(wide.c_str(), nullptr)) << path << ": " << GetLastError();
    return;
  }
  const HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path << ": " << GetLastError();
  CloseHandle(file);
}

std::wstring Verbatim(const std::string& path) {
  std::wstring wide = L"\\\\?\\";
  for (const char c : path) wide += c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c));
  return wide;
}

// Takes the entries that MakeVerbatim() made away again, deepest first:
// std::filesystem::remove_all() never returns from "dir." under Wine.
class RemovedVerbatim {
public:
  RemovedVerbatim(std::vector<std::string> files, std::vector<std::string> folders)
      : files_(std::move(files)), folders_(std::move(folders)) {}
  ~RemovedVerbatim() {
    for (const std::string& file : files_) DeleteFileW(Verbatim(file).c_str());
    for (const std::string& folder : folders_) RemoveDirectoryW(Verbatim(folder).c_str());
  }
  RemovedVerbatim(const RemovedVerbatim&) = delete;
  RemovedVerbatim& operator=(const RemovedVerbatim&) = delete;

private:
  std::vector<std::string> files_, folders_;
};

// A folder "dir." beside "dir" is its own folder, and "CON" a file: the walk
// and a typed target reach them by their names, never "dir" or the device.
TEST(TrevikListWin32, NamesTheSystemWouldAlterAreListedAsThemselves) {
  TempTree tree;
  tree.File("in/dir/in-dir.txt", "a");
  const RemovedVerbatim cleanUp({tree.Path("in/dir./in-dot.txt"), tree.Path("in/aux/CON")},
                                {tree.Path("in/dir."), tree.Path("in/aux")});
  MakeVerbatim(tree.Path("in/dir."), true);
  MakeVerbatim(tree.Path("in/dir./in-dot.txt"), false);
  MakeVerbatim(tree.Path("in/aux"), true);
  MakeVerbatim(tree.Path("in/aux/CON"), false);
  const test::ProgramResult all = TrevikList({"-s", "-r", "-o", "-", tree.Path("in/")});
  EXPECT_EQ(all.status, 0) << all.err;
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = all.out.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(all.out.substr(at, end - at));
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"aux\\CON", "dir.\\in-dot.txt", "dir\\in-dir.txt"})) << all.out;
  const test::ProgramResult typed = TrevikList({"-o", "-", tree.Path("in/dir.")});
  EXPECT_EQ(typed.status, 0) << typed.err;
  EXPECT_EQ(typed.out, tree.Path("in/dir./in-dot.txt") + "\n");
}

// "a:b" would write into a stream of "a", "CON" to the console: refused,
// saying why, and nothing is written.
TEST(TrevikListWin32, ABasePathWithAStreamOrADeviceIsRefusedSayingWhy) {
  TempTree tree;
  tree.File("in/a.txt", "a");
  tree.File("out/a", "");
  const Messages messages(platform::UserMessageLanguage());
  const std::string field = messages.Text(Say::TheBasePath);
  for (const auto& [base, say] : {std::pair{tree.Path("out/a:b"), Say::FieldStream},
                                  std::pair{tree.Path("out/CON"), Say::FieldDeviceName},
                                  std::pair{tree.Path("out/Nul.list"), Say::FieldDeviceName}}) {
    SCOPED_TRACE(base);
    const test::ProgramResult r = TrevikList({"-q", "-b", base, tree.Path("in/")});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(Said(say, {field, base})), std::string::npos) << r.err;
  }
  EXPECT_EQ(test::FolderNames(tree.Path("out")), std::vector<std::string>{"a"});
}

// `utf8` in the code page `codePage` as Windows converts it without best
// fit; `lost` says whether a character became "?".
std::string InCodePage(UINT codePage, const std::string& utf8, bool& lost) {
  const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), units);
  BOOL usedDefault = FALSE;
  const int bytes = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), units, nullptr, 0, "?",
                                        &usedDefault);
  std::string out(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), units, out.data(), bytes, "?", &usedDefault);
  lost = usedDefault != FALSE;
  return out;
}

// A pipe's reader, cmd or PowerShell, reads the console's output code page
// (the OEM one of a new console: 437 or 850 where the ANSI one is 1252), so
// the list goes into a pipe in it, and the names it cannot hold are named as
// for the files; --utf8 gives UTF-8 whatever the console.
TEST(TrevikListWin32, TheListOnStandardOutputIsInTheConsolesCodePage) {
  TempTree tree;
  const std::vector<std::string> names = {"caf\xC3\xA9.txt", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt", "plain.txt"};
  for (const std::string& name : names) tree.File("in/" + name, "x");
  const UINT console = GetOEMCP();  // a new console's output code page
  const std::string codePage = console == CP_UTF8 ? "UTF-8" : "CP" + std::to_string(console);
  std::string expected;
  std::vector<std::string> lost;
  for (const std::string& name : names) {
    bool lostHere = false;
    expected += InCodePage(console, name + "\n", lostHere);
    if (lostHere) lost.push_back(name);
  }
  // The order of the walk is the system's; the lines are compared as a set.
  const auto sortedLines = [](const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
      lines.push_back(text.substr(at, end - at));
    std::sort(lines.begin(), lines.end());
    return lines;
  };
  const test::ProgramResult r = TrevikList({"-r", "-o", "-", tree.Path("in/")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(sortedLines(r.out), sortedLines(expected));
  const std::string named = Said(Say::ReplacedName, {codePage, ""});
  for (const std::string& name : lost) EXPECT_NE(r.err.find(named + platform::ToSystemCodePage(name)), std::string::npos) << r.err;
  if (!lost.empty()) {
    EXPECT_NE(r.err.find(lost.size() == 1 ? Said(Say::ReplacedOne, {codePage}) : Said(Say::ReplacedMany, {std::to_string(lost.size()), codePage})),
              std::string::npos)
        << r.err;
  }
  // No file was written, so nothing is said of the ANSI code page's.
  if (GetACP() != console) {
    EXPECT_EQ(r.err.find("CP" + std::to_string(GetACP())), std::string::npos) << r.err;
  }

  const test::ProgramResult utf8 = TrevikList({"-r", "--utf8", "-o", "-", tree.Path("in/")});
  EXPECT_EQ(utf8.status, 0) << utf8.err;
  std::string allUtf8;
  for (const std::string& name : names) allUtf8 += name + "\n";
  EXPECT_EQ(sortedLines(utf8.out), sortedLines(allUtf8));
  EXPECT_EQ(utf8.err, "");
}

// A parent that gives no standard output: the null device stands in from
// start-up, where a list asked for would vanish as if given. It is refused
// before the walk and the run fails; the file asked for beside it is written.
TEST(TrevikListWin32, AListAskedOnAMissingStandardOutputIsRefusedAndTheFileAskedIsWritten) {
  TempTree tree;
  tree.File("in/a.txt", "a");
  tree.Folder("out");
  const test::ProgramResult r = test::RunProgramWithoutStdout(
      {test::TrevikListProgram(TREVIK_LIST_BINARY), "-o", "-", "--txt", "-b", tree.Path("out/list"), tree.Path("in/")});
  EXPECT_EQ(r.status, 1);
  const std::string said = "trevik-list: " + Said(Say::StdoutUnusable, {""});
  EXPECT_EQ(r.err.rfind(said, 0), 0u) << r.err;
  EXPECT_EQ(ReadFileBytes(tree.Path("out/list.txt")), platform::ToSystemCodePage(tree.Path("in/a.txt") + "\r\n"));
}

} // namespace
} // namespace trevik::cli

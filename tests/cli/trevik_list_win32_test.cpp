// trevik-list.exe end to end where Windows differs: wide arguments, names the code page cannot hold.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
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

TEST(TrevikListWin32, SlashQuestionMarkShowsTheHelp) {
  const test::ProgramResult r = TrevikList({"/?"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // In the user's language, in the code page a pipe takes.
  EXPECT_EQ(r.out, platform::ToSystemCodePage(HelpText(Messages(platform::UserMessageLanguage()))));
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

} // namespace
} // namespace trevik::cli

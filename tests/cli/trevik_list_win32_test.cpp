// trevik-list.exe end to end where Windows differs: wide arguments, names the code page cannot hold.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/code_page.h"
#include "support/run_program.h"
#include "support/temp_tree.h"

namespace trevik::cli {
namespace {

using test::ReadFileBytes;
using test::TempTree;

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
  EXPECT_EQ(r.out.rfind("Usage: trevik-list ", 0), 0u) << r.out;
}

TEST(TrevikListWin32, FolderTheCodePageCannotHoldIsEnteredAndItsQuestionMarksAreCounted) {
  TempTree tree;
  // Hebrew: neither 1252 nor 932 holds it.
  tree.File("in/עברית/a.txt", "a");
  tree.File("in/b.txt", "b");
  tree.Folder("out");
  const test::ProgramResult r = TrevikList({"-q", "-s", "-r", "-S", "-b", tree.Path("out/list"), tree.Path("in/")});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string list = ReadFileBytes(tree.Path("out/list.txt"));
  EXPECT_EQ(list, "b.txt\r\n?????\\a.txt\r\n");
  EXPECT_NE(r.err.find("5 character(s) that the code page CP" + std::to_string(GetACP()) + " cannot hold"),
            std::string::npos)
      << r.err;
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
}

} // namespace
} // namespace trevik::cli

// trevik-list end to end on every platform: the list on standard output, several patterns, excludes, depths and targets.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/separator.h"
#include "support/composed_names.h"
#include "support/run_program.h"
#include "support/temp_tree.h"
#include "trevik_list_fixture.h"

namespace trevik::cli {
namespace {

using test::FolderNames;
using test::Native;
using test::ReadFileBytes;

using Result = test::ProgramResult;
using TrevikListTest = test::TrevikListFixture;

// Runs trevik-list as a real program over the fixture's folders and compares its standard output,
// error text, exit status and written files with what the options ask for. The cases lean on
// in/a.txt and in/sub/b.txt being there and on out starting empty. A case that needs more files
// adds them to the tree before the run.
Result TrevikList(std::vector<std::string> args) { return test::RunTrevikList(std::move(args)); }

TEST_F(TrevikListTest, ListOnStandardOutputEndsItsLinesAsAskedAndWritesNoFile) {
  struct Case {
    std::vector<std::string> args;
    std::string end;
  };
  // The NUL end is built from a count and a character, because a string made from the literal "\0"
  // would stop at the NUL and be empty.
  for (const Case& c : {Case{{"-o", "-"}, "\n"}, Case{{"--stdout", "-0"}, std::string(1, '\0')},
                        Case{{"-o", "-", "--crlf"}, "\r\n"}}) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    std::vector<std::string> args = c.args;
    // The separator inside sub/b.txt becomes | while the slash of the prefix stays, so the
    // expected text is the same on every platform.
    for (const char* a : {"-s", "-r", "-R", "|", "-P", "docs/"}) args.emplace_back(a);
    args.push_back(tree.Path("in/"));
    const Result r = TrevikList(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "docs/a.txt" + c.end + "docs/sub|b.txt" + c.end);
    EXPECT_TRUE(FolderNames(tree.Path("out")).empty());
  }
}

TEST_F(TrevikListTest, ListOnStandardOutputAndInTheChosenFilesIsTheSameList) {
  // Without -r the names are full paths. One run fills standard output and both files.
  const Result r = TrevikList({"-s", "-S", "-o", "-", "--txt", "--lst", "-b", tree.Path("out/list"), tree.Path("in/")});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string a = tree.Path("in/a.txt");
  const std::string b = tree.Path("in/sub/b.txt");
  EXPECT_EQ(r.out, a + "\n" + b + "\n");
  // The files keep their own line ends.
  for (const char* list : {"out/list.txt", "out/list.lst"})
    EXPECT_EQ(ReadFileBytes(tree.Path(list)), a + "\r\n" + b + "\r\n") << list;
}

// The sorted relative names that `args` give on standard output for in/.
std::vector<std::string> ListedBy(std::vector<std::string> args, const test::TempTree& tree) {
  for (const char* a : {"-r", "-o", "-"}) args.emplace_back(a);
  args.push_back(tree.Path("in/"));
  const Result r = TrevikList(args);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::vector<std::string> got;
  for (std::size_t from = 0; from < r.out.size();) {
    const std::size_t end = r.out.find('\n', from);
    got.push_back(r.out.substr(from, end - from));
    from = end + 1;
  }
  std::sort(got.begin(), got.end());
  return got;
}

std::vector<std::string> NativeSorted(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const std::string& name : names) out.push_back(Native(name));
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(TrevikListTest, PatternsExcludesAndDepthPickTheEntries) {
  tree.File("in/c.log");
  tree.File("in/sub/d.log");
  tree.File("in/sub/deep/e.txt");
  tree.File("in/skip/f.txt");
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> listed;
  };
  const Case cases[] = {
      {{"-s", "-p", "*.txt"}, {"a.txt", "sub/b.txt", "sub/deep/e.txt", "skip/f.txt"}},
      {{"-s", "-p", "*.log", "-p", "a.*"}, {"a.txt", "c.log", "sub/d.log"}},
      {{"-s", "-x", "skip", "-x", "*.log"}, {"a.txt", "sub/b.txt", "sub/deep/e.txt"}},
      {{"--max-depth", "2", "-x", "*.log"}, {"a.txt", "sub/b.txt", "skip/f.txt"}},
      {{"--max-depth=1"}, {"a.txt", "c.log"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    std::vector<std::string> args = c.args;
    args.emplace_back("-S");
    EXPECT_EQ(ListedBy(args, tree), NativeSorted(c.listed));
  }
}

// --max-depth N lists what find -maxdepth N and fd --max-depth N name below
// the target (plain folders aside, which a list never holds).
TEST_F(TrevikListTest, DepthCountsAsFindAndFdCountIt) {
  tree.File("in/sub/deep/c.txt");
  tree.File("in/sub/deep/deeper/d.txt");
  struct Case {
    const char* depth;
    std::vector<std::string> listed;
  };
  const Case cases[] = {
      {"1", {"a.txt"}},
      {"2", {"a.txt", "sub/b.txt"}},
      {"3", {"a.txt", "sub/b.txt", "sub/deep/c.txt"}},
      {"4", {"a.txt", "sub/b.txt", "sub/deep/c.txt", "sub/deep/deeper/d.txt"}},
      {"40", {"a.txt", "sub/b.txt", "sub/deep/c.txt", "sub/deep/deeper/d.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    EXPECT_EQ(ListedBy({"--max-depth", c.depth}, tree), NativeSorted(c.listed));
  }
}

// A dot-named folder is hidden, so it is listed like a file, but only -H
// enters it; the seed's rule stands without it.
TEST_F(TrevikListTest, HiddenEntersTheFoldersWhoseNamesBeginWithADot) {
  tree.File("in/.git/config");
  tree.File("in/sub/.cache/x.txt");
  EXPECT_EQ(ListedBy({"-s"}, tree), NativeSorted({".git", "a.txt", "sub/.cache", "sub/b.txt"}));
  EXPECT_EQ(ListedBy({"-s", "-H"}, tree),
            NativeSorted({".git", ".git/config", "a.txt", "sub/.cache", "sub/.cache/x.txt", "sub/b.txt"}));
  EXPECT_EQ(ListedBy({"-H", "--max-depth", "2"}, tree), NativeSorted({".git", ".git/config", "a.txt", "sub/.cache", "sub/b.txt"}));
}

// A tree from a Mac holds decomposed names; a pattern or an exclude typed
// composed finds them, and the other way round, and the list gives each name
// in its own bytes.
TEST_F(TrevikListTest, PatternsAndExcludesFindNamesInEitherNormalForm) {
  for (const test::TwoForms& text : test::TextsInTwoForms()) {
    SCOPED_TRACE(text.what);
    test::TempTree mac;
    mac.File("in/" + text.decomposed + ".txt");
    mac.File("in/" + text.composed + "-2.txt");
    mac.File("in/" + text.decomposed + "/inside.txt");
    mac.File("in/other.txt");
    // On Windows the list on standard output is in the console's code page
    // unless --utf8 asks for UTF-8, which holds every name as it is.
    constexpr bool windows = platform::kFolderSeparator == '\\';
    const std::vector<std::string> utf8 = windows ? std::vector<std::string>{"--utf8"} : std::vector<std::string>{};
    for (const std::string& typed : {text.composed, text.decomposed}) {
      std::vector<std::string> find = {"-s", "-p", typed + "*"};
      find.insert(find.end(), utf8.begin(), utf8.end());
      EXPECT_EQ(ListedBy(find, mac), NativeSorted({text.composed + "-2.txt", text.decomposed + ".txt"}));
      std::vector<std::string> leave = {"-s", "-x", typed, "-x", typed + ".txt"};
      leave.insert(leave.end(), utf8.begin(), utf8.end());
      EXPECT_EQ(ListedBy(leave, mac), NativeSorted({text.composed + "-2.txt", "other.txt"}));
    }
  }
}

TEST_F(TrevikListTest, SeveralTargetsAreListedInTurnIntoTheSameLists) {
  tree.File("two/z.txt");
  // The target holding z.txt comes first, so z.txt ahead of a.txt shows that names follow the
  // order of the targets, not one sort over them all.
  const Result r = TrevikList({"-s", "-r", "--htm", "--txt", "-b", tree.Path("out/list"), tree.Path("two/"),
                               tree.Path("in")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFileBytes(tree.Path("out/list.txt")), "z.txt\r\na.txt\r\n" + Native("sub/b.txt") + "\r\n");
  const std::string page = ReadFileBytes(tree.Path("out/list.htm"));
  EXPECT_NE(page.find(">z.txt</a>"), std::string::npos) << page;
  EXPECT_LT(page.find(">z.txt</a>"), page.find(">a.txt</a>")) << page;
}

TEST_F(TrevikListTest, AnUnopenableTargetAmongSeveralChangesNothing) {
  tree.File("out/list.txt", "older");
  // The good target comes first: a run that wrote its list before trying the missing one would
  // lose the older list.
  const Result r = TrevikList({"-b", tree.Path("out/list"), tree.Path("in/"), tree.Path("missing/")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(tree.Path("missing/")), std::string::npos) << r.err;
  EXPECT_EQ(ReadFileBytes(tree.Path("out/list.txt")), "older");
}

} // namespace
} // namespace trevik::cli

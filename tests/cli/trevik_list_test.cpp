// trevik-list end to end on every platform: the program on real temporary folders, its files, messages and exit status.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_messages.h"
#include "cli/cli_options.h"
#include "platform/code_page.h"
#include "platform/name_form.h"
#include "platform/user_language.h"
#include "platform/separator.h"
#include "platform/terminal.h"
#include "text/terminal_text.h"
#include "support/run_program.h"
#include "support/temp_tree.h"
#include "trevik_list_fixture.h"
#include "run/run_controller.h"

namespace trevik::cli {
namespace {

using test::FolderNames;
using test::ReadFileBytes;

using Result = test::ProgramResult;
using TrevikListTest = test::TrevikListFixture;

Result TrevikList(std::vector<std::string> args) { return test::RunTrevikList(std::move(args)); }

// The messages in the user's language: English in the tests' own C locale,
// Japanese in a Wine prefix whose language is Japanese.
const Messages& Catalogue() {
  static const Messages messages(platform::UserMessageLanguage());
  return messages;
}

// A message of trevik-list as stderr shows it: its name, the window's text
// where the language is Japanese and the window has one, then the words
// (which hold names quoted as the terminal needs them). A pipe takes it in
// the system code page, which the child shares with this process.
std::string Said(Say what, std::initializer_list<std::string_view> args, std::string_view windowText = {}) {
  std::string line = "trevik-list: ";
  if (!windowText.empty() && Catalogue().Language() == platform::MessageLanguage::Japanese)
    line += platform::ToNameForm(windowText) + " ";
  return platform::ToSystemCodePage(line + Catalogue().Text(what, args)) + "\n";
}

std::string Field(Say which) { return Catalogue().Text(which); }

const std::string kSeparator(platform::kFolderSeparatorText);

// The messages in the language of the user these tests run as.
Messages UsersMessages() { return Messages(platform::UserMessageLanguage()); }

// The program's words (in the names' form) as a pipe receives them: on
// Windows in the ANSI code page.
std::string AsAPipeGetsIt(const std::string& words) {
  if constexpr (platform::kFolderSeparator == '\\') return platform::ToSystemCodePage(words);
  return words;
}

TEST_F(TrevikListTest, WritesTheChosenListsAndSaysOnAPipeOnlyWhereTheyWent) {
  const Result r = TrevikList({"-s", "-r", "-R", "/", "-P", "docs/", "--lst", "--htm", "-b",
                               tree.Path("out/list"), tree.Path("in/")});
  EXPECT_EQ(r.status, 0) << r.err;
  // Nobody watches a pipe: no completion message; but `| wc -l` must not
  // count an empty standard output in silence.
  EXPECT_EQ(r.err, AsAPipeGetsIt("trevik-list: " + UsersMessages().Text(Say::ListWentTo, {tree.Path("out/list.lst") + ", " +
                                                                                      tree.Path("out/list.htm")}) +
                                  "\n"));
  if (UsersMessages().Language() == platform::MessageLanguage::English) {
    EXPECT_EQ(r.err, "trevik-list: the list went to " + tree.Path("out/list.lst") + ", " + tree.Path("out/list.htm") +
                         ", not to standard output; '-o -' writes it there\n");
  }
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(ReadFileBytes(tree.Path("out/list.lst")), "docs/a.txt\r\ndocs/sub/b.txt\r\n");
  EXPECT_EQ(ReadFileBytes(tree.Path("out/list.htm")),
            "<HTML><BODY>\r\n"
            "<A href=\"docs/a.txt\">docs/a.txt</a><BR>\r\n"
            "<A href=\"docs/sub/b.txt\">docs/sub/b.txt</a><BR>\r\n"
            "</BODY></HTML>\r\n");
  EXPECT_EQ(FolderNames(tree.Path("out")), (std::vector<std::string>{"list.htm", "list.lst"}));
}

// A Windows user's share as prefix, the separator replaced by "\\": the
// links lead where their text says.
TEST_F(TrevikListTest, PageLinksFollowTheReplacedSeparator) {
  const Result r = TrevikList({"-s", "-r", "-R", "\\", "-P", "\\\\server\\share\\", "--htm", "-b",
                               tree.Path("out/list"), tree.Path("in/")});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string page = ReadFileBytes(tree.Path("out/list.htm"));
  EXPECT_NE(page.find("<A href=\"\\\\server\\share\\sub\\b.txt\">\\\\server\\share\\sub\\b.txt</a><BR>\r\n"),
            std::string::npos)
      << page;
  EXPECT_EQ(page.find("%5C"), std::string::npos) << page;
}

// The index page alone is an output: no .txt beside it. Its data holds
// each name once, its own words in it, and its links lead from the page.
TEST_F(TrevikListTest, IndexWritesThePageAloneWithLinksRelativeToIt) {
  const Result r = TrevikList({"-q", "-s", "--index", "-b", tree.Path("out/list"), tree.Path("in/")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{"list.index.html"});
  const std::string page = ReadFileBytes(tree.Path("out/list.index.html"));
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(page.find("\"h\":\"../in/\""), std::string::npos) << page.substr(0, 3000);
  EXPECT_NE(page.find("\"b.txt\""), std::string::npos);
  EXPECT_NE(page.find("\"sub\""), std::string::npos);
  EXPECT_TRUE(page.ends_with("</html>\n"));
}

TEST_F(TrevikListTest, WhereTheListWentIsSaidNeitherWhenQuietNorWhenItGoesToStandardOutput) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"-q", "-b", tree.Path("out/list")},
                                              std::vector<std::string>{"-o", "-", "-b", tree.Path("out/list")},
                                              std::vector<std::string>{"-o", "-", "--txt", "-b", tree.Path("out/list")}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    std::vector<std::string> all = args;
    all.push_back(tree.Path("in/"));
    const Result r = TrevikList(all);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(TrevikListTest, QuietSilencesTheCompletionButNotErrors) {
  Result r = TrevikList({"-q", "-b", tree.Path("out/list"), tree.Path("in/")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFileBytes(tree.Path("out/list.txt")), tree.Path("in/a.txt") + "\r\n");

  r = TrevikList({"-q", "-b", tree.Path("out/"), tree.Path("in/")});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, Said(Say::FieldFinalSeparator,
                        {Field(Say::TheBasePath), kSeparator, text::QuoteForTerminal(tree.Path("out/"))},
                        run::kMsgBadSavePath));
}

// TARGET names a folder with or without its final separator: one that
// cannot be opened is named, with the system's reason after it.
TEST_F(TrevikListTest, TargetsThatCannotBeOpenedAreNamedWithTheReason) {
  const struct Case {
    std::string target;
    std::string named;  // the folder as the message names it
  } cases[] = {
      {tree.Path("missing"), tree.Path("missing/")},
      {tree.Path("missing/"), tree.Path("missing/")},
      {tree.Path("in/a.txt"), tree.Path("in/a.txt/")},
      {tree.Path("in/a.txt/"), tree.Path("in/a.txt/")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const Result r = TrevikList({"-b", tree.Path("out/list"), c.target});
    EXPECT_EQ(r.status, 1);
    const std::string begins = Said(Say::CannotOpen, {text::QuoteForTerminal(c.named), ""});
    // Up to the reason, which is the system's own words.
    const std::string head = begins.substr(0, begins.size() - 1);
    EXPECT_EQ(r.err.rfind(head, 0), 0u) << r.err;
    EXPECT_GT(r.err.size(), head.size() + 1) << "no reason: " << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{});
  }
  const Result folder = TrevikList({"-q", "-b", tree.Path("out/list"), tree.Path("in")});
  EXPECT_EQ(folder.status, 0) << folder.err;
  const Result empty = TrevikList({"-b", tree.Path("out/list"), ""});
  EXPECT_EQ(empty.status, 2);
  EXPECT_EQ(empty.err, Said(Say::FieldEmpty, {Field(Say::TheTarget)}, run::kMsgBadTarget));
}

// A base path must name a file: with "." or ".." an extension would make a
// hidden "..txt". Nothing is written.
TEST_F(TrevikListTest, BasePathsThatNameNoFileAreRefused) {
  const std::string base = Field(Say::TheBasePath);
  const auto noName = [&](const std::string& shown) {
    return Said(Say::FieldNoFileName, {base, shown}, run::kMsgBadSavePath);
  };
  const struct Case {
    std::string base;
    std::string said;
  } cases[] = {
      {".", noName(".")},
      {"..", noName("..")},
      {tree.Path("out/."), noName(text::QuoteForTerminal(tree.Path("out/.")))},
      {tree.Path("out/.."), noName(text::QuoteForTerminal(tree.Path("out/..")))},
      {tree.Path("out/"), Said(Say::FieldFinalSeparator, {base, kSeparator, text::QuoteForTerminal(tree.Path("out/"))},
                               run::kMsgBadSavePath)},
      {"", Said(Say::FieldEmpty, {base}, run::kMsgBadSavePath)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    const Result r = TrevikList({"-b", c.base, tree.Path("in/")});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, c.said);
    EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{});
    EXPECT_EQ(FolderNames(tree.Root()), (std::vector<std::string>{"in", "out"}));
  }
  // A name that merely begins with dots is a file name.
  const Result r = TrevikList({"-q", "-b", tree.Path("out/...list"), tree.Path("in/")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{"...list.txt"});
}

// An empty pattern would match nothing and replace a good list with an empty one.
TEST_F(TrevikListTest, AnEmptyPatternIsAUsageErrorAndKeepsTheOlderList) {
  tree.File("out/list.txt", "older");
  for (const std::vector<std::string>& pattern : {std::vector<std::string>{"-p", ""}, {"--pattern="}, {"-p", "*", "-p", ""}}) {
    SCOPED_TRACE(::testing::PrintToString(pattern));
    std::vector<std::string> args = pattern;
    for (const std::string& rest : {std::string("-b"), tree.Path("out/list"), tree.Path("in/")}) args.push_back(rest);
    const Result r = TrevikList(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, platform::ToSystemCodePage("trevik-list: " + Catalogue().Text(Say::EmptyPattern) +
                                                Catalogue().Text(Say::SeeHelp)) +
                         "\n");
    EXPECT_EQ(ReadFileBytes(tree.Path("out/list.txt")), "older");
    EXPECT_EQ(FolderNames(tree.Path("out")), std::vector<std::string>{"list.txt"});
  }
}

// Asked for, help and version are the output: on standard output, status 0.
TEST_F(TrevikListTest, HelpAndVersionGoToStandardOutput) {
  for (const std::string option : {"--help", "-h", "--version"}) {
    SCOPED_TRACE(option);
    const Result r = TrevikList({option});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, option == "--version" ? VersionText() : AsAPipeGetsIt(HelpText(UsersMessages())));
  }
}

TEST_F(TrevikListTest, UsageErrorsExitWithTwo) {
  for (const auto& args : std::vector<std::vector<std::string>>{{}, {"--bogus", "x/"}, {"-o", "list", "x/"}, {"-0", "x/"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const Result r = TrevikList(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("trevik-list: ", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    EXPECT_NE(r.err.find("trevik-list --help"), std::string::npos);
  }
}

TEST_F(TrevikListTest, OutputFailureExitsWithOneAndNamesTheFile) {
  const Result r = TrevikList({"-b", tree.Path("nowhere/list"), tree.Path("in/")});
  EXPECT_EQ(r.status, 1);
  const std::string head = Said(Say::CannotWrite, {text::QuoteForTerminal(tree.Path("nowhere/list.txt")), ""});
  // Up to the reason, which is the system's own words.
  EXPECT_EQ(r.err.rfind(head.substr(0, head.size() - 1), 0), 0u) << r.err;
  EXPECT_GT(r.err.size(), head.size() + 1) << "no reason: " << r.err;
}

} // namespace
} // namespace trevik::cli

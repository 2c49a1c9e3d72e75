// Tests of how trevik-list splits a Windows command line into its arguments.
#include "cli/windows_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trevik::cli {
namespace {

using Args = std::vector<std::string>;

TEST(WindowsArguments, AQuotedFolderKeepsItsFinalBackslashAndTheNextArgumentStaysApart) {
  const struct {
    const char* line;
    Args expected;
  } cases[] = {
      {R"("C:\My Folder\" -s)", {R"(C:\My Folder\)", "-s"}},
      {R"("C:\My Folder\")", {R"(C:\My Folder\)"}},
      {"\"C:\\My Folder\\\"\t-s", {R"(C:\My Folder\)", "-s"}},
      {R"(-b "C:\out dir\list" "C:\a b\" "D:\")", {"-b", R"(C:\out dir\list)", R"(C:\a b\)", R"(D:\)"}},
      // Doubled as the C runtime wants them, the backslashes come out as before.
      {R"("C:\My Folder\\" -s)", {R"(C:\My Folder\)", "-s"}},
      {R"("\\server\share\\\" x)", {R"(\\server\share\\)", "x"}},
      {R"("\\server\share\")", {R"(\\server\share\)"}},
      // Unquoted, a path's backslashes are plain characters.
      {R"(C:\Data\ \\server\share\)", {R"(C:\Data\)", R"(\\server\share\)"}},
      // Outside quotation marks \" stays a quotation mark (which the
      // usage error then names): only a closing one is mended.
      {R"(C:\"My Folder"\x)", {R"(C:"My)", R"(Folder\x)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(SplitWindowsArguments(c.line), c.expected);
  }
}

TEST(WindowsArguments, QuotationMarksInsideATextFollowTheCRuntimesRule) {
  const struct {
    const char* line;
    Args expected;
  } cases[] = {
      {"", {}},
      {"   \t ", {}},
      {R"(-P "" x)", {"-P", "", "x"}},
      {R"("")", {""}},
      {R"(a\"b)", {R"(a"b)"}},
      {R"("say \"hi\"")", {R"(say "hi")"}},
      {R"("a""b")", {R"(a"b)"}},
      {R"("a"" b")", {R"(a" b)"}},
      {R"(\")", {R"(")"}},
      {R"(a\\\"b)", {R"(a\"b)"}},
      {R"("open to the end)", {"open to the end"}},
      {"  -s   -r  ", {"-s", "-r"}},
      {"日本語 \"ü ß\"", {"日本語", "ü ß"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(SplitWindowsArguments(c.line), c.expected);
  }
}

} // namespace
} // namespace trevik::cli

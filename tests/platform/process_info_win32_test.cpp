// What the process knows of itself on Windows: the wide command line, split and joined, and the program's folder.
#include "platform/process_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"

namespace trevik::platform {
namespace {

// The probe's lines: the joined command line, then each argument.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

TEST(ProcessInfoWin32, ArgumentsComeFromTheWideCommandLineWhateverTheCodePage) {
  const std::string probe = ProgramFolder() + "trevik_arguments_probe.exe";
  const struct Case {
    std::vector<std::string> arguments;
    std::string joined;  // as the runner quotes each argument
  } cases[] = {
      {{"日本語"}, "\"日本語\""},
      {{"über", "Ελλάδα"}, "\"über\" \"Ελλάδα\""},
      {{"C:\\My Data\\", "a\"b"}, "\"C:\\My Data\\\\\" \"a\\\"b\""},
      {{}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.joined);
    std::vector<std::string> argv = {probe};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const test::ProgramResult r = test::RunProgram(argv);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> expected = {c.joined};
    expected.insert(expected.end(), c.arguments.begin(), c.arguments.end());
    EXPECT_EQ(Lines(r.out), expected);
  }
}

TEST(ProcessInfoWin32, ProgramFolderAndCurrentFolderEndWithTheSeparator) {
  std::string error;
  const std::string program = ProgramFolder(&error);
  ASSERT_FALSE(program.empty()) << error;
  EXPECT_EQ(program.back(), '\\');
  EXPECT_EQ(test::RunProgram({program + "trevik_arguments_probe.exe"}).status, 0) << "the folder holds the build";
  const std::string current = CurrentFolder(&error);
  ASSERT_FALSE(current.empty()) << error;
  EXPECT_EQ(current.back(), '\\');
}

} // namespace
} // namespace trevik::platform

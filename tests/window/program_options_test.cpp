// Tests of what the window program's own options ask for.
#include "window/program_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/separator.h"

namespace trevik::window {
namespace {

TEST(ProgramOptions, HelpAndVersionAloneAskForThemAndAnythingElseOpensTheWindow) {
  // Taken from the folder separator, so the one case that differs by platform needs no conditional
  // compilation.
  constexpr bool windows = platform::kFolderSeparator == '\\';
  struct Case {
    std::vector<std::string> arguments;
    ProgramAction action;
  };
  const Case cases[] = {
      {{}, ProgramAction::Open},
      {{"--help"}, ProgramAction::Help},
      {{"--version"}, ProgramAction::Version},
      {{"/data/"}, ProgramAction::Open},
      {{"--help", "/data/"}, ProgramAction::Open},  // the target "--help /data/", as ever
      {{"./--help"}, ProgramAction::Open},
      {{"-h"}, ProgramAction::Open},
      {{"--HELP"}, ProgramAction::Open},
      {{"/?"}, windows ? ProgramAction::Help : ProgramAction::Open},  // "/?" is a folder on POSIX
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    // An option counts only when it is the sole argument and matches to the letter. Anything else
    // is taken as a target and opens the window, so a folder with an odd name can still be given.
    EXPECT_EQ(ActionOf(c.arguments), c.action);
  }
}

TEST(ProgramOptions, HelpAndVersionSayWhatTheyAreInTheUsersLanguage) {
  // rfind() with position 0 can match only at the very start, which makes it a test of the prefix.
  EXPECT_EQ(ProgramHelpText(platform::MessageLanguage::English).rfind("Usage: trevik [", 0), 0u);
  EXPECT_EQ(ProgramHelpText(platform::MessageLanguage::Japanese).rfind("使い方: trevik [", 0), 0u);
  for (const auto language : {platform::MessageLanguage::English, platform::MessageLanguage::Japanese}) {
    const std::string help = ProgramHelpText(language);
    EXPECT_NE(help.find("--version"), std::string::npos);
    EXPECT_NE(help.find("trevik-list"), std::string::npos);
    EXPECT_EQ(help.back(), '\n');
    const std::string noDisplay = NoDisplayText(language);
    EXPECT_EQ(noDisplay.rfind("trevik: ", 0), 0u);
    // The first line break being the last character means there is exactly one. An empty text
    // would pass this comparison, as both sides would be npos, but the prefix check above has
    // ruled it out.
    EXPECT_EQ(noDisplay.find('\n'), noDisplay.size() - 1);  // one line
  }
  // The version macro has to be a string literal, since the compiler joins it to its neighbours.
  EXPECT_EQ(ProgramVersionText(), "trevik " TREVIK_PROJECT_VERSION "\n");
  EXPECT_EQ(TextToPrint({"--version"}, platform::MessageLanguage::English), ProgramVersionText());
  EXPECT_EQ(TextToPrint({"--help"}, platform::MessageLanguage::Japanese),
            ProgramHelpText(platform::MessageLanguage::Japanese));
  // No text to print is how the caller learns that the window is to be opened.
  EXPECT_FALSE(TextToPrint({"--help", "/data/"}, platform::MessageLanguage::English).has_value());
}

} // namespace
} // namespace trevik::window

// The terminal's words for the progress line: the sort's share done in the user's language.
#include "cli/terminal_words.h"

#include <gtest/gtest.h>

#include "run/words.h"

namespace trevik::cli {
namespace {

TEST(TerminalWordsTest, TheSortsShareDoneIsSaidInTheUsersLanguageAsTheWindowSaysIt) {
  const Messages english(platform::MessageLanguage::English);
  const Messages japanese(platform::MessageLanguage::Japanese);
  EXPECT_EQ(SortProgressWords(english, 45), "sorting the list... 45% done");
  EXPECT_EQ(SortProgressWords(english, 100), "sorting the list... 100% done");
  // The window's own words, character for character.
  EXPECT_EQ(SortProgressWords(japanese, 7), run::SortingProgressText(7));
  EXPECT_EQ(run::SortingProgressText(7), std::string(run::kSortingStatus) + "（7％完了）");
}

// Every status the run shows while it goes has English words of its own:
// none reaches an English terminal in the window's Japanese.
TEST(TerminalWordsTest, EveryStatusOfTheRunIsSaidInEnglishToAnEnglishTerminal) {
  const Messages english(platform::MessageLanguage::English);
  const Messages japanese(platform::MessageLanguage::Japanese);
  const std::pair<std::string_view, std::string_view> kCases[] = {
      {run::kSearchingSuffix, ": searching..."},
      {run::kSortingStatus, "sorting the list..."},
      {run::kStatusConverting, "replacing the folder separator..."},
      {run::kStatusWritingLst, " (list file): writing..."},
      {run::kStatusWritingHtm, " (HTML file): writing..."},
      {run::kStatusWritingTxt, " (text file): writing..."},
      {run::kStatusWritingCsv, " (CSV file): writing..."},
      {run::kStatusWritingIndex, " (index page): writing..."},
  };
  for (const auto& [window, terminal] : kCases) {
    SCOPED_TRACE(std::string(window));
    EXPECT_EQ(StatusWords(english, window), terminal);
    EXPECT_EQ(StatusWords(japanese, window), window);
  }
}

} // namespace
} // namespace trevik::cli

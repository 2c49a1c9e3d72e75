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

} // namespace
} // namespace trevik::cli

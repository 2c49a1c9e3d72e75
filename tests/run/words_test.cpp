// Tests of the run's catalogue of words: every text once, under its own name, and whole.
#include "run/words.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "run/run_controller.h"

namespace trevik::run {
namespace {

TEST(Words, EveryWordHasANameAndATextOfItsOwn) {
  std::set<std::string_view> names;
  std::set<std::string_view> texts;
  for (const Word& word : kWords) {
    SCOPED_TRACE(std::string(word.name));
    EXPECT_TRUE(word.name.starts_with("k"));
    EXPECT_FALSE(word.text.empty());
    EXPECT_TRUE(names.insert(word.name).second) << "a name twice";
    EXPECT_TRUE(texts.insert(word.text).second) << "a text twice: " << word.text;
  }
}

// The characters that a font must hold and that a look at the screen must
// find: those the system's own texts are made of, down to the ideographic
// spaces and the katakana middle dots.
TEST(Words, TheWordsOfARunAreInTheCatalogueCharacterForCharacter) {
  std::set<std::string_view> texts;
  for (const Word& word : kWords) texts.insert(word.text);
  for (const std::string_view text :
       {kMsgBadTarget, kMsgBadSavePath, kMsgTargetUnopenable, kMsgCannotSave, kMsgOutOfMemory, kMsgCompleted,
        kCaptionExit, kCaptionCancel, kSearchingSuffix, kSortingStatus, kStatusConverting, kStatusWritingLst,
        kStatusWritingHtm, kStatusWritingTxt}) {
    SCOPED_TRACE(std::string(text));
    EXPECT_TRUE(texts.contains(text));
  }
  EXPECT_EQ(kStatusWritingLst, "（リストファイル）\u3000を作成中です\u30FB\u30FB\u30FB\u30FB。");
  EXPECT_EQ(kStatusConverting, "フォルダの区切り文字を変換中です\u30FB\u30FB\u30FB\u30FB。");
}

} // namespace
} // namespace trevik::run

// Tests of the words the window shows: the window's own catalogue and the run's, together once each, and whole.
#include "window/shown_words.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "window/form.h"

namespace trevik::window {
namespace {

// The two catalogues are kept in two rooms, so a name or a text given in both
// would pass each one's own test; the window shows both, so they are one here.
TEST(ShownWords, EveryWordOfBothCataloguesHasANameAndATextOfItsOwn) {
  EXPECT_EQ(kShownWords.size(), run::kWords.size() + kWindowWords.size());
  std::set<std::string_view> names;
  std::set<std::string_view> texts;
  for (const run::Word& word : kShownWords) {
    SCOPED_TRACE(std::string(word.name));
    EXPECT_TRUE(word.name.starts_with("k"));
    EXPECT_FALSE(word.text.empty());
    EXPECT_TRUE(names.insert(word.name).second) << "a name twice";
    EXPECT_TRUE(texts.insert(word.text).second) << "a text twice: " << word.text;
  }
  for (const run::Word& word : run::kWords) EXPECT_TRUE(names.contains(word.name)) << word.name;
  for (const run::Word& word : kWindowWords) EXPECT_TRUE(names.contains(word.name)) << word.name;
}

// What a font for the window must draw: every word of both catalogues and
// the texts the fields start with, down to the ideographic space and the
// arrow of chkChangeMark's caption.
TEST(ShownWords, WhatAFontMustDrawHoldsEveryShownWordWhole) {
  const std::string all = AllShownWords();
  for (const run::Word& word : kShownWords) {
    SCOPED_TRACE(std::string(word.name));
    EXPECT_NE(all.find(word.text), std::string::npos);
  }
  for (const FormControl& row : kForm) {
    SCOPED_TRACE(std::string(row.name));
    EXPECT_NE(all.find(row.text), std::string::npos);
  }
  EXPECT_EQ(kCheckChangeMark, "フォルダの区切り文字を変換\u3000\u2192");
  EXPECT_EQ(kWindowTitle, "Trevik");
}

} // namespace
} // namespace trevik::window

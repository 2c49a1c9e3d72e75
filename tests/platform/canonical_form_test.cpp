// Tests of the canonical composition of names' characters.
#include "platform/canonical_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/utf8.h"
#include "support/composed_names.h"

namespace trevik::platform {
namespace {

std::vector<char32_t> CharactersOf(const std::string& utf8) {
  // One character takes at least one byte, so the byte count is room enough; SplitUtf8 returns how
  // many it wrote, and the resize drops the rest. "cafe\xCC\x81" is 6 bytes and leaves 5
  // characters.
  std::vector<char32_t> chars(utf8.size());
  chars.resize(base::SplitUtf8(utf8, chars.data()));
  return chars;
}

std::vector<char32_t> Composed(std::vector<char32_t> chars) {
  // Composition happens in place and returns the new length, so {U'e', 0x301} shrinks from 2 to 1
  // and becomes {0xE9}.
  chars.resize(ComposeCanonically(chars.data(), chars.size()));
  return chars;
}

TEST(CanonicalForm, DecomposedTextComposesAndComposedTextStays) {
  for (const test::TwoForms& text : test::TextsInTwoForms()) {
    SCOPED_TRACE(text.what);
    EXPECT_EQ(Composed(CharactersOf(text.decomposed)), CharactersOf(text.composed));
    // Composing a second time must change nothing.
    EXPECT_EQ(Composed(CharactersOf(text.composed)), CharactersOf(text.composed));
  }
}

TEST(CanonicalForm, WhatIsNoCharacterStaysAndNothingComposesAcrossIt) {
  struct Case {
    const char* what;
    std::vector<char32_t> in;
    std::vector<char32_t> out;
  };
  const Case cases[] = {
      {"ASCII", {U'a', U'.', U'T'}, {U'a', U'.', U'T'}},
      {"a stray byte between base and mark", {U'e', base::StrayByte(0xFF), 0x301}, {U'e', base::StrayByte(0xFF), 0x301}},
      {"a stray byte after a composed pair", {U'e', 0x301, base::StrayByte(0x81)}, {0xE9, base::StrayByte(0x81)}},
      {"a lone surrogate", {U'e', 0xD800, 0x301}, {U'e', 0xD800, 0x301}},
      // NFC of U+0958 is two code points; the run keeps its room and its form.
      {"a character that would grow", {0x958}, {0x958}},
      {"a mark with nothing before it", {0x301, U'a'}, {0x301, U'a'}},
      {"beyond the first plane", {0x20BB7, U'e', 0x301}, {0x20BB7, 0xE9}},  // 𠮷
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Composed(c.in), c.out);
  }
  // The lengths here count characters, not bytes: "caf\xC3\xA9" has 5 bytes but 4 characters. The
  // temporary vector lives until the end of the full expression, so data() stays valid during the
  // call.
  EXPECT_FALSE(MayCompose(CharactersOf("plain-ASCII_name.txt").data(), 20));
  EXPECT_FALSE(MayCompose(CharactersOf("caf\xC3\xA9").data(), 4));  // Latin-1 is composed already
  // The combining acute U+0301 after the "e" is what may compose.
  EXPECT_TRUE(MayCompose(CharactersOf("cafe\xCC\x81").data(), 5));
}

} // namespace
} // namespace trevik::platform

// The one UTF-8 decoder under the matcher, the code pages and the Windows paths: what it reads and what it refuses.
#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trevik::base {
namespace {

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    out += {'\\', 'x', kDigits[b >> 4], kDigits[b & 0xF]};
  }
  return out;
}

// Each sequence is read one place into a text, so that a sequence cut short
// is measured from where it starts, not from the text's start. A refused
// byte moves the reader by that one byte, in both forms.
TEST(Utf8Test, EachWellFormedSequenceIsOneCodePointAndEveryOtherLeadIsRefusedAlone) {
  constexpr char32_t kRefused = kInvalidUtf8;
  const struct Case {
    std::string bytes;
    char32_t strict;       // DecodeUtf8
    char32_t generalized;  // DecodeGeneralizedUtf8
  } cases[] = {
      {"A", U'A', U'A'},
      {"\xC2\x80", 0x80, 0x80},
      {"\xC3\xA9", 0xE9, 0xE9},
      {"\xDF\xBF", 0x7FF, 0x7FF},
      {"\xE0\xA0\x80", 0x800, 0x800},
      {"\xE6\x97\xA5", 0x65E5, 0x65E5},
      {"\xED\x9F\xBF", 0xD7FF, 0xD7FF},
      // Surrogates: refused by the strict form, a code point of the other.
      {"\xED\xA0\x80", kRefused, 0xD800},
      {"\xED\xBF\xBF", kRefused, 0xDFFF},
      {"\xEE\x80\x80", 0xE000, 0xE000},
      {"\xEF\xBF\xBF", 0xFFFF, 0xFFFF},
      {"\xF0\x90\x80\x80", 0x10000, 0x10000},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 0x10FFFF},
      // Overlong forms, values above U+10FFFF, leads that begin nothing.
      {"\xC0\x80", kRefused, kRefused},
      {"\xC1\xBF", kRefused, kRefused},
      {"\xE0\x9F\xBF", kRefused, kRefused},
      {"\xF0\x8F\xBF\xBF", kRefused, kRefused},
      {"\xF4\x90\x80\x80", kRefused, kRefused},
      {"\xF5\x80\x80\x80", kRefused, kRefused},
      {"\x80", kRefused, kRefused},
      {"\xBF", kRefused, kRefused},
      {"\xFE", kRefused, kRefused},
      {"\xFF", kRefused, kRefused},
      // Cut short, or broken by a byte that continues nothing.
      {"\xC3", kRefused, kRefused},
      {"\xE6\x97", kRefused, kRefused},
      {"\xED\xA0", kRefused, kRefused},
      {"\xF0\x90\x80", kRefused, kRefused},
      {"\xE6" "A\xA5", kRefused, kRefused},
      {"\xF0\x90\x80" "A", kRefused, kRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Hex(c.bytes));
    const std::string text = "x" + c.bytes;
    const struct Form {
      const char* name;
      char32_t (*decode)(std::string_view, std::size_t&);
      char32_t expected;
    } forms[] = {{"strict", DecodeUtf8, c.strict}, {"generalized", DecodeGeneralizedUtf8, c.generalized}};
    for (const Form& form : forms) {
      SCOPED_TRACE(form.name);
      std::size_t at = 1;
      EXPECT_EQ(form.decode(text, at), form.expected);
      EXPECT_EQ(at, form.expected == kRefused ? 2u : text.size());
    }
  }
}

TEST(Utf8Test, SplittingGivesEachRefusedByteAsAStrayByteOfItsOwn) {
  const std::string text = "a\xFF\xC3\xA9\xE6\x97" "b";
  std::vector<char32_t> out(text.size());
  out.resize(SplitUtf8(text, out.data()));
  const std::vector<char32_t> expected = {U'a', StrayByte(0xFF), 0xE9, StrayByte(0xE6), StrayByte(0x97), U'b'};
  EXPECT_EQ(out, expected);
  for (const char32_t c : out) EXPECT_EQ(IsStrayByte(c), c >= 0x110000u);
  EXPECT_NE(StrayByte(0xFF), kInvalidUtf8);
}

} // namespace
} // namespace trevik::base

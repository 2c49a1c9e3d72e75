// The text at the edge of the Win32 calls: names to UTF-8 and back without loss, display text that never fails.
#include "platform/win32/wide_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace trevik::platform::win32 {
namespace {

std::string Units(std::wstring_view wide) {
  std::string out;
  for (const wchar_t unit : wide) out += std::to_string(static_cast<unsigned>(unit)) + " ";
  return out;
}

// Every name the system can give comes back as it was, a lone surrogate
// (which an NTFS name may hold) included, through the form it is read in.
TEST(WideTextTest, EveryWindowsNameComesBackFromItsUtf8) {
  const struct Case {
    std::wstring wide;
    std::string utf8;
  } cases[] = {
      {L"plain.txt", "plain.txt"},
      {L"\u65E5\u672C\u8A9E", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},
      {std::wstring{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},               // a pair is one character
      {std::wstring{L'a', 0xD800, L'b'}, "a\xED\xA0\x80" "b"},          // a lone high surrogate
      {std::wstring{0xDC00}, "\xED\xB0\x80"},                            // a lone low surrogate
      {std::wstring{0xDC00, 0xD800}, "\xED\xB0\x80\xED\xA0\x80"},        // two in the wrong order
      {std::wstring{0xD800, L'x', 0xDFFF}, "\xED\xA0\x80x\xED\xBF\xBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Units(c.wide));
    EXPECT_EQ(Utf8FromWide(c.wide), c.utf8);
    std::string appended = "kept/";
    AppendUtf8FromWide(c.wide, appended);
    EXPECT_EQ(appended, "kept/" + c.utf8);
    const std::optional<std::wstring> back = WideFromUtf8(c.utf8);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(Units(*back), Units(c.wide));
  }
}

// Text that no Windows path can hold is refused whole rather than made into
// another path.
TEST(WideTextTest, BytesThatNoWindowsPathHoldsAreRefused) {
  for (const std::string& bytes : {std::string("a\xFF"), std::string("\xC0\x80"), std::string("\xE6\x97"),
                                  std::string("\xF4\x90\x80\x80"), std::string("a\0b", 3)}) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    EXPECT_FALSE(WideFromUtf8(bytes).has_value());
  }
}

// For showing and comparing: a refused byte is one U+FFFD, a surrogate's
// three bytes three of them, and what follows is read on.
TEST(WideTextTest, DisplayTextMarksEachRefusedByteAndGoesOn) {
  const struct Case {
    std::string utf8;
    std::wstring wide;
  } cases[] = {
      {"a\xFF" "b", std::wstring{L'a', 0xFFFD, L'b'}},
      {"\xE6\x97" "A", std::wstring{0xFFFD, 0xFFFD, L'A'}},
      {"\xED\xA0\x80", std::wstring{0xFFFD, 0xFFFD, 0xFFFD}},
      {"\xF0\x9F\x98\x80!", std::wstring{0xD83D, 0xDE00, L'!'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.utf8));
    std::wstring out = L">";
    AppendWideReplacingInvalid(c.utf8, out);
    EXPECT_EQ(Units(out), Units(L">" + c.wide));
  }
}

} // namespace
} // namespace trevik::platform::win32

// Reading the program path and the system folders out of the buffers that Win32 calls fill.
#include "platform/win32_buffers.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unicode/ucnv.h>
#endif

namespace trevik::platform {
namespace {

using namespace std::string_literals;

// A buffer of `size` bytes holding `written` and NULs after it, as the
// callers prepare it before the system writes.
std::string Buffer(std::string_view written, std::size_t size) {
  std::string buffer(size, '\0');
  buffer.replace(0, written.size(), written);
  return buffer;
}

#if defined(_WIN32)
// Converts between UTF-8 and a legacy code page through the system's own
// tables; the test fails when the conversion does.
std::string Convert(const char* to, const char* from, std::string_view text) {
  const auto codePage = [](std::string_view name) -> UINT {
    if (name == "UTF-8") return CP_UTF8;
    if (name == "Shift_JIS") return 932;
    if (name == "EUC-JP") return 20932;
    return 0;
  };
  const UINT source = codePage(from), target = codePage(to);
  std::wstring wide(text.size() + 1, L'\0');
  const int units = MultiByteToWideChar(source, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                                        static_cast<int>(wide.size()));
  EXPECT_GT(units, 0) << from << " to " << to << ": " << GetLastError();
  std::string out(text.size() * 4 + 16, '\0');
  const int bytes = WideCharToMultiByte(target, 0, wide.data(), units, out.data(), static_cast<int>(out.size()),
                                        nullptr, nullptr);
  EXPECT_GT(bytes, 0) << from << " to " << to << ": " << GetLastError();
  out.resize(bytes > 0 ? static_cast<std::size_t>(bytes) : 0);
  return out;
}
#else
// Converts between UTF-8 and a legacy code page through ICU; the test fails
// when the conversion does.
std::string Convert(const char* to, const char* from, std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  std::string out(text.size() * 4 + 16, '\0');
  const int32_t n = ucnv_convert(to, from, out.data(), static_cast<int32_t>(out.size()), text.data(),
                                 static_cast<int32_t>(text.size()), &status);
  EXPECT_TRUE(U_SUCCESS(status)) << from << " to " << to << ": " << u_errorName(status);
  out.resize(U_SUCCESS(status) ? static_cast<std::size_t>(n) : 0);
  return out;
}
#endif

TEST(ExecutableFromFindBuffer, TrimsTheBufferToThePathAndRejoinsAPathSplitAtItsBlank) {
  struct Case {
    std::string label;
    std::string buffer;
    std::string program;
  };
  const std::vector<Case> cases = {
      {"plain path", Buffer(R"(C:\app\edit.exe)", 260), R"(C:\app\edit.exe)"},
      {"split at a blank", Buffer("C:\\My\0Apps\\edit.exe"s, 260), R"(C:\My Apps\edit.exe)"},
      {"split twice: only the first NUL is taken for the blank", Buffer("C:\\My\0Big\0Apps\\e.exe"s, 260),
       R"(C:\My Big)"},
      {"nothing written", std::string(260, '\0'), ""},
      {"empty buffer", "", ""},
      {"NUL first", Buffer("\0C:\\x.exe"s, 260), R"( C:\x.exe)"},
      {"Japanese path", Buffer(R"(C:\ツール\表示.exe)", 260), R"(C:\ツール\表示.exe)"},
      {"path filling the whole buffer", std::string(260, 'x'), std::string(260, 'x')},
      {"path filling the buffer up to a last NUL", std::string(259, 'x') + "\0"s, std::string(259, 'x')},
      {"split path filling the buffer up to a last NUL", "C:\\My\0Apps\\edit.exe\0"s, R"(C:\My Apps\edit.exe)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string program = ExecutableFromFindBuffer(c.buffer);
    EXPECT_EQ(program, c.program);
    EXPECT_EQ(program.find('\0'), std::string::npos);
  }
}

TEST(FolderFromSystemBuffer, CutsAtTheByteCountBeforeDecodingSoDoubleByteNamesComeBackWhole) {
  // "表" and "ソ" end in the byte 0x5C, the code of "\", in Shift_JIS; each
  // Japanese character is two bytes there but three in UTF-8.
  const std::string folder = R"(C:\表示\ソフト)";
  for (const char* codePage : {"Shift_JIS", "EUC-JP"}) {
    SCOPED_TRACE(codePage);
    const std::string ansi = Convert(codePage, "UTF-8", folder);
    ASSERT_FALSE(ansi.empty());
    ASSERT_NE(ansi.size(), folder.size()) << "the test needs a code page whose lengths differ from UTF-8's";
    const std::string buffer = Buffer(ansi, 4096);
    const auto decode = [&](std::string_view bytes) { return Convert("UTF-8", codePage, bytes); };
    EXPECT_EQ(FolderFromSystemBuffer(buffer, static_cast<std::uint32_t>(ansi.size()), decode), folder);
  }
}

TEST(FolderFromSystemBuffer, HandsTheDecoderExactlyTheCountedBytes) {
  std::vector<std::string> seen;
  const auto record = [&](std::string_view bytes) {
    seen.emplace_back(bytes);
    return "decoded:" + std::string(bytes);
  };
  EXPECT_EQ(FolderFromSystemBuffer(Buffer(R"(C:\WINDOWS)", 4096), 10, record), R"(decoded:C:\WINDOWS)");
  // A count shorter than the text written is obeyed too: the count, not the
  // first NUL, says where the path ends.
  EXPECT_EQ(FolderFromSystemBuffer(Buffer(R"(C:\WINDOWS\system32)", 4096), 10, record), R"(decoded:C:\WINDOWS)");
  EXPECT_EQ(seen, (std::vector<std::string>{R"(C:\WINDOWS)", R"(C:\WINDOWS)"}));
}

TEST(FolderFromSystemBuffer, IsEmptyWhenTheCallFailedOrThePathDidNotFit) {
  int calls = 0;
  const auto decode = [&](std::string_view bytes) {
    ++calls;
    return std::string(bytes);
  };
  const std::string buffer = Buffer(R"(C:\WINDOWS)", 4096);
  EXPECT_EQ(FolderFromSystemBuffer(buffer, 0, decode), "");
  // Too small a buffer makes the call return the size it needs instead.
  EXPECT_EQ(FolderFromSystemBuffer(buffer, 4096, decode), "");
  EXPECT_EQ(FolderFromSystemBuffer(buffer, 5000, decode), "");
  EXPECT_EQ(FolderFromSystemBuffer("", 1, decode), "");
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(FolderFromSystemBuffer(buffer, 4095, decode).size(), 4095u) << "the largest count that fits is taken";
}

} // namespace
} // namespace trevik::platform

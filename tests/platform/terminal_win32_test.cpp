// Tests of the console services on Windows: what a file or a pipe gets on standard error, and its width.
#include "platform/terminal.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/code_page.h"
#include "support/temp_tree.h"

namespace trevik::platform {
namespace {

// Points standard error at a file for one test and puts it back.
class StderrToFile {
public:
  explicit StderrToFile(const std::string& path) : saved_(GetStdHandle(STD_ERROR_HANDLE)) {
    std::wstring wide(path.begin(), path.end());
    file_ = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                        nullptr);
    SetStdHandle(STD_ERROR_HANDLE, file_);
  }
  ~StderrToFile() { Restore(); }
  void Restore() {
    if (file_ == INVALID_HANDLE_VALUE) return;
    SetStdHandle(STD_ERROR_HANDLE, saved_);
    CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
  }
  bool Ok() const { return file_ != INVALID_HANDLE_VALUE; }

private:
  HANDLE saved_;
  HANDLE file_;
};

TEST(TerminalWin32, FileIsNoConsoleHasTheDefaultWidthAndTakesTheCodePage) {
  test::TempTree tree;
  // The temporary tree's path is ASCII under Wine's prefix and any Windows profile.
  StderrToFile redirect(tree.Path("err"));
  ASSERT_TRUE(redirect.Ok());
  const bool terminal = StderrIsTerminal();
  const int columns = TerminalColumns();
  std::string lines;
  for (int i = 0; i < 2000; ++i) lines += "line " + std::to_string(i) + "\n";
  WriteStderr(TerminalText("\r状態 Zoë\n"));
  WriteStderr(TerminalText(lines));
  WriteStderr("");
  redirect.Restore();
  EXPECT_FALSE(terminal);
  EXPECT_EQ(columns, 80);
  EXPECT_EQ(test::ReadFileBytes(tree.Path("err")), ToSystemCodePage("\r状態 Zoë\n") + lines);
}

TEST(TerminalWin32, TextForTheConsoleStaysUtf8) {
  EXPECT_EQ(TerminalText("状態 \xff"), "状態 \xff");
}

} // namespace
} // namespace trevik::platform

// Tests of the console services on Windows: what a file or a pipe gets on standard error, and its width.
#include "platform/terminal.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/code_page.h"
#include "support/temp_tree.h"
#include "support/under_wine.h"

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
  WriteStderr("\r状態 Zoë\n");
  WriteStderr(lines);
  WriteStderr("");
  redirect.Restore();
  EXPECT_FALSE(terminal);
  EXPECT_EQ(columns, 80);
  EXPECT_EQ(test::ReadFileBytes(tree.Path("err")), ToSystemCodePage("\r状態 Zoë\n") + lines);
}

// Ctrl-C on the process's console reaches the handler as one press, taken once.
TEST(TerminalWin32, EachCtrlCIsTakenOnce) {
  // AllocConsole refuses (access denied) when the process has a console already.
  const bool made = AllocConsole() != 0;
  if (!made && GetLastError() != ERROR_ACCESS_DENIED)
    GTEST_SKIP() << "no console can be made for this process: " << GetLastError();
  CatchInterrupts();
  while (TakeInterrupt() != Interrupt::None) {
  }
  // Ctrl-C is sent to every process of the console, this one included; the
  // system runs the handler on a thread of its own, so the press is awaited.
  if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
    const DWORD error = GetLastError();
    if (made) FreeConsole();
    // Wine gives a process started without a console none that takes events.
    if (test::UnderWine()) GTEST_SKIP() << "Wine's console refuses Ctrl-C events here (error " << error << ")";
    FAIL() << "GenerateConsoleCtrlEvent failed: " << error;
  }
  Interrupt taken = Interrupt::None;
  for (int waited = 0; waited < 500 && taken == Interrupt::None; ++waited) {
    taken = TakeInterrupt();
    if (taken == Interrupt::None) Sleep(10);
  }
  EXPECT_EQ(taken, Interrupt::Key) << "the press did not arrive within 5 s";
  EXPECT_EQ(TakeInterrupt(), Interrupt::None);
  if (made) FreeConsole();
}

} // namespace
} // namespace trevik::platform

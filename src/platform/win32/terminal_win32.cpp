// The console on Windows: its mode and window width, Ctrl-C through SetConsoleCtrlHandler, WriteConsoleW on a console.
#include "platform/terminal.h"

#include <windows.h>

#include <atomic>

#include "platform/code_page.h"
#include "platform/utf8.h"
#include "platform/win32/wide_text.h"

namespace trevik::platform {

namespace {

// The handler runs on a thread of the system's; the presses not yet taken
// are the one piece of process-wide state here.
std::atomic<unsigned> interruptsPending{0};

BOOL WINAPI CountInterrupt(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  interruptsPending.fetch_add(1, std::memory_order_relaxed);
  return TRUE;
}

HANDLE StderrHandle() { return ::GetStdHandle(STD_ERROR_HANDLE); }

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

void WriteBytes(HANDLE handle, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD written = 0;
    // swallowed: standard error that cannot be written (closed, full) has no
    // one left to tell; the run goes on and its exit status still speaks.
    if (!::WriteFile(handle, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written, nullptr) ||
        written == 0)
      return;
    done += written;
  }
}

} // namespace

bool StderrIsTerminal() { return IsConsole(StderrHandle()); }

int TerminalColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (::GetConsoleScreenBufferInfo(StderrHandle(), &info)) {
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    if (columns > 0) return columns;
  }
  // swallowed: not a console, or one that does not say; 80 is the contract.
  return 80;
}

std::string TerminalText(std::string_view utf8) {
  // Kept as UTF-8: WriteStderr() gives a console every character as it is and
  // converts only for a file or a pipe.
  return std::string(utf8);
}

void CatchInterrupts() {
  // swallowed: SetConsoleCtrlHandler fails only without memory; Ctrl-C then
  // ends the process as it would without this call.
  ::SetConsoleCtrlHandler(CountInterrupt, TRUE);
}

bool TakeInterrupt() {
  unsigned pending = interruptsPending.load(std::memory_order_relaxed);
  while (pending != 0) {
    if (interruptsPending.compare_exchange_weak(pending, pending - 1, std::memory_order_relaxed)) return true;
  }
  return false;
}

void WriteStderr(std::string_view utf8) {
  const HANDLE handle = StderrHandle();
  if (utf8.empty() || handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  if (!IsConsole(handle)) {
    // A file or a pipe takes the text in the ANSI code page, as every other
    // text file of the system.
    WriteBytes(handle, ToSystemCodePage(utf8));
    return;
  }
  // A byte that is not UTF-8 shows as one replacement mark.
  std::wstring text;
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t c = DecodeUtf8(utf8, i);
    if (c == kInvalidUtf8) c = 0xFFFD;
    if (c >= 0x10000) {
      text += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
      text += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      text += static_cast<wchar_t>(c);
    }
  }
  std::size_t done = 0;
  while (done < text.size()) {
    DWORD written = 0;
    // swallowed: as for the bytes above.
    if (!::WriteConsoleW(handle, text.data() + done, static_cast<DWORD>(text.size() - done), &written, nullptr) ||
        written == 0)
      return;
    done += written;
  }
}

} // namespace trevik::platform

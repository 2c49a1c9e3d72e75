// The console on Windows: its mode and window width, Ctrl-C through SetConsoleCtrlHandler, WriteConsoleW on a console.
#include "platform/terminal.h"

#include <windows.h>

#include <optional>
#include <string>

#include "platform/code_page.h"
#include "platform/interrupt_counts.h"
#include "platform/win32/wide_text.h"

namespace trevik::platform {

namespace {

// The console's events mapped onto the interrupts. The handler runs on a
// thread of the system's.
Interrupt InterruptOf(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: return Interrupt::Key;
    case CTRL_CLOSE_EVENT: return Interrupt::HangUp;
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: return Interrupt::Terminate;
    default: return Interrupt::None;
  }
}

BOOL WINAPI CountInterrupt(DWORD event) { return interrupt_counts::Count(InterruptOf(event)) ? TRUE : FALSE; }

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

void CatchInterrupts() {
  // swallowed: SetConsoleCtrlHandler fails only without memory; Ctrl-C then
  // ends the process as it would without this call.
  ::SetConsoleCtrlHandler(CountInterrupt, TRUE);
}

namespace {
// Set once, at start-up, before any thread: standard output had no handle.
bool stdoutWasClosed = false;
} // namespace

bool KeepStandardStreamsOpen() {
  // A stream that the parent gave no handle would be taken by the first file
  // the program opens through the C runtime; the null device stands in.
  for (const DWORD stream : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    const HANDLE handle = ::GetStdHandle(stream);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) continue;
    if (stream == STD_OUTPUT_HANDLE) stdoutWasClosed = true;
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE null = ::CreateFileW(L"NUL", stream == STD_INPUT_HANDLE ? GENERIC_READ : GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    if (null == INVALID_HANDLE_VALUE || !::SetStdHandle(stream, null)) return false;
  }
  return true;
}

std::string StdoutUnusable() {
  if (stdoutWasClosed) return win32::ErrorText(ERROR_INVALID_HANDLE);
  const HANDLE handle = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return win32::ErrorText(ERROR_INVALID_HANDLE);
  return {};
}

bool StdoutIsTerminal() { return IsConsole(::GetStdHandle(STD_OUTPUT_HANDLE)); }

namespace {

StdoutWrite StdoutFailure(DWORD code, std::string* reason) {
  if (reason != nullptr) *reason = win32::ErrorText(code);
  return code == ERROR_NO_DATA || code == ERROR_BROKEN_PIPE ? StdoutWrite::ReaderGone : StdoutWrite::Failed;
}

StdoutWrite WriteAllTo(HANDLE handle, std::string_view bytes, std::string* reason) {
  for (std::size_t done = 0; done < bytes.size();) {
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written, nullptr))
      return StdoutFailure(::GetLastError(), reason);
    if (written == 0) return StdoutFailure(ERROR_WRITE_FAULT, reason);
    done += written;
  }
  return StdoutWrite::Written;
}

// The console's output code page, in which the console and the shells read
// what a program writes into a pipe; 0 without a console.
std::string ConsoleOutputCodePage() {
  const UINT codePage = ::GetConsoleOutputCP();
  if (codePage == 0) return SystemCodePageName();
  return codePage == CP_UTF8 ? "UTF-8" : "CP" + std::to_string(codePage);
}

} // namespace

std::string StdoutListCodePage(bool utf8) {
  if (StdoutIsTerminal()) return {};
  return utf8 ? "UTF-8" : ConsoleOutputCodePage();
}

StdoutWrite WriteStdoutRaw(std::string_view bytes, std::string* reason) {
  const HANDLE handle = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (bytes.empty()) return StdoutWrite::Written;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return StdoutFailure(ERROR_INVALID_HANDLE, reason);
  return WriteAllTo(handle, bytes, reason);
}

// A pipe's writes are not promised to be all or nothing here; every block
// still holds whole entries, and no interrupt stops a write that has begun.
std::size_t StdoutAllOrNothingBytes() { return 0; }

StdoutWrite WriteStdoutBytes(std::string_view utf8, std::string* reason) {
  const HANDLE handle = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (utf8.empty()) return StdoutWrite::Written;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return StdoutFailure(ERROR_INVALID_HANDLE, reason);
  if (!IsConsole(handle)) {
    // A file or a pipe takes the text in the console's output code page,
    // which the console and the shells read it in.
    CodePageEncoder encoder(ConsoleOutputCodePage());
    std::string bytes;
    if (encoder.IsOpen()) encoder.Append(utf8, bytes);
    else bytes = ToSystemCodePage(utf8);  // swallowed: no converter for it; the ANSI code page stands in
    return WriteAllTo(handle, bytes, reason);
  }
  const std::optional<std::wstring> wide = win32::WideFromUtf8(utf8);
  if (!wide) return StdoutFailure(ERROR_NO_UNICODE_TRANSLATION, reason);
  for (std::size_t done = 0; done < wide->size();) {
    DWORD written = 0;
    if (!::WriteConsoleW(handle, wide->data() + done, static_cast<DWORD>(wide->size() - done), &written, nullptr))
      return StdoutFailure(::GetLastError(), reason);
    if (written == 0) return StdoutFailure(ERROR_WRITE_FAULT, reason);
    done += written;
  }
  return StdoutWrite::Written;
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
  win32::AppendWideReplacingInvalid(utf8, text);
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

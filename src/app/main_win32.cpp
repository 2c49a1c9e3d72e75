// trevik.exe: the window program on Windows.
#include <optional>
#include <string>

#include "listing/let_go_threads.h"
#include "platform/code_page.h"
#include "platform/process_info.h"
#include "platform/terminal.h"
#include "platform/user_language.h"
#include "window/window_words.h"
#include "window/program_options.h"
#include "window/win32/frm_main.h"
#include "window/win32/win32_text.h"

namespace {

// --help and --version: on standard output when the program was started
// with one (redirected, as `trevik.exe --help > help.txt` or a script
// does); a program without a console has none otherwise, so a box shows it.
int Print(const std::string& utf8) {
  if (trevik::platform::WriteStdout(utf8)) return 0;
  const std::wstring title = trevik::window::win32::ToWide(trevik::window::kWindowTitle);
  return ::MessageBoxW(nullptr, trevik::window::win32::ToWide(utf8).c_str(), title.c_str(), MB_OK) != 0 ? 0 : 1;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // Never false here: the conversions take the system's code page themselves.
  if (!trevik::platform::UseUserLocale()) return 1;
  if (const std::optional<std::string> text = trevik::window::TextToPrint(
          trevik::platform::ProgramArguments(0, nullptr), trevik::platform::UserMessageLanguage()))
    return Print(*text);
  trevik::window::win32::FrmMainOptions options;
  // The wide command line as the system keeps it, less the program's name.
  options.commandLine = trevik::platform::JoinArguments(0, nullptr);
  int status = 0;
  {
    trevik::window::win32::FrmMain window(std::move(options));
    window.Load();
    status = window.RunMessageLoop();
  }
  // The window is gone; a read that a cancel let go on a hung share does not
  // keep the program from ending.
  return trevik::listing::EndOfProgram(status);
}

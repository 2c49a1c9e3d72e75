// trevik.exe: the window program on Windows.
#include "platform/code_page.h"
#include "platform/process_info.h"
#include "window/win32/frm_main.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // Never false here: the conversions take the system's code page themselves.
  if (!trevik::platform::UseUserLocale()) return 1;
  trevik::window::win32::FrmMainOptions options;
  // The wide command line as the system keeps it, less the program's name.
  options.commandLine = trevik::platform::JoinArguments(0, nullptr);
  trevik::window::win32::FrmMain window(std::move(options));
  window.Load();
  return window.RunMessageLoop();
}

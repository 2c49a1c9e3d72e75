// A program for the tests only: writes what the platform makes of its own command line, one text a line, as UTF-8.
#include <windows.h>

#include <string>

#include "platform/process_info.h"

int main(int argc, char** argv) {
  std::string out = trevik::platform::JoinArguments(argc, argv) + "\n";
  for (const std::string& argument : trevik::platform::ProgramArguments(argc, argv)) out += argument + "\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), out.data(), static_cast<DWORD>(out.size()), &written, nullptr);
  return written == out.size() ? 0 : 1;
}

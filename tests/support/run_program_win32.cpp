// Running a program in a child process on Windows: CreateProcessW with its outputs in temporary files.
#include "support/run_program.h"

#include <windows.h>

#include <stdexcept>

#include "platform/process_info.h"
#include "support/temp_tree.h"

namespace trevik::test {

namespace {

std::wstring Wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                                    nullptr, 0);
  if (n <= 0) throw std::runtime_error("not UTF-8: " + std::string(utf8));
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

// One argument as CommandLineToArgvW and the C runtime read it back: in
// quotes, a quote escaped by a backslash, and the backslashes before a quote
// (or before the closing one) doubled.
void AppendQuoted(std::wstring& line, const std::wstring& argument) {
  line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') {
      line.append(backslashes * 2 + 1, L'\\');
    } else {
      line.append(backslashes, L'\\');
    }
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

HANDLE InheritableFile(const std::wstring& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                     disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

ProgramResult RunLine(const std::wstring& program, std::wstring line, bool givesStdout = true) {
  ProgramResult result;
  // Files, not pipes: a child that writes much cannot block on a full pipe
  // while this process waits for it to end.
  TempTree outputs;
  const std::wstring outPath = Wide(outputs.Path("out")), errPath = Wide(outputs.Path("err"));
  const HANDLE in = InheritableFile(L"NUL", GENERIC_READ, OPEN_EXISTING);
  const HANDLE out = InheritableFile(outPath, GENERIC_WRITE, CREATE_ALWAYS);
  const HANDLE err = InheritableFile(errPath, GENERIC_WRITE, CREATE_ALWAYS);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  // No handle at all: a null one is not taken as missing, the child may be
  // given another in its place.
  startup.hStdOutput = givesStdout ? out : INVALID_HANDLE_VALUE;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                      nullptr, &startup, &process);
  const DWORD startError = started ? ERROR_SUCCESS : GetLastError();
  CloseHandle(in);
  CloseHandle(out);
  CloseHandle(err);
  if (!started) {
    // The test's own message then says why the program never ran.
    result.err = "CreateProcessW failed with error " + std::to_string(startError);
    return result;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  result.status = static_cast<int>(code);
  result.out = ReadFileBytes(outputs.Path("out"));
  result.err = ReadFileBytes(outputs.Path("err"));
  return result;
}

// Each argument quoted, the program's name among them.
std::wstring LineOf(const std::vector<std::string>& argv) {
  std::wstring line;
  for (const std::string& argument : argv) {
    if (!line.empty()) line += L' ';
    AppendQuoted(line, Wide(argument));
  }
  return line;
}

} // namespace

ProgramResult RunProgram(const std::vector<std::string>& argv) {
  if (argv.empty()) return {};
  return RunLine(Wide(argv[0]), LineOf(argv));
}

ProgramResult RunProgramWithoutStdout(const std::vector<std::string>& argv) {
  if (argv.empty()) return {};
  return RunLine(Wide(argv[0]), LineOf(argv), false);
}

ProgramResult RunProgramWithLine(const std::string& program, const std::string& arguments) {
  std::wstring line;
  AppendQuoted(line, Wide(program));
  line += L' ';
  line += Wide(arguments);
  return RunLine(Wide(program), line);
}

std::string TrevikListProgram(const std::string&) { return platform::ProgramFolder() + "trevik-list.exe"; }

} // namespace trevik::test

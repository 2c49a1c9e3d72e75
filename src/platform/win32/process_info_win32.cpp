// What the running process knows about itself, on Windows: its module's path, its wide command line, its folder.
#include "platform/process_info.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <string_view>

#include "platform/separator.h"
#include "platform/win32/wide_text.h"

namespace trevik::platform {

namespace {

void SetError(std::string* error, DWORD code) {
  if (error) *error = win32::ErrorText(code);
}

} // namespace

std::string ProgramFolder(std::string* error) {
  // GetModuleFileNameW gives no length up front; grow until the name fits.
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) {
      SetError(error, ::GetLastError());
      return {};
    }
    if (length < buffer.size()) {
      buffer.resize(length);
      break;
    }
    buffer.resize(buffer.size() * 2);
  }
  const std::size_t slash = buffer.find_last_of(L"\\/");
  if (slash == std::wstring::npos) {
    SetError(error, ERROR_BAD_PATHNAME);
    return {};
  }
  buffer.resize(slash + 1);
  if (buffer.back() == L'/') buffer.back() = L'\\';
  return win32::Utf8FromWide(buffer);
}

std::vector<std::string> ProgramSearchFolders() {
  std::vector<std::string> folders;
  const DWORD needed = ::GetEnvironmentVariableW(L"PATH", nullptr, 0);
  if (needed == 0) return folders;
  std::wstring value(needed, L'\0');
  const DWORD length = ::GetEnvironmentVariableW(L"PATH", value.data(), needed);
  // swallowed: a variable changed between the two calls reads as unset.
  if (length == 0 || length >= needed) return folders;
  value.resize(length);
  for (std::size_t from = 0; from <= value.size();) {
    const std::size_t semicolon = std::min(value.find(L';', from), value.size());
    std::wstring_view folder(value.data() + from, semicolon - from);
    // cmd.exe lets a folder holding ";" stand in quotation marks.
    if (folder.size() >= 2 && folder.front() == L'"' && folder.back() == L'"') folder = folder.substr(1, folder.size() - 2);
    if (!folder.empty()) folders.push_back(win32::Utf8FromWide(folder));
    from = semicolon + 1;
  }
  return folders;
}

std::string JoinArguments(int, const char* const*) {
  const std::wstring_view line = ::GetCommandLineW();
  // The program's name ends at the closing quote when it begins with one,
  // else at the first blank or tab: the rule of the C runtime's own split.
  std::size_t at = 0;
  if (!line.empty() && line[0] == L'"') {
    const std::size_t close = line.find(L'"', 1);
    at = close == std::wstring_view::npos ? line.size() : close + 1;
  } else {
    at = std::min(line.size(), line.find_first_of(L" \t"));
  }
  while (at < line.size() && (line[at] == L' ' || line[at] == L'\t')) ++at;
  return win32::Utf8FromWide(line.substr(at));
}

std::vector<std::string> ProgramArguments(int, const char* const*) {
  int count = 0;
  wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> out;
  // swallowed: the split fails only without memory; no arguments is then the
  // answer, and the program says that it was given no folder.
  if (arguments == nullptr) return out;
  for (int i = 1; i < count; ++i) out.push_back(win32::Utf8FromWide(arguments[i]));
  ::LocalFree(arguments);
  return out;
}

std::string CurrentFolder(std::string* error) {
  const DWORD needed = ::GetCurrentDirectoryW(0, nullptr);
  if (needed == 0) {
    SetError(error, ::GetLastError());
    return {};
  }
  std::wstring buffer(needed, L'\0');
  const DWORD length = ::GetCurrentDirectoryW(needed, buffer.data());
  if (length == 0 || length >= needed) {
    SetError(error, length == 0 ? ::GetLastError() : ERROR_INSUFFICIENT_BUFFER);
    return {};
  }
  buffer.resize(length);
  std::string path = win32::Utf8FromWide(buffer);
  if (!EndsWithSeparator(path)) path += kFolderSeparator;
  return path;
}

std::string FullPathName(const std::string& path, std::string* error) {
  if (path.empty()) return path;
  std::string typed = path;
  for (char& c : typed)
    if (c == '/') c = kFolderSeparator;
  const std::optional<std::wstring> wide = win32::WideFromUtf8(typed);
  if (!wide) {
    SetError(error, ERROR_NO_UNICODE_TRANSLATION);
    return {};
  }
  // Lexical by its contract: nothing is opened, and a name to nothing passes.
  // A part the system would change ("dir.") is kept, so that the run lists
  // the folder of that name.
  const std::optional<std::wstring> full = win32::FullPathKeepingNames(*wide);
  if (!full) {
    SetError(error, ::GetLastError());
    return {};
  }
  return win32::Utf8FromWide(*full);
}

} // namespace trevik::platform

// Special folders on Windows: the shell's item list for the identifier, and the Windows and system folders.
#include "platform/shell_folders.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <cstdlib>
#include <vector>

#include "base/path_syntax.h"
#include "platform/path_kind.h"
#include "platform/win32_buffers.h"
#include "platform/win32/wide_text.h"

namespace trevik::platform {

namespace {

// The buffer of a wide call read by the same rule as the ANSI buffers: the
// count the call returned cuts the text, and a count that does not fit means
// the call did not write the path.
std::string FolderFromWideBuffer(const std::vector<wchar_t>& buffer, UINT count) {
  const std::string_view bytes(reinterpret_cast<const char*>(buffer.data()), buffer.size() * sizeof(wchar_t));
  return FolderFromSystemBuffer(bytes, count * sizeof(wchar_t), [](std::string_view units) {
    return win32::Utf8FromWide(
        std::wstring_view(reinterpret_cast<const wchar_t*>(units.data()), units.size() / sizeof(wchar_t)));
  });
}

constexpr UINT kFolderBufferUnits = 4096;

} // namespace

std::string SpecialFolderPath(int csidl) {
  PIDLIST_ABSOLUTE items = nullptr;
  // The result code says nothing the item list does not: no list, no folder.
  ::SHGetSpecialFolderLocation(nullptr, csidl, &items);
  if (items == nullptr) return {};
  std::vector<wchar_t> buffer(MAX_PATH, L'\0');
  const BOOL hasPath = ::SHGetPathFromIDListW(items, buffer.data());
  // The shell allocated the list with its task allocator; it is the caller's to free.
  ::CoTaskMemFree(items);
  if (!hasPath) return {};
  buffer.back() = L'\0';
  std::string folder = win32::Utf8FromWide(buffer.data());
  if (folder.empty() || !IsFolder(folder)) return {};
  return folder;
}

std::string DocumentsFolder() {
  PWSTR path = nullptr;
  // The known folder follows a Documents that the user moved elsewhere.
  const HRESULT result = ::SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_DEFAULT, nullptr, &path);
  std::string folder = SUCCEEDED(result) && path != nullptr ? win32::Utf8FromWide(path) : std::string();
  // The shell allocates the path even when the call fails; it is ours to free.
  ::CoTaskMemFree(path);
  // Only a full path: a relative one would lead wherever the current folder is.
  const auto usable = [](const std::string& found) {
    return base::RootLength(found, base::PathSyntax::Windows) > 0 && IsFolder(found);
  };
  if (usable(folder)) return folder;
  if (const wchar_t* profile = ::_wgetenv(L"USERPROFILE"); profile != nullptr && profile[0] != L'\0') {
    folder = win32::Utf8FromWide(profile);
    if (usable(folder)) return folder;
  }
  return {};
}

std::string WindowsDirectory() {
  std::vector<wchar_t> buffer(kFolderBufferUnits, L'\0');
  return FolderFromWideBuffer(buffer, ::GetWindowsDirectoryW(buffer.data(), kFolderBufferUnits));
}

std::string SystemDirectory() {
  std::vector<wchar_t> buffer(kFolderBufferUnits, L'\0');
  return FolderFromWideBuffer(buffer, ::GetSystemDirectoryW(buffer.data(), kFolderBufferUnits));
}

} // namespace trevik::platform

// The drive list on Windows: the logical drives.
#include "platform/drive_list.h"

#include <windows.h>

#include <algorithm>

#include "platform/win32/wide_text.h"

namespace trevik::platform {

std::vector<std::string> DriveRoots(std::string* error) {
  if (error) error->clear();
  // The strings come as "C:\<NUL>D:\<NUL><NUL>"; the size asked for first may
  // grow before the second call when a drive is added in between.
  std::wstring buffer;
  for (;;) {
    const DWORD needed = ::GetLogicalDriveStringsW(0, nullptr);
    if (needed == 0) {
      if (error) *error = win32::ErrorText(::GetLastError());
      return {};
    }
    buffer.assign(needed, L'\0');
    const DWORD length = ::GetLogicalDriveStringsW(needed, buffer.data());
    if (length == 0) {
      if (error) *error = win32::ErrorText(::GetLastError());
      return {};
    }
    if (length < needed) {
      buffer.resize(length);
      break;
    }
  }
  std::vector<std::string> roots;
  for (std::size_t at = 0; at < buffer.size();) {
    const std::size_t end = std::min(buffer.find(L'\0', at), buffer.size());
    const std::wstring_view root(buffer.data() + at, end - at);
    // A letter mapped to nothing (a disconnected network drive that the
    // system still lists) has no root to open; the others, removable ones
    // without a medium included, are listed as the system lists them.
    if (!root.empty() && ::GetDriveTypeW(std::wstring(root).c_str()) != DRIVE_NO_ROOT_DIR)
      roots.push_back(win32::Utf8FromWide(root));
    at = end + 1;
  }
  std::sort(roots.begin(), roots.end());
  roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
  return roots;
}

} // namespace trevik::platform

// What kind of file system entry a path names, through GetFileAttributesW, and whether a file can be made in a folder.
#include "platform/path_kind.h"

#include <windows.h>

#include <string>

#include "platform/separator.h"
#include "platform/win32/wide_text.h"

namespace trevik::platform {

bool IsFolder(const std::string& path) {
  const std::optional<std::wstring> wide = win32::WideFromUtf8(path);
  if (path.empty() || !wide) return false;
  const DWORD attributes = ::GetFileAttributesW(win32::ExtendedPath(*wide).c_str());
  // swallowed: a path that cannot be examined is simply not a folder here;
  // whoever opens it next reports why.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool MayCreateFilesIn(const std::string& folder) {
  if (!IsFolder(folder)) return false;
  std::string probe = folder;
  if (!EndsWithSeparator(probe)) probe += kFolderSeparatorText;
  // The access lists, the read-only media and the redirections of Windows
  // are only all asked by trying; the name is unique to this process and the
  // file goes when its handle closes.
  probe += ".trevik-probe-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(::GetTickCount64());
  const std::optional<std::wstring> wide = win32::WideFromUtf8(probe);
  if (!wide) return false;
  const HANDLE file = ::CreateFileW(win32::ExtendedPath(*wide).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                                    nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(file);
  return true;
}

} // namespace trevik::platform

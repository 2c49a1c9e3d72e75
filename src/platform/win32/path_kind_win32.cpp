// What kind of file system entry a path names, through GetFileAttributesW.
#include "platform/path_kind.h"

#include <windows.h>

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

} // namespace trevik::platform

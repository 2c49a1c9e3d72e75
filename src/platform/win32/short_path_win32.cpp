// Short path names on Windows, as the file system reports them.
#include "platform/short_path.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace trevik::platform {

std::string ShortPathName(const std::string& path) {
  const std::optional<std::wstring> wide = win32::WideFromUtf8(path);
  // swallowed: the empty text is how "none" is reported here, for an empty
  // path, one no file can have, and one that does not exist alike.
  if (path.empty() || !wide) return {};
  std::wstring buffer(1024, L'\0');
  for (;;) {
    const DWORD length = ::GetShortPathNameW(wide->c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    // A count at or above the size is the room the short form needs.
    if (length < buffer.size()) {
      buffer.resize(length);
      return win32::Utf8FromWide(buffer);
    }
    buffer.assign(length + 1, L'\0');
  }
}

} // namespace trevik::platform

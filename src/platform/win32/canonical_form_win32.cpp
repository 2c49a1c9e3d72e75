// Unicode canonical composition through the system's NormalizeString.
#include "platform/canonical_form.h"

#include <windows.h>

#include <limits>

namespace trevik::platform::detail {

bool ComposeUtf16(std::u16string_view utf16, std::u16string& out) {
  if (utf16.empty()) {
    out.clear();
    return true;
  }
  if (utf16.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() / 3)) return false;
  const auto* source = reinterpret_cast<const wchar_t*>(utf16.data());
  const int length = static_cast<int>(utf16.size());
  // The first call gives an estimate of the room needed, which may be more
  // than is written.
  int room = ::NormalizeString(NormalizationC, source, length, nullptr, 0);
  for (int tries = 0; room > 0 && tries < 3; ++tries) {
    out.resize(static_cast<std::size_t>(room));
    const int written = ::NormalizeString(NormalizationC, source, length, reinterpret_cast<wchar_t*>(out.data()), room);
    if (written > 0) {
      out.resize(static_cast<std::size_t>(written));
      return true;
    }
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) return false;
    room = -written;
  }
  return false;
}

} // namespace trevik::platform::detail

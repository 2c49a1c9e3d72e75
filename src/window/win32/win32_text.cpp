// The program's texts at the edge of the Win32 controls.
#include "window/win32/win32_text.h"

#include <optional>

#include "platform/win32/wide_text.h"

namespace trevik::window::win32 {

std::wstring ToWide(std::string_view utf8) {
  if (std::optional<std::wstring> exact = platform::win32::WideFromUtf8(utf8)) return *std::move(exact);
  // Text that no name from the system can hold: shown as the system decodes
  // it, each stray byte as U+FFFD, for display only.
  const int size = static_cast<int>(utf8.size());
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0) ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
  return wide;
}

std::string FromWide(std::wstring_view wide) { return platform::win32::Utf8FromWide(wide); }

std::wstring WideWindowText(HWND window) {
  // WM_GETTEXTLENGTH may give more than the text (never less); the copy
  // tells the real length.
  const LRESULT length = ::SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
  if (length <= 0) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const LRESULT copied =
      ::SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(text.data()));
  text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
  return text;
}

} // namespace trevik::window::win32

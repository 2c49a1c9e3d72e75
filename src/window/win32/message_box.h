// The program's message box on Win32: a small modal dialog of its own, drawn in the window's face.
#pragma once

#include <windows.h>

#include <string>

namespace trevik::window::win32 {

/// The control identifier of the message's text in the box, as the system's
/// own message box numbers it.
inline constexpr int kMessageTextId = 0xFFFF;

/// Shows `text` in a modal box titled `title` over `owner` (disabled
/// meanwhile), with one OK button and no icon, in `font`, sized for `text`
/// at `dpi` and centred on the owner; returns when the user has closed it by
/// OK, Enter, Escape or the close box. `font` stays the caller's. The
/// system's MessageBoxW draws in the system's message font, which under a
/// Western code page has no Japanese at all. Fails (false, with nothing
/// shown) only when the system makes no dialog, for want of memory.
[[nodiscard]] bool ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& title, HFONT font, int dpi);

} // namespace trevik::window::win32

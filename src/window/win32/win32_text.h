// The program's texts at the edge of the Win32 controls: UTF-8 inside, UTF-16 for the system.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace trevik::window::win32 {

/// UTF-8 text (a name in the names' form, or the program's words) as the
/// wide text a control shows. A name from the system comes back whole,
/// unpaired surrogates included, so that FromWide() gives its bytes back; a
/// byte that is part of no UTF-8 sequence shows as U+FFFD.
std::wstring ToWide(std::string_view utf8);

/// Wide text from a control as UTF-8, the names' form on Windows; unpaired
/// surrogates are kept as ToWide() reads them.
std::string FromWide(std::wstring_view wide);

/// The whole text of a window, as the system holds it.
std::wstring WideWindowText(HWND window);

/// The whole text of a window as UTF-8.
inline std::string WindowText(HWND window) { return FromWide(WideWindowText(window)); }

} // namespace trevik::window::win32

// Text at the edge of the Win32 calls: UTF-8 inside the program, UTF-16 for the system.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace trevik::platform::win32 {

/// UTF-8 of UTF-16 text. A surrogate without its partner, which a Windows
/// file name may hold, is kept as its own three-byte sequence (the
/// generalized UTF-8 that WideFromUtf8() reads back), so no name is lost.
std::string Utf8FromWide(std::wstring_view wide);
/// The same, appended to `out`: a caller that converts one name after
/// another keeps the room of its string instead of a new one per name.
void AppendUtf8FromWide(std::wstring_view wide, std::string& out);

/// UTF-16 of UTF-8 text, lone surrogates read back as Utf8FromWide() wrote
/// them. Nothing when `utf8` holds a byte that is no part of such a sequence
/// or a NUL, which no Windows path can hold.
std::optional<std::wstring> WideFromUtf8(std::string_view utf8);

/// Appends the UTF-16 of UTF-8 text to `out` for showing or comparing it,
/// never for a path: each byte that begins no well-formed sequence (see
/// DecodeUtf8()) becomes one U+FFFD. Never fails.
void AppendWideReplacingInvalid(std::string_view utf8, std::wstring& out);

/// Appends the code point `c` (at most U+10FFFF) to `out` in UTF-16: one
/// unit, or a surrogate pair beyond the first plane.
inline void AppendUtf16(char32_t c, std::wstring& out) {
  if (c >= 0x10000) {
    c -= 0x10000;
    out += static_cast<wchar_t>(0xD800 + (c >> 10));
    out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
  } else {
    out += static_cast<wchar_t>(c);
  }
}

/// A path for the wide file calls: `path` as it is when short and when the
/// system would change none of its parts; else its full form with the "\\?\"
/// prefix, so that a deep folder stays within reach and "dir." or "CON" is
/// the file of that name, not "dir" or the device.
std::wstring ExtendedPath(std::wstring path);

/// True when the system would change a part of `path` on its way to the file
/// (base::SystemAltersName()).
bool SystemAltersPath(std::wstring_view path);

/// The full path of `path` (GetFullPathNameW), its parts from the first one
/// that the system would change on kept as they are ("C:\\x\\dir.\\" stays,
/// where the system would make it "C:\\x\\dir\\"). Nothing when the system
/// cannot make it; GetLastError() then says why.
std::optional<std::wstring> FullPathKeepingNames(const std::wstring& path);

/// The system's words for the error `code` (GetLastError()), as UTF-8 on one
/// line; "error N" when the system has none.
std::string ErrorText(std::uint32_t code);

} // namespace trevik::platform::win32

// Conversions between UTF-8 and the wide text of the Win32 calls, and the system's error words.
#include "platform/win32/wide_text.h"

#include <windows.h>

#include <vector>

#include "base/path_syntax.h"
#include "base/utf8.h"

namespace trevik::platform::win32 {

namespace {

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

} // namespace

std::string Utf8FromWide(std::wstring_view wide) {
  std::string out;
  out.reserve(wide.size() * 3);
  AppendUtf8FromWide(wide, out);
  return out;
}

void AppendUtf8FromWide(std::wstring_view wide, std::string& out) {
  for (std::size_t i = 0; i < wide.size(); ++i) {
    char32_t c = static_cast<char16_t>(wide[i]);
    if (IsHighSurrogate(c) && i + 1 < wide.size() && IsLowSurrogate(static_cast<char16_t>(wide[i + 1]))) {
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(wide[i + 1]) - 0xDC00);
      ++i;
    }
    base::AppendUtf8(c, out);
  }
}

std::optional<std::wstring> WideFromUtf8(std::string_view utf8) {
  std::wstring out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    // Surrogates pass, as Utf8FromWide() writes a lone one that way.
    const char32_t c = base::DecodeGeneralizedUtf8(utf8, i);
    if (c == 0 || c == base::kInvalidUtf8) return std::nullopt;
    AppendUtf16(c, out);
  }
  return out;
}

void AppendWideReplacingInvalid(std::string_view utf8, std::wstring& out) {
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t c = base::DecodeUtf8(utf8, i);
    AppendUtf16(c == base::kInvalidUtf8 ? 0xFFFD : c, out);
  }
}

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Where the first part of `path` that the system would change begins (a
// final dot or blank, a device name); npos when none is.
std::size_t FirstAlteredPart(std::wstring_view path) {
  std::size_t begin = path.rfind(L"\\\\?\\", 0) == 0 ? 4 : 0;
  while (begin <= path.size()) {
    std::size_t end = begin;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const std::wstring_view part = path.substr(begin, end - begin);
    // Only a short part can be a device name; a long one is changed only
    // at its end.
    const bool altered = part.size() <= 16 ? base::SystemAltersName(Utf8FromWide(part), base::PathSyntax::Windows)
                                           : part.back() == L'.' || part.back() == L' ';
    if (altered) return begin;
    begin = end + 1;
  }
  return std::wstring_view::npos;
}

std::optional<std::wstring> SystemFullPath(const std::wstring& path) {
  const DWORD needed = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return std::nullopt;
  std::wstring full(needed, L'\0');
  const DWORD length = ::GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) {
    if (length != 0) ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return std::nullopt;
  }
  full.resize(length);
  return full;
}

} // namespace

bool SystemAltersPath(std::wstring_view path) { return FirstAlteredPart(path) != std::wstring_view::npos; }

std::optional<std::wstring> FullPathKeepingNames(const std::wstring& path) {
  const std::size_t cut = FirstAlteredPart(path);
  if (cut == std::wstring_view::npos) return SystemFullPath(path);
  // The system's rules up to that part (the drive, the current folder, "."
  // and ".." folded); the rest as it is, for GetFullPathNameW would drop a
  // final dot and make "CON" the device "\\.\CON".
  std::optional<std::wstring> head = SystemFullPath(cut == 0 ? std::wstring(L".\\") : path.substr(0, cut));
  if (!head) return std::nullopt;
  if (head->empty() || !IsSeparator(head->back())) *head += L'\\';
  std::wstring rest = path.substr(cut);
  for (wchar_t& c : rest)
    if (c == L'/') c = L'\\';
  return *head + rest;
}

std::wstring ExtendedPath(std::wstring path) {
  // Below this length every call takes the path as it is; the margin leaves
  // room for the "\*" of a search and an 8.3 name. A part that the system
  // would change ("dir.", "CON") is reached only through the "\\?\" form,
  // whatever the length.
  constexpr std::size_t kPlainLimit = MAX_PATH - 14;
  if (path.rfind(L"\\\\?\\", 0) == 0) return path;
  const bool altered = SystemAltersPath(path);
  if (path.size() < kPlainLimit && !altered) return path;
  const std::optional<std::wstring> full = altered ? FullPathKeepingNames(path) : SystemFullPath(path);
  // swallowed: a path the system cannot complete goes on as it is, and the
  // call that uses it reports why it fails.
  if (!full) return path;
  if (full->rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full->substr(2);
  return L"\\\\?\\" + *full;
}

std::string ErrorText(std::uint32_t code) {
  wchar_t* message = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
      MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::wstring text = length != 0 && message != nullptr ? std::wstring(message, length) : std::wstring();
  if (message != nullptr) ::LocalFree(message);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
  if (text.empty()) return "error " + std::to_string(code);
  for (wchar_t& c : text)
    if (c == L'\r' || c == L'\n') c = L' ';
  return Utf8FromWide(text);
}

} // namespace trevik::platform::win32

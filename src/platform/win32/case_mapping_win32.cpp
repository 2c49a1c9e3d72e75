// Case mapping on Windows: LCMapStringEx in the invariant locale; folding as the file system compares names.
#include "platform/case_mapping.h"

#include <windows.h>

#include <array>
#include <memory>

#include "base/utf8.h"
#include "platform/win32/wide_text.h"

namespace trevik::platform {

namespace {

// `wide` mapped by LCMapStringEx; unchanged when the system refuses.
std::wstring MapWide(const std::wstring& wide, DWORD flags) {
  if (wide.empty()) return wide;
  const int length = static_cast<int>(wide.size());
  const int needed = ::LCMapStringEx(LOCALE_NAME_INVARIANT, flags, wide.data(), length, nullptr, 0, nullptr, nullptr, 0);
  // swallowed: a mapping the system refuses leaves the text unchanged, which
  // keeps every character of a file name.
  if (needed <= 0) return wide;
  std::wstring out(static_cast<std::size_t>(needed), L'\0');
  const int written =
      ::LCMapStringEx(LOCALE_NAME_INVARIANT, flags, wide.data(), length, out.data(), needed, nullptr, nullptr, 0);
  if (written <= 0) return wide;
  out.resize(static_cast<std::size_t>(written));
  return out;
}

// Maps the runs of valid UTF-8 in `utf8` and keeps every other byte as it is.
std::string Map(std::string_view utf8, DWORD flags) {
  std::string out;
  std::size_t runStart = 0;
  const auto flushRun = [&](std::size_t end) {
    if (end == runStart) return;
    // A run of valid UTF-8 always converts.
    const std::wstring wide = win32::WideFromUtf8(utf8.substr(runStart, end - runStart)).value_or(std::wstring());
    out += win32::Utf8FromWide(MapWide(wide, flags));
  };
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t start = i;
    const char32_t c = base::DecodeUtf8(utf8, i);
    if (c == base::kInvalidUtf8 || c == 0) {
      flushRun(start);
      out += utf8[start];
      runStart = i;
    }
  }
  flushRun(utf8.size());
  return out;
}

// Where the title case of a character is not its upper case: the Latin
// digraphs, whose title form is a capital and a small letter in one code point.
char32_t TitleCaseOf(char32_t c) {
  switch (c) {
    case 0x01C4: case 0x01C5: case 0x01C6: return 0x01C5;  // Ǆ ǅ ǆ
    case 0x01C7: case 0x01C8: case 0x01C9: return 0x01C8;  // Ǉ ǈ ǉ
    case 0x01CA: case 0x01CB: case 0x01CC: return 0x01CB;  // Ǌ ǋ ǌ
    case 0x01F1: case 0x01F2: case 0x01F3: return 0x01F2;  // Ǳ ǲ ǳ
    default: return 0;
  }
}

// The upper case of every UTF-16 unit, asked of the system once: the
// file system compares names unit by unit through such a table.
const std::array<char16_t, 0x10000>& UpperTable() {
  static const std::unique_ptr<std::array<char16_t, 0x10000>> table = [] {
    auto t = std::make_unique<std::array<char16_t, 0x10000>>();
    std::wstring units(0x10000 - 1, L'\0');
    for (std::size_t u = 1; u < 0x10000; ++u) units[u - 1] = static_cast<wchar_t>(u);
    // Surrogate halves stand alone here; the system leaves them unchanged.
    const std::wstring upper = MapWide(units, LCMAP_UPPERCASE);
    (*t)[0] = 0;
    for (std::size_t u = 1; u < 0x10000; ++u)
      (*t)[u] = upper.size() == units.size() ? static_cast<char16_t>(upper[u - 1]) : static_cast<char16_t>(u);
    return t;
  }();
  return *table;
}

} // namespace

std::string UpperCase(std::string_view utf8) { return Map(utf8, LCMAP_UPPERCASE); }
std::string LowerCase(std::string_view utf8) { return Map(utf8, LCMAP_LOWERCASE); }

std::string TitleCaseFirstCharacter(std::string_view utf8) {
  if (utf8.empty()) return {};
  std::size_t end = 0;
  const char32_t first = base::DecodeUtf8(utf8, end);
  if (first == base::kInvalidUtf8) return std::string(utf8);
  std::string head;
  if (const char32_t title = TitleCaseOf(first); title != 0) {
    std::wstring wide(1, static_cast<wchar_t>(title));
    head = win32::Utf8FromWide(wide);
  } else {
    head = UpperCase(utf8.substr(0, end));
  }
  return head + std::string(utf8.substr(end));
}

char32_t FoldCase(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c;
  // NTFS and CompareStringOrdinal fold UTF-16 units; a character beyond the
  // first plane is two units that no table folds.
  if (c >= 0x10000 || (c >= 0xD800 && c <= 0xDFFF)) return c;
  return UpperTable()[c];
}

} // namespace trevik::platform

// Unicode canonical composition (NFC) of a name's characters, so that names and patterns compare alike in either form.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace trevik::platform {

/// True when some of the `count` characters at `chars` could change under
/// canonical composition: a code point from U+0300 up (every combining mark,
/// every decomposable or composing character lies there). False for names of
/// ASCII and Latin-1 alone, which then skip ComposeCanonically() at the cost
/// of one look at each character.
inline bool MayCompose(const char32_t* chars, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    if (chars[i] >= 0x300) return true;
  return false;
}

/// Writes the `count` characters at `chars` back in place in Unicode
/// Normalization Form C and returns how many there are now (never more than
/// `count`): "パ" written as "ハ" and U+309A, as macOS writes names, becomes
/// the one character U+30D1, and "é" as "e" and U+0301 becomes U+00E9. Values
/// that are no character of Unicode (a stray byte, a lone surrogate) stay as
/// they are and where they are, and nothing composes across them. Never
/// fails: a run that the system cannot compose stays as it was. On POSIX
/// ICU's NFC; on Windows NormalizeString(NormalizationC).
std::size_t ComposeCanonically(char32_t* chars, std::size_t count);

namespace detail {

/// The backend's primitive: `utf16` (well formed) in Normalization Form C
/// into `out`. False, `out` unspecified, when the system cannot compose it.
bool ComposeUtf16(std::u16string_view utf16, std::u16string& out);

} // namespace detail

} // namespace trevik::platform

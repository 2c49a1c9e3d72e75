// Decoding UTF-8 one code point at a time, strictly, and encoding it, with no library beneath it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace trevik::base {

/// The value DecodeUtf8() gives for a byte that does not begin a valid
/// sequence; above every code point.
inline constexpr char32_t kInvalidUtf8 = 0xFFFFFFFFu;

/// A byte of a name that begins no character of the name's code page, taken
/// as one character of its own: one value per byte, above every code point
/// and distinct from kInvalidUtf8, so it equals only the same stray byte.
constexpr char32_t StrayByte(unsigned char byte) { return 0x110000u + byte; }

/// True when `c` is a value of StrayByte().
constexpr bool IsStrayByte(char32_t c) { return c >= 0x110000u && c <= 0x1100FFu; }

namespace utf8_detail {

// The one decoder of both forms below; `kSurrogates` lets the three-byte
// forms of U+D800-U+DFFF through.
template <bool kSurrogates>
constexpr char32_t Decode(std::string_view text, std::size_t& at) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
  const std::uint8_t lead = byte(at);
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  std::size_t length = 0;
  char32_t c = 0;
  // The lower bound of the second byte rules out overlong forms and the upper
  // bound surrogates and values above U+10FFFF, as RFC 3629 draws them.
  std::uint8_t secondLow = 0x80, secondHigh = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0F;
    if (lead == 0xE0) secondLow = 0xA0;
    if (lead == 0xED && !kSurrogates) secondHigh = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07;
    if (lead == 0xF0) secondLow = 0x90;
    if (lead == 0xF4) secondHigh = 0x8F;
  } else {
    ++at;
    return kInvalidUtf8;
  }
  if (text.size() - at < length) {
    ++at;
    return kInvalidUtf8;
  }
  for (std::size_t k = 1; k < length; ++k) {
    const std::uint8_t next = byte(at + k);
    const std::uint8_t low = k == 1 ? secondLow : 0x80;
    const std::uint8_t high = k == 1 ? secondHigh : 0xBF;
    if (next < low || next > high) {
      ++at;
      return kInvalidUtf8;
    }
    c = (c << 6) | (next & 0x3F);
  }
  at += length;
  return c;
}

} // namespace utf8_detail

/// Decodes the code point that begins at `text[at]` and moves `at` past it.
/// A byte that does not begin a well-formed sequence (a stray continuation
/// byte, an overlong form, a surrogate, a value above U+10FFFF, or a sequence
/// cut short) gives kInvalidUtf8 and moves `at` by that one byte only, so a
/// caller can keep the byte as it is. Precondition: at < text.size().
constexpr char32_t DecodeUtf8(std::string_view text, std::size_t& at) { return utf8_detail::Decode<false>(text, at); }

/// As DecodeUtf8(), but a surrogate (U+D800-U+DFFF, "\xED\xA0\x80" to
/// "\xED\xBF\xBF") is a code point of its own: the generalized UTF-8 that
/// keeps a lone surrogate of a Windows name. Everything else it refuses as
/// DecodeUtf8() does.
constexpr char32_t DecodeGeneralizedUtf8(std::string_view text, std::size_t& at) {
  return utf8_detail::Decode<true>(text, at);
}

/// Writes the characters of UTF-8 `text` into `out`, which has room for at
/// least text.size() values, and returns their number: each well-formed
/// sequence as its code point, each byte that begins none as StrayByte().
constexpr std::size_t SplitUtf8(std::string_view text, char32_t* out) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const char32_t c = DecodeUtf8(text, at);
    out[count++] = c == kInvalidUtf8 ? StrayByte(lead) : c;
  }
  return count;
}

/// As SplitUtf8(), for text whose code page cannot be read: each ASCII byte
/// as itself and every other byte as StrayByte(), so each byte counts once.
constexpr std::size_t SplitAsciiOnly(std::string_view text, char32_t* out) {
  std::size_t count = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    out[count++] = byte < 0x80 ? char32_t{byte} : StrayByte(byte);
  }
  return count;
}

/// Appends the UTF-8 of the code point `c` (at most U+10FFFF) to `out`. A
/// surrogate is written in the three bytes of the generalized form, which
/// DecodeGeneralizedUtf8() reads back.
inline void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

} // namespace trevik::base

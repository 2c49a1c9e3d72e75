// What the fuzz targets share: cutting an input into texts, and stopping loudly when an invariant breaks.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace trevik::fuzz {

/// `bytes` as C-escaped text between quotation marks, so that the log shows
/// every byte of a value exactly.
inline std::string Shown(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b == '"' || b == '\\') {
      out += '\\';
      out += c;
    } else if (b >= 0x20 && b < 0x7F) {
      out += c;
    } else {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 0x0F];
    }
  }
  return out + "\"";
}

/// A named value for a report.
using Value = std::pair<std::string_view, std::string>;

/// Reports a broken invariant with the values that break it, then aborts:
/// libFuzzer takes the abort for a crash, writes the input to a file and
/// names that file in its log.
[[noreturn]] inline void Broken(const char* invariant, std::initializer_list<Value> values) {
  std::fprintf(stderr, "\n==== broken invariant: %s\n", invariant);
  for (const Value& v : values)
    std::fprintf(stderr, "  %.*s = %s\n", static_cast<int>(v.first.size()), v.first.data(), v.second.c_str());
  std::fflush(stderr);
  std::abort();
}

/// The input cut at every NUL byte: no name, pattern or argument holds one.
inline std::vector<std::string_view> SplitAtNul(std::string_view data) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t nul = data.find('\0');
    parts.push_back(data.substr(0, nul));
    if (nul == std::string_view::npos) return parts;
    data.remove_prefix(nul + 1);
  }
}

/// The input as text.
inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

} // namespace trevik::fuzz

/// Checks an invariant of a fuzz target; the values (pairs of a name and a
/// text, see Shown()) are only built when it breaks.
#define TREVIK_FUZZ_CHECK(condition, ...)                                  \
  do {                                                                     \
    if (!(condition)) ::trevik::fuzz::Broken(#condition, {__VA_ARGS__});   \
  } while (false)

// Names made safe to show on a terminal: printable characters as they are, every other byte as an escape.
#include "cli/terminal_quote.h"

#include <cwchar>
#include <cwctype>

#include "platform/name_form.h"
#include "platform/utf8.h"

namespace trevik::cli {

namespace {

void AppendEscape(unsigned char byte, std::string& out) {
  static constexpr char kLetters[] = "abtnvfr";  // the escapes of 0x07 to 0x0D
  out.push_back('\\');
  if (byte >= 0x07 && byte <= 0x0D) {
    out.push_back(kLetters[byte - 0x07]);
    return;
  }
  out.push_back(static_cast<char>('0' + (byte >> 6)));
  out.push_back(static_cast<char>('0' + ((byte >> 3) & 7)));
  out.push_back(static_cast<char>('0' + (byte & 7)));
}

constexpr bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// Appends the one character or byte at `text[at]` and moves past it.
template <typename Decode>
void AppendNext(std::string_view text, std::size_t& at, std::string& out, Decode decode) {
  const auto byte = static_cast<unsigned char>(text[at]);
  if (byte == '\\') {
    out.append("\\\\");
    ++at;
    return;
  }
  if (byte < 0x80) {
    if (IsControl(byte))
      AppendEscape(byte, out);
    else
      out.push_back(static_cast<char>(byte));
    ++at;
    return;
  }
  const std::size_t start = at;
  const bool printable = decode(text, at);
  if (printable) {
    out.append(text.substr(start, at - start));
    return;
  }
  // Escaped byte by byte: a character cut in two, or one that does not
  // print, must not be left for the terminal to read.
  for (std::size_t k = start; k < at; ++k) AppendEscape(static_cast<unsigned char>(text[k]), out);
}

} // namespace

std::string QuoteForTerminal(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  if (platform::NameFormIsUtf8()) {
    // The C locale counts as UTF-8 here, as it does for the names; the C
    // library would call every byte above 0x7F invalid there.
    for (std::size_t at = 0; at < text.size();)
      AppendNext(text, at, out, [](std::string_view t, std::size_t& i) {
        const char32_t c = platform::DecodeUtf8(t, i);
        return c != platform::kInvalidUtf8 && !IsControl(c) && c != 0x2028 && c != 0x2029;
      });
    return out;
  }
  std::mbstate_t state{};
  for (std::size_t at = 0; at < text.size();)
    AppendNext(text, at, out, [&state](std::string_view t, std::size_t& i) {
      wchar_t c = 0;
      const std::size_t length = std::mbrtowc(&c, t.data() + i, t.size() - i, &state);
      if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2) || length == 0) {
        // Invalid or cut short: this one byte is escaped, the next is read afresh.
        state = std::mbstate_t{};
        ++i;
        return false;
      }
      i += length;
      return std::iswprint(static_cast<std::wint_t>(c)) != 0;
    });
  return out;
}

} // namespace trevik::cli

// Quoting text for the terminal: control bytes and broken characters become visible escapes.
#include "text/terminal_text.h"

#include <cwchar>
#include <cwctype>
#include <vector>

#include "platform/code_page.h"
#include "platform/name_form.h"
#include "platform/separator.h"
#include "base/utf8.h"

namespace trevik::text {

namespace {

bool IsControlByte(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

// Characters that print nothing of their own but reorder the text around
// them or break its line: a name holding one could be shown reordered (an
// extension moved to the front) or as two lines. The joiners (U+200C, U+200D)
// are left out: emoji and several scripts need them and they move nothing.
bool IsLayoutControl(char32_t c) {
  return c == 0x061C                     // Arabic letter mark
         || c == 0x200E || c == 0x200F   // left-to-right and right-to-left marks
         || c == 0x2028 || c == 0x2029   // line and paragraph separators
         || (c >= 0x202A && c <= 0x202E) // embeddings, overrides and their end
         || (c >= 0x2066 && c <= 0x2069) // isolates and their end
         || (c >= 0x206A && c <= 0x206F) // the deprecated shaping and digit controls
         || (c >= 0xFFF9 && c <= 0xFFFB); // interlinear annotation, which hides text
}

// `\u{202E}`: the code point in hex, at least four digits, as Unicode names it.
void AppendCodePoint(char32_t c, std::string& out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "\\u{";
  int digits = 4;
  while (digits < 6 && (c >> (4 * digits)) != 0) ++digits;
  for (int d = digits - 1; d >= 0; --d) out += kHex[(c >> (4 * d)) & 0xF];
  out += '}';
}

void AppendEscape(unsigned char byte, std::string& out) {
  out += '\\';
  switch (byte) {
    case '\a': out += 'a'; return;
    case '\b': out += 'b'; return;
    case '\t': out += 't'; return;
    case '\n': out += 'n'; return;
    case '\v': out += 'v'; return;
    case '\f': out += 'f'; return;
    case '\r': out += 'r'; return;
    default: break;
  }
  out += static_cast<char>('0' + ((byte >> 6) & 7));
  out += static_cast<char>('0' + ((byte >> 3) & 7));
  out += static_cast<char>('0' + (byte & 7));
}

// One piece of the quoted text: a character shown as it is, or the escapes
// of the bytes that cannot be.
struct Unit {
  std::string shown;
  bool escaped = false;
};

// Splits `text` into the units of its quoted form, in order. `each(unit)` is
// called once per character or escaped byte.
template <typename Each>
void ForEachUnit(std::string_view text, Each each) {
  Unit unit;
  const auto escapeBytes = [&](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to; ++k) {
      unit.shown.clear();
      AppendEscape(static_cast<unsigned char>(text[k]), unit.shown);
      unit.escaped = true;
      each(unit);
    }
  };
  const auto showCodePoint = [&](char32_t c) {
    unit.shown.clear();
    AppendCodePoint(c, unit.shown);
    unit.escaped = true;
    each(unit);
  };
  const auto showAsIs = [&](std::size_t from, std::size_t to) {
    unit.shown.assign(text.substr(from, to - from));
    unit.escaped = false;
    each(unit);
  };
  const auto backslash = [&] {
    // Where "\\" is the folder separator (Windows) it stays single: every path
    // holds it, and a name there can hold no control byte whose escape it
    // could be taken for.
    unit.shown = platform::kFolderSeparator == '\\' ? "\\" : "\\\\";
    unit.escaped = true;
    each(unit);
  };

  if (platform::NameFormIsUtf8()) {
    // Our own strict decoder: the C and POSIX locales count as UTF-8 here,
    // where the C library would call every byte above 0x7F invalid; and on
    // Windows the names are UTF-8 whatever the ANSI code page.
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t start = at;
      const char32_t c = base::DecodeUtf8(text, at);
      if (c == '\\')
        backslash();
      else if (c == base::kInvalidUtf8 || c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0))
        escapeBytes(start, at);
      else if (IsLayoutControl(c))
        showCodePoint(c);
      else
        showAsIs(start, at);
    }
    return;
  }

  std::mbstate_t state{};
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    // A control byte is never shown raw, whatever a stateful code page would
    // make of it; none of the multibyte code pages in use puts one inside a
    // character.
    if (IsControlByte(byte)) {
      escapeBytes(at, at + 1);
      state = std::mbstate_t{};
      ++at;
      continue;
    }
    wchar_t wide = 0;
    const std::size_t length = std::mbrtowc(&wide, text.data() + at, text.size() - at, &state);
    if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2) || length == 0) {
      // Not a character of the code page (or one cut short at the end): the
      // byte alone is escaped and decoding starts afresh after it.
      escapeBytes(at, at + 1);
      state = std::mbstate_t{};
      ++at;
      continue;
    }
    // In a code page other than UTF-8 (GB18030 holds these controls) the
    // character's bytes are escaped, which reads back to them exactly.
    if (wide == L'\\')
      backslash();
    else if (std::iswprint(static_cast<std::wint_t>(wide)) && !IsLayoutControl(static_cast<char32_t>(wide)))
      showAsIs(at, at + length);
    else
      escapeBytes(at, at + length);
    at += length;
  }
}

int UnitWidth(const Unit& unit) {
  return unit.escaped ? static_cast<int>(unit.shown.size()) : DisplayWidth(unit.shown);
}

} // namespace

std::string QuoteForTerminal(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  ForEachUnit(text, [&](const Unit& unit) { out += unit.shown; });
  return out;
}

std::string QuotedTailThatFits(std::string_view text, int columns) {
  std::vector<Unit> units;
  ForEachUnit(text, [&](const Unit& unit) { units.push_back(unit); });
  std::size_t first = units.size();
  int width = 0;
  while (first > 0 && width + UnitWidth(units[first - 1]) <= columns) {
    --first;
    width += UnitWidth(units[first]);
  }
  std::string out;
  for (std::size_t k = first; k < units.size(); ++k) out += units[k].shown;
  return out;
}

} // namespace trevik::text

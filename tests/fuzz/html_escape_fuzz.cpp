// Fuzzing the page's escaping: the link text and the link target read back to the prefix and the entry's bytes.
//
// Input: the prefix, a NUL byte, and the entry (no name holds a NUL).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "output/html_escape.h"
#include "platform/separator.h"

namespace {

using trevik::fuzz::Shown;

constexpr bool IsControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

constexpr bool IsUpperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

int HexValue(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

// What may stand unencoded in a link target: the unreserved characters of a
// URL and the platform's path characters.
bool MayStandInTarget(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  if (c == '-' || c == '.' || c == '_' || c == '~' || c == '/') return true;
  return trevik::platform::kFolderSeparator == '\\' && (c == '\\' || c == ':');
}

// The text as an HTML parser gives it back from an attribute value or text:
// the references this escaping writes (&amp; &lt; &gt; &quot; and decimal
// &#N; for an ASCII byte) decoded. Nothing when the text holds anything a
// parser would read otherwise: a "<", ">", quotation mark or control byte
// standing as it is, an "&" that begins no complete reference, or a numeric
// reference above ASCII.
std::optional<std::string> ParsedBack(std::string_view html) {
  std::string out;
  for (std::size_t i = 0; i < html.size(); ++i) {
    const char c = html[i];
    const auto byte = static_cast<unsigned char>(c);
    if (c == '<' || c == '>' || c == '"' || IsControl(byte)) return std::nullopt;
    if (c != '&') {
      out.push_back(c);
      continue;
    }
    const std::size_t end = html.find(';', i);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view name = html.substr(i + 1, end - i - 1);
    if (name == "amp") {
      out.push_back('&');
    } else if (name == "lt") {
      out.push_back('<');
    } else if (name == "gt") {
      out.push_back('>');
    } else if (name == "quot") {
      out.push_back('"');
    } else if (name.size() >= 2 && name.size() <= 4 && name[0] == '#' &&
               name.substr(1).find_first_not_of("0123456789") == std::string_view::npos) {
      // Above ASCII a parser gives a Unicode character, not the byte.
      const int value = std::stoi(std::string(name.substr(1)));
      if (value > 0x7F) return std::nullopt;
      out.push_back(static_cast<char>(value));
    } else {
      return std::nullopt;
    }
    i = end;
  }
  return out;
}

// The percent escapes of a link target decoded; nothing when it holds a
// byte that should have been encoded, or a "%" not followed by two upper-case
// hex digits.
std::optional<std::string> PercentDecoded(std::string_view target) {
  std::string out;
  for (std::size_t i = 0; i < target.size(); ++i) {
    if (target[i] != '%') {
      if (!MayStandInTarget(target[i])) return std::nullopt;
      out.push_back(target[i]);
      continue;
    }
    if (i + 2 >= target.size()) return std::nullopt;
    if (!IsUpperHex(target[i + 1]) || !IsUpperHex(target[i + 2])) return std::nullopt;
    out.push_back(static_cast<char>(HexValue(target[i + 1]) * 16 + HexValue(target[i + 2])));
    i += 2;
  }
  return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = trevik::fuzz::SplitAtNul(trevik::fuzz::AsText(data, size));
  const std::string_view prefix = parts[0];
  const std::string_view entry = parts.size() > 1 ? parts[1] : std::string_view();

  // The link as the page writes it: the prefix escaped, then the entry
  // percent-encoded in the target and escaped in the text.
  const std::string kept = "<kept>";
  std::string target = kept;
  trevik::output::AppendEscapedHtmlText(prefix, target);
  const std::size_t entryAt = target.size();
  trevik::output::AppendPercentEncoded(entry, target);
  std::string text = kept;
  trevik::output::AppendEscapedHtmlText(prefix, text);
  trevik::output::AppendEscapedHtmlText(entry, text);

  TREVIK_FUZZ_CHECK(target.compare(0, kept.size(), kept) == 0 && text.compare(0, kept.size(), kept) == 0,
                    {"target", Shown(target)}, {"text", Shown(text)});
  const std::string_view targetHtml = std::string_view(target).substr(kept.size());
  const std::string_view textHtml = std::string_view(text).substr(kept.size());

  const std::optional<std::string> textBack = ParsedBack(textHtml);
  TREVIK_FUZZ_CHECK(textBack.has_value() && *textBack == std::string(prefix) + std::string(entry),
                    {"prefix", Shown(prefix)}, {"entry", Shown(entry)}, {"link text", Shown(textHtml)});

  const std::optional<std::string> targetBack = ParsedBack(targetHtml);
  TREVIK_FUZZ_CHECK(targetBack.has_value() && targetBack->compare(0, prefix.size(), prefix) == 0,
                    {"prefix", Shown(prefix)}, {"entry", Shown(entry)}, {"link target", Shown(targetHtml)});
  const std::string_view encoded = std::string_view(target).substr(entryAt);
  TREVIK_FUZZ_CHECK(targetBack->substr(prefix.size()) == encoded, {"entry", Shown(entry)},
                    {"encoded entry", Shown(encoded)});
  const std::optional<std::string> entryBack = PercentDecoded(encoded);
  TREVIK_FUZZ_CHECK(entryBack.has_value() && *entryBack == entry, {"entry", Shown(entry)},
                    {"encoded entry", Shown(encoded)});

  // An ordinary name is written as it is.
  bool ordinary = true;
  for (const char c : entry) ordinary = ordinary && MayStandInTarget(c);
  TREVIK_FUZZ_CHECK(!ordinary || encoded == entry, {"entry", Shown(entry)}, {"encoded entry", Shown(encoded)});
  return 0;
}

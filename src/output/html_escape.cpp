// Escaping of names for the HTML link page: entities for the link text, percent-encoding for the target.
#include "output/html_escape.h"

#include "platform/separator.h"

namespace trevik::output {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

constexpr bool IsControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

constexpr bool NeedsEntity(unsigned char byte) {
  return IsControl(byte) || byte == '&' || byte == '<' || byte == '>' || byte == '"';
}

// Characters that keep their meaning in a path: encoding them would turn a
// relative path of folders into one name. A colon means a drive only right
// after the drive's letter; anywhere else it would let an entry such as
// "javascript:..." name a scheme instead of a file.
constexpr bool IsPathCharacter(std::string_view entry, std::size_t at) {
  const auto byte = static_cast<unsigned char>(entry[at]);
  if (byte == '/') return true;
  if constexpr (platform::kFolderSeparator == '\\') {
    if (byte == '\\') return true;
    const auto first = static_cast<unsigned char>(entry[0]);
    return byte == ':' && at == 1 && ((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z'));
  }
  return false;
}

constexpr bool IsUnreserved(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
         byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

void AppendEntity(unsigned char byte, std::string& out) {
  switch (byte) {
    case '&': out.append("&amp;"); return;
    case '<': out.append("&lt;"); return;
    case '>': out.append("&gt;"); return;
    case '"': out.append("&quot;"); return;
    default: break;
  }
  out.append("&#");
  if (byte >= 100) out.push_back(static_cast<char>('0' + byte / 100));
  if (byte >= 10) out.push_back(static_cast<char>('0' + byte / 10 % 10));
  out.push_back(static_cast<char>('0' + byte % 10));
  out.push_back(';');
}

} // namespace

void AppendEscapedHtmlText(std::string_view text, std::string& out) {
  // Runs of bytes that need nothing are appended whole: an ordinary name is
  // one append.
  std::size_t runStart = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (!NeedsEntity(byte)) continue;
    out.append(text.substr(runStart, i - runStart));
    AppendEntity(byte, out);
    runStart = i + 1;
  }
  out.append(text.substr(runStart));
}

void AppendPercentEncoded(std::string_view entry, std::string& out) {
  std::size_t runStart = 0;
  for (std::size_t i = 0; i < entry.size(); ++i) {
    const auto byte = static_cast<unsigned char>(entry[i]);
    if (IsUnreserved(byte) || IsPathCharacter(entry, i)) continue;
    out.append(entry.substr(runStart, i - runStart));
    out.push_back('%');
    out.push_back(kHexDigits[byte >> 4]);
    out.push_back(kHexDigits[byte & 0x0F]);
    runStart = i + 1;
  }
  out.append(entry.substr(runStart));
}

void AppendPercentEncodedWithSeparators(std::string_view entry, std::string_view separatorText, std::string& out) {
  std::size_t from = 0;
  for (std::size_t at = entry.find(platform::kFolderSeparator); at != std::string_view::npos;
       at = entry.find(platform::kFolderSeparator, from)) {
    AppendPercentEncoded(entry.substr(from, at - from), out);
    out.append(separatorText);
    from = at + 1;
  }
  AppendPercentEncoded(entry.substr(from), out);
}

std::string EscapeHtmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendEscapedHtmlText(text, out);
  return out;
}

std::string PercentEncodeEntry(std::string_view entry) {
  std::string out;
  out.reserve(entry.size());
  AppendPercentEncoded(entry, out);
  return out;
}

} // namespace trevik::output

// Escaping of names for the HTML link page: entities for the link text, percent-encoding for the target.
#include "output/html_escape.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "base/path_syntax.h"
#include "output/separator_replacement.h"
#include "platform/separator.h"

namespace trevik::output {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

constexpr bool IsControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

constexpr bool NeedsEntity(unsigned char byte) {
  return IsControl(byte) || byte == '&' || byte == '<' || byte == '>' || byte == '"';
}

// Characters that keep their meaning in a path: encoding them would turn a
// relative path of folders into one name.
constexpr bool IsSeparatorCharacter(unsigned char byte) {
  return base::SystemSplitsFoldersAt(static_cast<char>(byte), platform::NativePathSyntax());
}

// A colon means a drive only right after the drive's letter at the entry's
// start; anywhere else it would let an entry such as "javascript:..." name a
// scheme instead of a file.
constexpr bool IsDriveColon(std::string_view text, std::size_t at, EntryPart part) {
  return part == EntryPart::Start && base::IsDriveColonAt(text, at, platform::NativePathSyntax());
}

constexpr bool IsUnreserved(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
         byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

// One look-up per byte instead of a chain of comparisons.
template <bool (*Test)(unsigned char)>
constexpr std::array<bool, 256> TableOf() {
  std::array<bool, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte) table[byte] = Test(static_cast<unsigned char>(byte));
  return table;
}
constexpr bool KeptInTarget(unsigned char byte) { return IsUnreserved(byte) || IsSeparatorCharacter(byte); }
constexpr std::array<bool, 256> kNeedsEntity = TableOf<NeedsEntity>();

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

// Eight bytes at a time: whether any of them is below 0x20, or equal to one
// of the few that need an entity. Each test is exact for "any" (a borrow
// only ever flags a byte above one that truly matched).
constexpr std::uint64_t kEveryByte = 0x0101010101010101u;
constexpr std::uint64_t kHighBits = 0x8080808080808080u;
constexpr std::uint64_t AnyZeroByte(std::uint64_t word) { return (word - kEveryByte) & ~word & kHighBits; }
constexpr std::uint64_t AnyByteEqual(std::uint64_t word, unsigned char byte) {
  return AnyZeroByte(word ^ (kEveryByte * byte));
}
constexpr bool AnyNeedsEntity(std::uint64_t word) {
  return (((word - kEveryByte * 0x20) & ~word & kHighBits) | AnyByteEqual(word, '&') | AnyByteEqual(word, '<') |
          AnyByteEqual(word, '>') | AnyByteEqual(word, '"') | AnyByteEqual(word, 0x7F)) != 0;
}
static_assert(!AnyNeedsEntity(0x6162636465666768u) && AnyNeedsEntity(0x6162632665666768u) &&
              AnyNeedsEntity(0x616263646566671Fu) && AnyNeedsEntity(0x7F62636465666768u) &&
              !AnyNeedsEntity(0xE3818220E3818221u));

// The percent-encoding of every byte, as its length and up to three
// characters, so that a byte costs one look-up and one store of four.
struct Encoded {
  char text[3];
  std::uint8_t size;
};
constexpr std::array<Encoded, 256> EncodingTable() {
  std::array<Encoded, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    const auto b = static_cast<unsigned char>(byte);
    if (KeptInTarget(b))
      table[byte] = Encoded{{static_cast<char>(b), 0, 0}, 1};
    else
      table[byte] = Encoded{{'%', kHexDigits[b >> 4], kHexDigits[b & 0x0F]}, 3};
  }
  return table;
}
constexpr std::array<Encoded, 256> kEncoded = EncodingTable();
static_assert(sizeof(Encoded) == 4);

} // namespace

void AppendEscapedHtmlText(std::string_view text, std::string& out) {
  // Runs of bytes that need nothing are appended whole: an ordinary name is
  // one append. Eight bytes that need nothing are passed over at once.
  std::size_t runStart = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    while (text.size() - i >= 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, text.data() + i, 8);
      if (AnyNeedsEntity(word)) break;
      i += 8;
    }
    if (i == text.size()) break;
    const auto byte = static_cast<unsigned char>(text[i]);
    if (!kNeedsEntity[byte]) continue;
    out.append(text.substr(runStart, i - runStart));
    AppendEntity(byte, out);
    runStart = i + 1;
  }
  out.append(text.substr(runStart));
}

void AppendPercentEncoded(std::string_view text, std::string& out, EntryPart part) {
  // Room for the longest encoding, written in place and cut to its length:
  // a name in Japanese triples, and three appends per byte would cost more
  // than the bytes.
  // Each byte's encoding is stored four bytes wide, one more than the
  // longest, and the next begins where its length says.
  const std::size_t start = out.size();
  out.resize(start + text.size() * 3 + 1);
  char* at = out.data() + start;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const Encoded& e = kEncoded[byte];
    if (e.size == 3 && byte == ':' && IsDriveColon(text, i, part)) {
      *at++ = ':';
      continue;
    }
    std::memcpy(at, &e, sizeof e);
    at += e.size;
  }
  out.resize(static_cast<std::size_t>(at - out.data()));
}

void AppendPercentEncodedWithSeparators(std::string_view entry, std::string_view separatorText, std::string& out,
                                        EntryPart part) {
  // Only the entry's own start may hold a drive's colon: read as a start, a
  // piece "x:y" after a replaced separator would keep its colon and name a
  // scheme.
  ForEachSeparatedPiece(
      entry,
      [&](std::string_view piece) {
        AppendPercentEncoded(piece, out, part);
        part = EntryPart::Rest;
      },
      [&] { out.append(separatorText); });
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

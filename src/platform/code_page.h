// The system code page and conversions to and from it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "base/utf8.h"

namespace trevik::platform {

/// Takes the user's locale for the process (character set, collation,
/// messages). Call once at program start, before anything else here. A
/// locale that the environment names but the system lacks leaves the C
/// locale in force, and that counts as taken. False only when memory ran out
/// while the locale was being loaded: the process then has the C locale, and
/// a run in it would read and sort names in the wrong code page.
[[nodiscard]] bool UseUserLocale();

/// Name of the system code page, such as "UTF-8" or "EUC-JP". The C and POSIX
/// locales count as UTF-8. On Windows the ANSI code page as "CP" and its
/// number ("CP1252", "CP932"), or "UTF-8" for code page 65001.
std::string SystemCodePageName();

/// True when the system code page is UTF-8, so text needs no conversion.
bool SystemCodePageIsUtf8();

/// True when `codePageName` names UTF-8 in any of its spellings ("UTF-8",
/// "utf8", "UTF_8").
constexpr bool IsUtf8CodePageName(std::string_view codePageName) {
  constexpr std::string_view kSqueezed = "utf8";
  std::size_t matched = 0;
  for (const char c : codePageName) {
    if (c == '-' || c == '_') continue;
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (matched == kSqueezed.size() || lower != kSqueezed[matched]) return false;
    ++matched;
  }
  return matched == kSqueezed.size();
}

/// Converts UTF-8 text to the system code page. A character that the code
/// page cannot hold becomes "?" (never a look-alike: no best fit); bytes that
/// are not valid UTF-8 pass through.
std::string ToSystemCodePage(std::string_view utf8);

/// True when the lists, written in the system code page, would show some
/// character of `text` (names' form) as "?" because the code page cannot
/// hold it. Never on POSIX, where names are the file system's bytes and go
/// into the lists as they are; on Windows the check is the very conversion
/// that the output files make. Meant for the one thread that writes lists.
bool SystemCodePageLacksSome(std::string_view text);

/// Converts text in the system code page to UTF-8. A byte that does not
/// decode becomes U+FFFD; a UTF-8 code page takes the text as it is.
std::string FromSystemCodePage(std::string_view text);

/// Converts UTF-8 text to one named code page, with a converter opened once
/// for many pieces of text (an output file opens one for all its lines).
/// Conversion follows ToSystemCodePage(): a character the code page cannot
/// hold becomes "?", bytes that are not valid UTF-8 pass through, and a
/// UTF-8 code page takes the text as it is.
class CodePageEncoder {
public:
  /// `codePageName` as SystemCodePageName() gives it, such as "EUC-JP".
  explicit CodePageEncoder(std::string_view codePageName);
  ~CodePageEncoder();
  CodePageEncoder(const CodePageEncoder&) = delete;
  CodePageEncoder& operator=(const CodePageEncoder&) = delete;

  /// False when no converter exists for the code page (see Error()).
  [[nodiscard]] bool IsOpen() const;
  /// Why the converter could not be opened; empty otherwise.
  const std::string& Error() const;
  /// Appends `utf8`, converted, to `out`. Does nothing when not IsOpen().
  void Append(std::string_view utf8, std::string& out);
  /// The characters written as "?" so far because the code page cannot hold
  /// them (bytes that are not UTF-8 and pass through are not counted).
  std::size_t ReplacedCount() const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// Reads names in one code page as characters: the unit that a pattern's "?"
/// stands for and in which case is ignored. Names are never converted by it;
/// it only says which characters their bytes hold. On Windows the names
/// inside the program are UTF-8 whatever the system code page.
///
/// Each character comes out as its Unicode code point; a byte that begins no
/// character of the code page (a stray byte, a sequence cut short, a code the
/// page leaves unassigned) comes out as StrayByte() of that byte, and reading
/// goes on at the next byte, so every byte of a name is accounted for.
class NameCharacters {
public:
  /// For the system code page as it is now (SystemCodePageName()).
  NameCharacters();
  /// For the code page `codePageName`, named as SystemCodePageName() gives it.
  explicit NameCharacters(std::string_view codePageName);

  /// False when no converter exists for the code page (see Error()); then
  /// ASCII bytes are read as themselves and every other byte as a stray byte.
  bool IsOpen() const { return error_.empty(); }
  /// Why the code page cannot be read; empty otherwise.
  const std::string& Error() const { return error_; }
  /// True when the code page is UTF-8, read without any conversion.
  bool IsUtf8() const { return utf8_; }

  /// Writes the characters of `text` into `out`, which has room for at least
  /// text.size() values, and returns their number. Safe to call from several
  /// threads at once.
  std::size_t Split(std::string_view text, char32_t* out) const;

private:
  std::string codePage_;
  std::string error_;
  bool utf8_ = true;
};

} // namespace trevik::platform

// The system code page and conversions to and from it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace trevik::platform {

/// Takes the user's locale for the process (character set, collation,
/// messages). Call once at program start, before anything else here.
void UseUserLocale();

/// Name of the system code page, such as "UTF-8" or "EUC-JP". The C and POSIX
/// locales count as UTF-8. On Windows the ANSI code page as "CP" and its
/// number ("CP1252", "CP932"), or "UTF-8" for code page 65001.
std::string SystemCodePageName();

/// True when the system code page is UTF-8, so text needs no conversion.
bool SystemCodePageIsUtf8();

/// Converts UTF-8 text to the system code page. A character that the code
/// page cannot hold becomes "?" (never a look-alike: no best fit); bytes that
/// are not valid UTF-8 pass through.
std::string ToSystemCodePage(std::string_view utf8);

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

} // namespace trevik::platform

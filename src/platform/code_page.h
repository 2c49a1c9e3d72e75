// The system code page and conversions to and from it.
#pragma once

#include <string>
#include <string_view>

namespace trevik::platform {

/// Takes the user's locale for the process (character set, collation,
/// messages). Call once at program start, before anything else here.
void UseUserLocale();

/// Name of the system code page, such as "UTF-8" or "EUC-JP". The C and POSIX
/// locales count as UTF-8.
std::string SystemCodePageName();

/// True when the system code page is UTF-8, so text needs no conversion.
bool SystemCodePageIsUtf8();

/// Converts UTF-8 text to the system code page. A character that the code
/// page cannot hold becomes "?"; bytes that are not valid UTF-8 pass through.
std::string ToSystemCodePage(std::string_view utf8);

/// Converts text in the system code page to UTF-8.
std::string FromSystemCodePage(std::string_view text);

} // namespace trevik::platform

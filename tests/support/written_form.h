// What an output file holds for a line of the program's text, on each platform.
#pragma once

#include <string>
#include <string_view>

#include "platform/code_page.h"

namespace trevik::test {

/// The bytes an output file holds for `text` in the names' form: on POSIX
/// the bytes themselves, never converted; on Windows, where the names are
/// UTF-8, the text in the ANSI code page.
inline std::string AsWritten(std::string_view text) {
#if defined(_WIN32)
  return platform::ToSystemCodePage(text);
#else
  return std::string(text);
#endif
}

} // namespace trevik::test

// Reading names as characters on Windows, where the names inside the program are the UTF-8 of the wide names.
#include "platform/code_page.h"

namespace trevik::platform {

// The system code page plays no part: it applies only when a list is written.
NameCharacters::NameCharacters() : NameCharacters("UTF-8") {}

NameCharacters::NameCharacters(std::string_view codePageName)
    : codePage_(codePageName), utf8_(IsUtf8CodePageName(codePageName)) {
  if (!utf8_) error_ = "names are read as UTF-8 only here, not in the code page " + codePage_;
}

std::size_t NameCharacters::Split(std::string_view text, char32_t* out) const {
  return utf8_ ? base::SplitUtf8(text, out) : base::SplitAsciiOnly(text, out);
}

} // namespace trevik::platform

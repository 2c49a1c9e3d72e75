// Unicode case mapping of UTF-8 text in a fixed locale, so no user locale changes a result.
#pragma once

#include <string>
#include <string_view>

namespace trevik::platform {

/// `utf8` in upper case by Unicode full case mapping ("ß" becomes "SS",
/// full-width letters map to full-width letters). Bytes that are not valid
/// UTF-8 are kept as they are, so a file name that is not UTF-8 survives.
/// On Windows the system's mapping (LCMapStringEx, invariant locale), which
/// maps one character to one: "ß" stays "ß".
std::string UpperCase(std::string_view utf8);

/// `utf8` in lower case by Unicode full case mapping, with the same
/// treatment of bytes that are not UTF-8 as UpperCase().
std::string LowerCase(std::string_view utf8);

/// `utf8` with its first character in title case ("ß" becomes "Ss", "ǆ"
/// becomes "ǅ") and every other character unchanged. A first character that
/// has no case, or bytes that are not UTF-8, leave the text as it is. On
/// Windows one character to one, as UpperCase(): "ß" stays "ß".
std::string TitleCaseFirstCharacter(std::string_view utf8);

/// The simple case folding of one Unicode code point, the folding by which
/// names compare without regard to case ("A" and "a", "Ａ" and "ａ"): one code
/// point to one. Code points without a folding, and values that are no code
/// point, come back as they are. On Windows the folding by which the file
/// system compares names (as CompareStringOrdinal ignoring case): the upper
/// case of each character of the first plane, none beyond it.
char32_t FoldCase(char32_t c);

} // namespace trevik::platform

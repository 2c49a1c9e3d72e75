// Texts that a toolkit holds as Unicode, in the form of the program's names, and back for display.
#pragma once

#include <string>
#include <string_view>

namespace trevik::platform {

/// Unicode text (UTF-8), as a window toolkit holds what the user typed and as
/// the program writes its own words, in the form of the names the program
/// works with: on POSIX the system code page, as the file system's names
/// already are (a character that the code page cannot hold becomes "?",
/// bytes that are not valid UTF-8 pass through); on Windows UTF-8 itself.
/// Where that form is UTF-8 the text comes back as it is. Never fails.
std::string ToNameForm(std::string_view utf8);

/// A text in the names' form (a name, or text made with ToNameForm()) as
/// UTF-8, for a toolkit to show. Bytes that do not decode in the code page
/// come out as they are, so that the toolkit shows each as a replacement
/// character. For display only: the result need not give the name back.
std::string NameFormForDisplay(std::string_view name);

/// True when the two calls above give every text back unchanged (a UTF-8
/// code page), so that a caller may skip them.
bool NameFormIsUtf8();

} // namespace trevik::platform

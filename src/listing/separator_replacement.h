// The folder separator of a list entry replaced by a text of the user's choice.
#pragma once

#include <string>
#include <string_view>

namespace trevik::listing {

/// Appends `entry` to `out` with every folder separator replaced by
/// `replacement` as a whole: the search starts at the first character,
/// replaces every occurrence and compares bytes exactly, so an empty
/// replacement removes every separator and a full-width backslash is no
/// separator.
void AppendReplacingSeparators(std::string_view entry, std::string_view replacement, std::string& out);

} // namespace trevik::listing

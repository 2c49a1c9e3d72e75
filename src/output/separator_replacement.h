// The folder separator of a list entry replaced by a text of the user's choice.
#pragma once

#include <string>
#include <string_view>

#include "platform/separator.h"

namespace trevik::output {

/// Calls `piece` with each run of `entry` between two folder separators, in
/// order, the first from the entry's start and the last to its end (each may
/// be empty), and `separator` in the place of each separator between them.
/// The one split of an entry at its separators for every writer that puts
/// something else in their place.
template <typename Piece, typename Separator>
void ForEachSeparatedPiece(std::string_view entry, Piece&& piece, Separator&& separator) {
  std::size_t from = 0;
  for (std::size_t at = entry.find(platform::kFolderSeparator); at != std::string_view::npos;
       at = entry.find(platform::kFolderSeparator, from)) {
    piece(entry.substr(from, at - from));
    separator();
    from = at + 1;
  }
  piece(entry.substr(from));
}

/// Appends `entry` to `out` with every folder separator replaced by
/// `replacement` as a whole: the search starts at the first character,
/// replaces every occurrence and compares bytes exactly, so an empty
/// replacement removes every separator and a full-width backslash is no
/// separator.
void AppendReplacingSeparators(std::string_view entry, std::string_view replacement, std::string& out);

} // namespace trevik::output

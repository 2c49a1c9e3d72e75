// The folder separator of a list entry replaced by a text of the user's choice.
#include "output/separator_replacement.h"

namespace trevik::output {

void AppendReplacingSeparators(std::string_view entry, std::string_view replacement, std::string& out) {
  ForEachSeparatedPiece(
      entry, [&](std::string_view piece) { out.append(piece); }, [&] { out.append(replacement); });
}

} // namespace trevik::output

// The folder separator of a list entry replaced by a text of the user's choice.
#include "listing/separator_replacement.h"

#include "platform/separator.h"

namespace trevik::listing {

void AppendReplacingSeparators(std::string_view entry, std::string_view replacement, std::string& out) {
  std::size_t from = 0;
  for (std::size_t at = entry.find(platform::kFolderSeparator); at != std::string_view::npos;
       at = entry.find(platform::kFolderSeparator, from)) {
    out.append(entry.substr(from, at - from));
    out.append(replacement);
    from = at + 1;
  }
  out.append(entry.substr(from));
}

} // namespace trevik::listing

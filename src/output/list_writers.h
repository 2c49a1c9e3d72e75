// The list file writers: the plain list (.lst, .txt) and the HTML link page (.htm).
#pragma once

#include <string>
#include <string_view>

namespace trevik::platform {
class OutputFile;
}
namespace trevik::listing {
class ListingEngine;
}

namespace trevik::output {

/// Writes one line per entry of the engine's EntryList (0 to EntryLast, taken
/// once): `addText` followed by the entry. After each line it gives the host's
/// events a turn; when it then finds CancelFlag set it calls CancelListing()
/// and returns. It also stops after a line that the file failed to take.
void WriteList(listing::ListingEngine& engine, std::string_view addText, platform::OutputFile& out);

/// Writes the HTML link page: the header line, one link line per entry (target
/// and text both `addText` + entry, made safe for HTML), and the footer line,
/// which a cancel leaves out. Events, cancel and failures as for WriteList().
void WriteHtml(listing::ListingEngine& engine, std::string_view addText, platform::OutputFile& out);

/// `text` with &, <, >, " as entities and control characters as numeric
/// character references; every other byte as it is.
std::string EscapeHtmlText(std::string_view text);

/// `entry` as a link target: every byte other than A-Z a-z 0-9 - . _ ~ and the
/// platform's path characters written as %XX (upper-case hex).
std::string PercentEncodeEntry(std::string_view entry);

} // namespace trevik::output

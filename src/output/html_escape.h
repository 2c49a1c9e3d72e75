// Escaping of names for the HTML link page, appending into a caller's buffer.
#pragma once

#include <string>
#include <string_view>

namespace trevik::output {

/// Appends `text` to `out` with &, <, >, " as &amp; &lt; &gt; &quot; and each
/// control character (bytes 0x00-0x1F and 0x7F) as a decimal numeric
/// character reference such as &#9;. Every other byte is appended as it is,
/// so UTF-8 and bytes that are not valid UTF-8 pass through unchanged.
void AppendEscapedHtmlText(std::string_view text, std::string& out);

/// Which part of an entry a text is: its start, or what follows a part
/// that was encoded before it.
enum class EntryPart { Start, Rest };

/// Appends `entry` to `out` with every byte other than A-Z a-z 0-9 - . _ ~ and
/// the platform's path characters ("/" on POSIX; "\", "/" and the ":" of a
/// drive letter at the entry's start on Windows) as %XX, upper-case hex of the
/// byte. The result needs no HTML escaping. An entry encoded in parts, each
/// but the first as EntryPart::Rest, gives the encoding of the whole.
void AppendPercentEncoded(std::string_view entry, std::string& out, EntryPart part = EntryPart::Start);

/// Appends `entry` to `out` as AppendPercentEncoded() does, except that each
/// folder separator of the entry is written as `separatorText`, appended as
/// it is: the link target of an entry whose separators the user replaced,
/// where the replacement must work as typed while the names' own bytes
/// (a "\" in a Linux name included) are encoded. The caller makes
/// `separatorText` safe for HTML first. `part` is that of `entry`'s start;
/// every piece after a separator is encoded as the rest of the entry.
void AppendPercentEncodedWithSeparators(std::string_view entry, std::string_view separatorText, std::string& out,
                                        EntryPart part = EntryPart::Start);

/// `text` as AppendEscapedHtmlText() appends it.
std::string EscapeHtmlText(std::string_view text);

/// `entry` as AppendPercentEncoded() appends it.
std::string PercentEncodeEntry(std::string_view entry);

} // namespace trevik::output

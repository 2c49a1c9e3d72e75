// Text for a terminal: the columns it takes and its quoted form, where no control byte reaches the screen.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace trevik::text {

/// Columns that `utf8` takes on a terminal (wide characters count two).
int DisplayWidth(std::string_view utf8);

/// Where the longest tail of `utf8` that takes at most `columns` columns
/// begins, as a byte offset; never inside a character. `utf8.size()` when not
/// even the last character fits.
std::size_t TailThatFits(std::string_view utf8, int columns);

/// `text`, in the system code page, made safe to show on a terminal, the way
/// GNU tools quote names in their messages. Every character that the code
/// page holds and that prints stays as it is. Every other byte becomes an
/// escape: a control byte (0x00-0x1F, DEL 0x7F, and the C1 controls
/// U+0080-U+009F, whose bytes are escaped one by one) and each byte that does
/// not belong to a valid character of the code page. The escapes are \a \b
/// \t \n \v \f \r for those seven controls and a backslash with three octal
/// digits for any other byte (ESC is \033, a stray 0xFF is \377). The
/// characters that reorder the text around them or break its line, without
/// printing anything of their own (the bidirectional marks, embeddings,
/// overrides and isolates U+061C, U+200E, U+200F, U+202A-U+202E,
/// U+2066-U+2069, the line and paragraph separators U+2028 and U+2029, the
/// deprecated format controls U+206A-U+206F and the interlinear annotation
/// controls U+FFF9-U+FFFB), are shown by their code point, \u{202E}, in a
/// UTF-8 code page, and as the escapes of their bytes in any other. A
/// backslash itself is shown doubled (\\), so the shown text maps back to its
/// bytes without doubt. The result holds no control byte and none of those
/// characters. A code page that is not
/// UTF-8 is read through the C library's multibyte functions of the current
/// locale. On Windows `text` is in the names' form, UTF-8, and a backslash,
/// the folder separator there, is shown single.
std::string QuoteForTerminal(std::string_view text);

/// The longest end of QuoteForTerminal(text) that takes at most `columns`
/// columns, cut only between whole characters and whole escapes; empty when
/// not even the last one fits.
std::string QuotedTailThatFits(std::string_view text, int columns);

} // namespace trevik::text

// Names made safe to show on a terminal, the way GNU tools quote names in their messages.
#pragma once

#include <string>
#include <string_view>

namespace trevik::cli {

/// `text`, in the system code page, made safe to show on a terminal. Every
/// character that the code page holds and that prints stays as it is. Every
/// other byte becomes an escape: a control byte (0x00-0x1F, DEL 0x7F, and the
/// C1 controls U+0080-U+009F, whose bytes are escaped one by one) and each
/// byte that does not belong to a valid character of the code page. The
/// escapes are \a \b \t \n \v \f \r for those seven controls and a backslash
/// with three octal digits for any other byte (ESC is \033, a stray 0xFF is
/// \377). A backslash itself is shown doubled (\\), so the shown text maps
/// back to its bytes without doubt. The result holds no control byte. A code
/// page that is not UTF-8 is read through the C library's multibyte
/// functions of the current locale. Never fails.
std::string QuoteForTerminal(std::string_view text);

} // namespace trevik::cli

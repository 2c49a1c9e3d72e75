// Texts in the form of the program's names on POSIX: the system code page, as the file system's names are.
#include "platform/name_form.h"

#include "platform/code_page.h"

namespace trevik::platform {

std::string ToNameForm(std::string_view utf8) { return ToSystemCodePage(utf8); }

std::string NameFormForDisplay(std::string_view name) { return FromSystemCodePage(name); }

bool NameFormIsUtf8() { return SystemCodePageIsUtf8(); }

} // namespace trevik::platform

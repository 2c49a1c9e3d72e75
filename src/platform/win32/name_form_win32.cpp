// Texts in the form of the program's names on Windows: the UTF-8 of the wide names, the toolkit's own Unicode.
#include "platform/name_form.h"

namespace trevik::platform {

std::string ToNameForm(std::string_view utf8) { return std::string(utf8); }

std::string NameFormForDisplay(std::string_view name) { return std::string(name); }

bool NameFormIsUtf8() { return true; }

} // namespace trevik::platform

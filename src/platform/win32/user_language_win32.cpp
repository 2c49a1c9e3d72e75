// The user's message language on Windows: the user's interface language.
#include "platform/user_language.h"

#include <windows.h>

namespace trevik::platform {

MessageLanguage UserMessageLanguage() {
  return PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_JAPANESE ? MessageLanguage::Japanese
                                                                      : MessageLanguage::English;
}

} // namespace trevik::platform

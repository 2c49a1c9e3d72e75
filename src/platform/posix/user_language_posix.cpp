// The user's message language on POSIX: the messages category of the process's locale.
#include "platform/user_language.h"

#include <clocale>
#include <string_view>

namespace trevik::platform {

MessageLanguage UserMessageLanguage() {
  const char* name = std::setlocale(LC_MESSAGES, nullptr);
  const std::string_view locale = name != nullptr ? name : "";
  // "ja" alone or followed by its territory, code set or modifier; never
  // a language whose code merely begins so.
  if (locale.substr(0, 2) != "ja") return MessageLanguage::English;
  if (locale.size() == 2 || locale[2] == '_' || locale[2] == '.' || locale[2] == '@') return MessageLanguage::Japanese;
  return MessageLanguage::English;
}

} // namespace trevik::platform

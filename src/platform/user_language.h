// The language the user reads the program's messages in.
#pragma once

namespace trevik::platform {

/// The languages the command line has messages in.
enum class MessageLanguage { English, Japanese };

/// Japanese where the user's language is Japanese, English otherwise: on
/// POSIX the messages category of the locale the process took
/// (UseUserLocale(); "ja", "ja_JP.UTF-8", "ja_JP.eucJP" are Japanese, the C
/// locale English), on Windows the user's interface language.
MessageLanguage UserMessageLanguage();

} // namespace trevik::platform

// Taking a locale of another code page for a test, made with localedef where the system lacks it.
#pragma once

#include <string>

namespace trevik::test {

/// Makes `locale` (such as "ja_JP.EUC-JP") the user's locale of this process
/// and takes it (LC_ALL, then setlocale(LC_ALL, "")). Where the system lacks
/// it, it is made by `localedef -i SOURCE -f CHARMAP` in `scratchFolder`, and
/// LOCPATH points there. The process keeps the locale, so the caller is a
/// child process (RunInChild) or puts the C locale back itself. False, with
/// `why` saying why, when the locale can be neither found nor made.
bool TakeLocale(const std::string& locale, const std::string& source, const std::string& charmap,
                const std::string& scratchFolder, std::string* why);

/// TakeLocale() for the Japanese locale in EUC-JP, "ja_JP.EUC-JP".
bool TakeEucJpLocale(const std::string& scratchFolder, std::string* why);

} // namespace trevik::test

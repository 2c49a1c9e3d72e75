// Running a test under a locale of its own: an installed one, or one made with localedef.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_tree.h"

namespace trevik::test {

/// Runs one test under a locale of its own and puts the C locale back, as the
/// tests' main leaves it.
class LocaleGuard {
public:
  LocaleGuard() = default;
  ~LocaleGuard();
  LocaleGuard(const LocaleGuard&) = delete;
  LocaleGuard& operator=(const LocaleGuard&) = delete;

  /// Makes `name` the user's locale and lets the program take it (through
  /// the platform's UseUserLocale). False when the system has no such locale.
  bool Use(const std::string& name);
  /// Looks locales up in `path` as well (LOCPATH).
  void SetLocPath(const std::string& path);

private:
  std::string locPath_;
};

/// A locale of `language` (such as "ja_JP") in the character set `charset`
/// (as localedef names it, such as "EUC-JP"): one installed under any of
/// `installedNames`, else one made with localedef in `tree`. Taken into use
/// through `guard`; the empty text with `why` set when neither works.
std::string UseLocale(LocaleGuard& guard, const TempTree& tree, const std::string& language,
                      const std::string& charset, const std::vector<std::string>& installedNames, std::string* why);

/// What RunUnderLocale() brought back.
struct LocaleRun {
  std::optional<std::string> result;  ///< what the body returned; nothing when it did not run
  bool localeMissing = false;         ///< the locale could be neither found nor made
  std::string why;                    ///< why there is no result
};

/// Runs `body` in a child process (RunInChild) under the locale UseLocale()
/// finds or makes, so that the test's own process never takes it. Nothing of
/// the locale stays behind.
LocaleRun RunUnderLocale(const std::string& language, const std::string& charset,
                         const std::vector<std::string>& installedNames, const std::function<std::string()>& body);

} // namespace trevik::test

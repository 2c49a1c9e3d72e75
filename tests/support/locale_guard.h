// A locale of its own for one test, installed or made with localedef, and put back afterwards.
#pragma once

#include <string>

#include "support/temp_tree.h"

namespace trevik::test {

/// Makes a locale the user's for the length of one test, for this process
/// and, through LC_ALL and LOCPATH in the environment, for the child
/// processes it starts; puts the C locale back (as the tests' main leaves it)
/// when it goes.
class LocaleGuard {
public:
  LocaleGuard() = default;
  ~LocaleGuard();
  LocaleGuard(const LocaleGuard&) = delete;
  LocaleGuard& operator=(const LocaleGuard&) = delete;

  /// Sets LC_ALL to `name` and lets the program take it. False when the
  /// system has no such locale (the C locale is then in force).
  bool Use(const std::string& name);

  /// Takes the locale of `language` (such as "ja_JP") in `charmap` (such as
  /// "EUC-JP"): the installed one, else one that localedef makes in
  /// `scratch`. False, with `why` set, when neither can be had.
  bool UseMade(const std::string& language, const std::string& charmap, const TempTree& scratch, std::string* why);

private:
  std::string locPath_;
};

} // namespace trevik::test

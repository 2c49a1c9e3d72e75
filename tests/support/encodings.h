// Names in several encodings and the locales to list them under, shared by the tests of every layer.
#pragma once

#include <string>
#include <vector>

#include "support/locale_guard.h"
#include "support/temp_tree.h"

namespace trevik::test {

/// A locale to run a test under: `language` alone ("C") or `language` in
/// `charmap` ("ja_JP" in "EUC-JP").
struct TestLocale {
  const char* language;
  const char* charmap;  ///< empty: `language` names the locale whole
  std::string Name() const { return *charmap == '\0' ? language : std::string(language) + "." + charmap; }
};

/// The C locale, UTF-8, EUC-JP, Shift_JIS and Latin-1.
const std::vector<TestLocale>& LocalesOfManyCodePages();

/// Takes `locale` through `guard`: an installed one, else one that
/// localedef makes in `scratch`. False, with `why` set, when neither works.
bool TakeLocale(LocaleGuard& guard, const TempTree& scratch, const TestLocale& locale, std::string* why);

/// File names valid and invalid in UTF-8, EUC-JP, Shift_JIS and Latin-1.
const std::vector<std::string>& NamesInManyEncodings();

/// フォルダ in EUC-JP: a folder name that is not UTF-8.
inline const std::string kEucJpFolder = "\xA5\xD5\xA5\xA9\xA5\xEB\xA5\xC0";

} // namespace trevik::test

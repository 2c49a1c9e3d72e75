// Names in several encodings and the locales to list them under.
#include "support/encodings.h"

namespace trevik::test {

const std::vector<TestLocale>& LocalesOfManyCodePages() {
  static const std::vector<TestLocale> locales = {
      {"C", ""}, {"C", "UTF-8"}, {"ja_JP", "EUC-JP"}, {"ja_JP", "SHIFT_JIS"}, {"en_US", "ISO-8859-1"}};
  return locales;
}

bool TakeLocale(LocaleGuard& guard, const TempTree& scratch, const TestLocale& locale, std::string* why) {
  if (*locale.charmap == '\0') {
    if (guard.Use(locale.language)) return true;
    *why = "the locale " + locale.Name() + " cannot be taken";
    return false;
  }
  return !UseLocale(guard, scratch, locale.language, locale.charmap, {locale.Name()}, why).empty();
}

const std::vector<std::string>& NamesInManyEncodings() {
  static const std::vector<std::string> names = {
      "\xC6\xFC\xCB\xDC\xB8\xEC.txt",  // 日本語 in EUC-JP; "\xDC\xB8" in it is valid UTF-8
      "日本語.txt",                     // UTF-8, not EUC-JP
      "\xC3\xA9",                      // é in UTF-8, valid EUC-JP too
      "bad\xFFname",                   // valid in neither
      "caf\xE9",                       // Latin-1
      "\x93\xFA\x96\x7B",              // 日本 in Shift_JIS
  };
  return names;
}

} // namespace trevik::test

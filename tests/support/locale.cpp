// Taking a locale of another code page for a test.
#include "support/locale.h"

#include <clocale>
#include <cstdlib>
#include <sys/wait.h>

namespace trevik::test {

namespace {

// setlocale() with an empty name reads the environment, so LC_ALL has to be set first. When the
// locale is refused, LC_ALL still keeps the new name.
bool Take(const std::string& locale) {
  ::setenv("LC_ALL", locale.c_str(), 1);
  return std::setlocale(LC_ALL, "") != nullptr;
}

} // namespace

bool TakeLocale(const std::string& locale, const std::string& source, const std::string& charmap,
                const std::string& scratchFolder, std::string* why) {
  if (Take(locale)) return true;
  // The output folder bears the locale's own name because glibc looks for a folder of that name
  // under LOCPATH.
  const std::string command = "localedef -i '" + source + "' -f '" + charmap + "' '" + scratchFolder + "/" +
                              locale + "' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  // A failed system() call, death by a signal and any exit status but 0 all count as not made.
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    *why = "the system has no locale " + locale + " (locale -a) and localedef could not make one";
    return false;
  }
  ::setenv("LOCPATH", scratchFolder.c_str(), 1);
  // The same name can succeed now, since LOCPATH was set before this second try.
  if (Take(locale)) return true;
  *why = "the locale " + locale + " that localedef made could not be taken";
  return false;
}

bool TakeEucJpLocale(const std::string& scratchFolder, std::string* why) {
  return TakeLocale("ja_JP.EUC-JP", "ja_JP", "EUC-JP", scratchFolder, why);
}

} // namespace trevik::test

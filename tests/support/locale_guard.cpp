// A locale of its own for one test.
#include "support/locale_guard.h"

#include <clocale>
#include <cstdlib>
#include <sys/wait.h>

#include "platform/code_page.h"

namespace trevik::test {

LocaleGuard::~LocaleGuard() {
  if (!locPath_.empty()) ::unsetenv("LOCPATH");
  ::unsetenv("LC_ALL");
  std::setlocale(LC_ALL, "C");
}

bool LocaleGuard::Use(const std::string& name) {
  ::setenv("LC_ALL", name.c_str(), 1);
  platform::UseUserLocale();
  const char* now = std::setlocale(LC_ALL, nullptr);
  // glibc names the POSIX locale "C".
  return now != nullptr && (name == now || (name == "POSIX" && std::string(now) == "C"));
}

bool LocaleGuard::UseMade(const std::string& language, const std::string& charmap, const TempTree& scratch,
                          std::string* why) {
  // glibc finds an installed "ja_JP.eucjp" under this name too.
  const std::string name = language + "." + charmap;
  if (Use(name)) return true;
  const std::string command =
      "localedef -i '" + language + "' -f '" + charmap + "' '" + scratch.Path(name) + "' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  // localedef exits with 1 for mere warnings (Shift_JIS is not ASCII in
  // glibc's eyes) and still makes the locale; whether it can be taken decides.
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) > 1) {
    *why = "the locale " + name + " is not installed (locale -a) and localedef could not make it";
    return false;
  }
  locPath_ = scratch.Root();
  ::setenv("LOCPATH", locPath_.c_str(), 1);
  if (!Use(name)) {
    *why = "the locale " + name + " made by localedef could not be taken";
    return false;
  }
  return true;
}

} // namespace trevik::test

// Running a test under a locale of its own.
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

void LocaleGuard::SetLocPath(const std::string& path) {
  locPath_ = path;
  ::setenv("LOCPATH", path.c_str(), 1);
}

std::string UseLocale(LocaleGuard& guard, const TempTree& tree, const std::string& language,
                      const std::string& charset, const std::vector<std::string>& installedNames, std::string* why) {
  for (const std::string& name : installedNames)
    if (guard.Use(name)) return name;
  const std::string made = language + "." + charset;
  const std::string command = "localedef -i " + language + " -f " + charset + " '" + tree.Path(made) + "' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  if (status != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    *why = "no " + language + " locale in " + charset + " is installed (locale -a) and localedef could not make one";
    return std::string();
  }
  guard.SetLocPath(tree.Root());
  if (!guard.Use(made)) {
    *why = "the locale made by localedef could not be taken";
    return std::string();
  }
  return made;
}

} // namespace trevik::test

// Running a test under a locale of its own.
#include "support/locale_guard.h"

#include <clocale>
#include <cstdlib>
#include <sys/wait.h>

#include "platform/code_page.h"
#include "support/child_process.h"

namespace trevik::test {

LocaleGuard::~LocaleGuard() {
  if (!locPath_.empty()) ::unsetenv("LOCPATH");
  ::unsetenv("LC_ALL");
  std::setlocale(LC_ALL, "C");
}

bool LocaleGuard::Use(const std::string& name) {
  ::setenv("LC_ALL", name.c_str(), 1);
  if (!platform::UseUserLocale()) return false;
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
  // Exit status 1 is a warning, and the locale is made: glibc warns that
  // Shift_JIS is not ASCII compatible. Whether it can be taken decides below.
  if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) {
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

LocaleRun RunUnderLocale(const std::string& language, const std::string& charset,
                         const std::vector<std::string>& installedNames, const std::function<std::string()>& body) {
  const TempTree scratch;
  LocaleRun run;
  // The child's first byte says whether the locale was taken.
  const std::optional<std::string> answer = RunInChild(
      [&]() -> std::string {
        LocaleGuard guard;
        std::string why;
        std::string out(1, '0');
        if (UseLocale(guard, scratch, language, charset, installedNames, &why).empty()) return out.append(why);
        out[0] = '1';
        return out.append(body());
      },
      Privileges::Keep, &run.why);
  if (!answer || answer->empty()) return run;
  if ((*answer)[0] == '0') {
    run.localeMissing = true;
    run.why = answer->substr(1);
    return run;
  }
  run.result = answer->substr(1);
  return run;
}

} // namespace trevik::test

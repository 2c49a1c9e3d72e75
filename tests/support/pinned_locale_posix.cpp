// Every test program starts without the locale of the shell it was started from: what its children say is English.
#include <cstdlib>
#include <initializer_list>

namespace {

// The programs that the tests start take their language and code page from
// these, and most tests expect the words and the escapes of the plain C
// locale, as CI gives them; a developer's LANG=ja_JP.UTF-8 would turn each
// message into Japanese. A test that wants a locale gives it itself (to the
// child's environment, or through test::LocaleGuard).
[[maybe_unused]] const bool kLocalePinned = [] {
  for (const char* name : {"LANG", "LANGUAGE", "LC_ALL", "LC_ADDRESS", "LC_COLLATE", "LC_CTYPE", "LC_IDENTIFICATION",
                           "LC_MEASUREMENT", "LC_MESSAGES", "LC_MONETARY", "LC_NAME", "LC_NUMERIC", "LC_PAPER",
                           "LC_TELEPHONE", "LC_TIME"})
    ::unsetenv(name);
  return true;
}();

} // namespace

// Short path names on Linux, where every existing name is already its own short form.
#include "platform/short_path.h"

#include <sys/stat.h>

namespace trevik::platform {

std::string ShortPathName(const std::string& path) {
  struct stat st {};
  // swallowed: a path that cannot be examined (missing, a dangling link, a
  // folder on the way that cannot be entered) has no short form; the empty
  // text is how "none" is reported here.
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return {};
  return path;
}

} // namespace trevik::platform

// What kind of file system entry a path names, through stat.
#include "platform/path_kind.h"

#include <sys/stat.h>

namespace trevik::platform {

bool IsFolder(const std::string& path) {
  struct stat st {};
  // swallowed: a path that cannot be examined is simply not a folder here;
  // whoever opens it next reports why.
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace trevik::platform

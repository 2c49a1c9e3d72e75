// What kind of file system entry a path names, through stat, and what the user may do there, through faccessat.
#include "platform/path_kind.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace trevik::platform {

bool IsFolder(const std::string& path) {
  struct stat st {};
  // swallowed: a path that cannot be examined is simply not a folder here;
  // whoever opens it next reports why.
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MayCreateFilesIn(const std::string& folder) {
  if (folder.empty() || ::geteuid() == 0 || !IsFolder(folder)) return false;
  // The effective ids, as an open would use them; the file system's being
  // mounted read-only counts (EROFS), as it would for the open.
  // swallowed: any failure of the check is an answer of "no".
  return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

} // namespace trevik::platform

// Following a path's symbolic links on POSIX one component at a time, as fs.protected_symlinks would.
#include "platform/posix/safe_path.h"

#include <cerrno>
#include <climits>
#include <deque>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "base/false_warnings.h"

namespace trevik::platform::posix {

namespace {

// As many links as the kernel follows in one path (MAXSYMLINKS).
constexpr int kMaxLinks = 40;

// The components of `path` in order, empty ones and "." between them left
// out; a path that ends in "/" or "." ends in "." so that it names a folder.
std::vector<std::string> Components(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t begin = 0;
  while (begin <= path.size()) {
    std::size_t end = path.find('/', begin);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(begin, end - begin);
    if (!part.empty() && part != ".") parts.emplace_back(part);
    begin = end + 1;
  }
  if (path.empty() || path.back() == '/' || path == "." || path.ends_with("/.")) parts.emplace_back(".");
  return parts;
}

// The rule of the kernel's fs.protected_symlinks, applied whatever it is set
// to: in a sticky folder that everyone may write (such as /tmp) a link is
// followed only when it is the writer's own or the folder owner's, so that
// no other user's link decides where the list goes.
bool MayFollow(int folderFd, const struct stat& link) {
  struct stat folder {};
  if (::fstat(folderFd, &folder) != 0) return false;
  if ((folder.st_mode & S_ISVTX) == 0 || (folder.st_mode & S_IWOTH) == 0) return true;
  return link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

// The link `name` in `folderFd` as it reads; 0, or the errno of the failure.
int ReadLinkAt(int folderFd, const std::string& name, const struct stat& st, std::string& target) {
  std::size_t size = st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : PATH_MAX;
  for (;;) {
    target.assign(size, '\0');
    const ssize_t n = ::readlinkat(folderFd, name.c_str(), target.data(), target.size());
    if (n < 0) return errno;
    // A link that grew between the look and the read is read again.
    if (static_cast<std::size_t>(n) < target.size()) {
      target.resize(static_cast<std::size_t>(n));
      return 0;
    }
    size *= 2;
  }
}

} // namespace

int FollowSafely(const std::string& path, PathEnd& end, std::string& refused) {
  std::deque<std::string> rest;
  for (std::string& part : Components(path)) rest.push_back(std::move(part));
  std::string shown = path.front() == '/' ? "/" : "";
  UniqueFd at(::open(path.front() == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (at.Get() < 0) return errno;
  int links = 0;
  while (!rest.empty()) {
    const std::string part = std::move(rest.front());
    rest.pop_front();
    const bool last = rest.empty();
    if (last && (part == "." || part == "..")) return EISDIR;
    if (part == ".") continue;
    struct stat st {};
    if (::fstatat(at.Get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      // A name not there yet is where the file will be made.
      if (last && errno == ENOENT) {
        end.name = part;
        end.folder = std::move(at);
        return 0;
      }
      return errno;
    }
    if (S_ISLNK(st.st_mode)) {
      if (++links > kMaxLinks) return ELOOP;
      if (!MayFollow(at.Get(), st)) {
        refused = shown + part;
        return EACCES;
      }
      std::string target;
      if (const int err = ReadLinkAt(at.Get(), part, st, target); err != 0) return err;
      if (target.empty()) return ENOENT;
      if (target.front() == '/') {
        at = UniqueFd(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (at.Get() < 0) return errno;
        TREVIK_FALSE_RESTRICT_BEGIN
        shown = "/";
        TREVIK_FALSE_RESTRICT_END
      }
      const std::vector<std::string> parts = Components(target);
      rest.insert(rest.begin(), parts.begin(), parts.end());
      continue;
    }
    if (last) {
      end.name = part;
      end.folder = std::move(at);
      return 0;
    }
    UniqueFd next(::openat(at.Get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (next.Get() < 0) return errno;
    at = std::move(next);
    shown += part + "/";
  }
  return EISDIR;
}

} // namespace trevik::platform::posix

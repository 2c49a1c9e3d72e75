// The scratch file on POSIX: O_TMPFILE in the temporary folder, or a name removed the moment the file is made.
#include "platform/spill_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace trevik::platform {

SpillFile::SpillFile(SpillFile&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

SpillFile& SpillFile::operator=(SpillFile&& other) noexcept {
  if (this != &other) {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
    handle_ = std::exchange(other.handle_, -1);
  }
  return *this;
}

SpillFile::~SpillFile() {
  // swallowed: closing a file without a name loses nothing.
  if (handle_ >= 0) (void)::close(static_cast<int>(handle_));
}

std::string SpillFile::TemporaryFolder() {
  const char* fromEnvironment = std::getenv("TMPDIR");
  std::string folder = fromEnvironment != nullptr && *fromEnvironment != '\0' ? fromEnvironment : "/tmp";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

bool SpillFile::InMemory(const std::string& folder) {
  struct statfs facts {};
  if (::statfs(folder.c_str(), &facts) != 0) return false;
  return facts.f_type == TMPFS_MAGIC || facts.f_type == RAMFS_MAGIC;
}

std::string SpillFile::FolderFor(const std::string& besideOutput) {
  const char* chosen = std::getenv("TMPDIR");
  if (chosen != nullptr && *chosen != '\0') return TemporaryFolder();
  const std::string folder = TemporaryFolder();
  if (!besideOutput.empty() && InMemory(folder)) return besideOutput;
  return folder;
}

namespace {

constexpr std::string_view kScratchMark = ".trevik-sort-";

// The named scratch files that a run killed in the instant between making
// one and removing its name left in `folder`: the user's own, regular, and
// held by no live run (whose lock on it lasts until the name is gone).
void ClearDeadScratch(const std::string& folder) {
  DIR* const listing = ::opendir(folder.c_str());
  // swallowed: a folder that cannot be read keeps them for a later run.
  if (listing == nullptr) return;
  const int at = ::dirfd(listing);
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (!name.starts_with(kScratchMark)) continue;
    const int fd = ::openat(at, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held {};
    struct stat named {};
    // swallowed: a file that will not go stays for a later run.
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(at, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == held.st_dev && named.st_ino == held.st_ino)
      (void)::unlinkat(at, entry->d_name, 0);
    ::close(fd);
  }
  ::closedir(listing);
}

} // namespace

SystemResult<SpillFile> SpillFile::Create(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // A file system without unnamed files says so in one of these ways; any
  // other failure is the folder's own.
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    ClearDeadScratch(folder);
    std::string name = folder + "/" + std::string(kScratchMark) + "XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) {
      // Locked while it has a name, so that no other run takes it for a
      // killed one's; one that did has removed the name already.
      // swallowed: a file system without locks only leaves the instant open.
      (void)::flock(fd, LOCK_EX);
      if (::unlink(name.c_str()) != 0 && errno != ENOENT) {
        const int why = errno;
        ::close(fd);
        return SystemResult<SpillFile>::Failure(std::strerror(why));
      }
    }
  }
  if (fd < 0) return SystemResult<SpillFile>::Failure(std::strerror(errno));
  return SpillFile(fd);
}

SystemStatus SpillFile::Write(const void* data, std::size_t size) {
  if (handle_ < 0) return SystemStatus::Failure("no scratch file");
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(static_cast<int>(handle_), at, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return SystemStatus::Failure(std::strerror(errno));
    }
    at += n;
    size -= static_cast<std::size_t>(n);
  }
  return Done{};
}

SystemResult<std::size_t> SpillFile::ReadAt(std::uint64_t offset, void* data, std::size_t size) {
  if (handle_ < 0) return SystemResult<std::size_t>::Failure("no scratch file");
  for (;;) {
    const ssize_t n = ::pread(static_cast<int>(handle_), data, size, static_cast<off_t>(offset));
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return SystemResult<std::size_t>::Failure(std::strerror(errno));
  }
}

} // namespace trevik::platform

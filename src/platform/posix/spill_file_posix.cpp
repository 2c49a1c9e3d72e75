// The scratch file on POSIX: O_TMPFILE in the temporary folder, or a name removed the moment the file is made.
#include "platform/spill_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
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

SystemResult<SpillFile> SpillFile::Create(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // A file system without unnamed files says so in one of these ways; any
  // other failure is the folder's own.
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    std::string name = folder + "/trevik-sort-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0 && ::unlink(name.c_str()) != 0) {
      const int why = errno;
      ::close(fd);
      return SystemResult<SpillFile>::Failure(std::strerror(why));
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

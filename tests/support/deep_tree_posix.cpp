// A chain of folders deeper than PATH_MAX, made and removed by handle-relative calls.
#include "support/deep_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace trevik::test {

namespace {

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

int OpenFolder(int at, const std::string& name) {
  const int fd = ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) Fail("cannot open " + name);
  return fd;
}

void MakeFile(int at, const std::string& name) {
  const int fd = ::openat(at, name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
  if (fd < 0) Fail("cannot create " + name);
  ::close(fd);
}

} // namespace

DeepTree::DeepTree(const std::string& parent, std::size_t levels, std::string name, std::string file)
    : parent_(parent), levels_(levels), name_(std::move(name)), file_(std::move(file)) {
  if (!parent_.empty() && parent_.back() != '/') parent_.push_back('/');
  int at = OpenFolder(AT_FDCWD, parent_);
  for (std::size_t level = 1; level <= levels_; ++level) {
    if (::mkdirat(at, name_.c_str(), 0755) != 0) Fail("cannot make level " + std::to_string(level));
    const int next = OpenFolder(at, name_);
    ::close(at);
    at = next;
    MakeFile(at, file_);
  }
  ::close(at);
}

DeepTree::~DeepTree() {
  // From the top down, two descriptors at a time: the first folder of the
  // chain is emptied of its file, its sub-folder moved up beside it, and the
  // emptied folder removed, until the chain is gone.
  const int top = ::openat(AT_FDCWD, parent_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (top < 0) return;  // swallowed: nothing left that could be removed
  const std::string moved = name_ + ".up";
  for (std::size_t level = 1; level <= levels_; ++level) {
    // swallowed: a folder whose mode is not given back fails to open below.
    (void)::fchmodat(top, name_.c_str(), 0755, 0);
    const int first = ::openat(top, name_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (first < 0) break;  // swallowed: a test removed part of the chain itself
    // swallowed: each step that fails leaves an entry that the next removal names.
    (void)::unlinkat(first, file_.c_str(), 0);
    const bool more = ::renameat(first, name_.c_str(), top, moved.c_str()) == 0;
    ::close(first);
    (void)::unlinkat(top, name_.c_str(), AT_REMOVEDIR);
    if (!more || ::renameat(top, moved.c_str(), top, name_.c_str()) != 0) break;
  }
  ::close(top);
}

int DeepTree::Open(std::size_t level) const {
  int at = OpenFolder(AT_FDCWD, parent_);
  for (std::size_t i = 0; i < level; ++i) {
    const int next = ::openat(at, name_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ::close(at);
    if (next < 0) Fail("cannot reach level " + std::to_string(i + 1));
    at = next;
  }
  return at;
}

void DeepTree::Mode(std::size_t level, unsigned mode) {
  const int at = Open(level - 1);
  const int changed = ::fchmodat(at, name_.c_str(), static_cast<mode_t>(mode), 0);
  ::close(at);
  if (changed != 0) Fail("cannot change the mode of level " + std::to_string(level));
}

std::pair<std::uint64_t, std::uint64_t> DeepTree::Identity(std::size_t level) const {
  const int at = Open(level);
  struct stat st {};
  const int got = ::fstat(at, &st);
  ::close(at);
  if (got != 0) Fail("cannot examine level " + std::to_string(level));
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::string DeepTree::FolderPath(std::size_t level) const {
  std::string path = parent_;
  path.reserve(parent_.size() + level * (name_.size() + 1));
  for (std::size_t i = 0; i < level; ++i) path.append(name_).push_back('/');
  return path;
}

} // namespace trevik::test

// The line output file on POSIX: an unnamed (O_TMPFILE) or hidden temporary file beside the target, renamed over it.
#include "platform/output_file.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace trevik::platform {

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
// Leaves room for "." and ".trevik-partial-XXXXXX" within the 255 bytes a
// name may have.
constexpr std::size_t kTempStemBytes = 200;
constexpr std::string_view kPartialMark = ".trevik-partial-";
// As many links as the kernel follows in one path (MAXSYMLINKS).
constexpr int kMaxLinks = 40;

mode_t CurrentUmask() {
  // POSIX can only read the umask by setting it; it is put back at once, and
  // the program has one thread, so no file is created in between.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file that `path` means: its symbolic links followed to their end,
// each relative one from the folder that holds it. A link to nothing yet
// gives the name it points to, where the file will be made. 0, or the
// reason the links cannot be followed (a loop: ELOOP).
int FollowLinks(std::string& path) {
  for (int links = 0;; ++links) {
    struct stat st {};
    // Anything but a link is left to the calls that will meet it, which
    // report a missing folder or a denied one with their own reason.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
    if (links == kMaxLinks) return ELOOP;
    std::string target(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return errno;
    // A link that grew between lstat and readlink is read again.
    if (static_cast<std::size_t>(n) == target.size()) {
      --links;
      continue;
    }
    target.resize(static_cast<std::size_t>(n));
    path = target.front() == '/' ? target : (path.rfind('/') == std::string::npos ? target : FolderOf(path) + target);
  }
}

std::string UniqueSuffix(std::mt19937_64& random) {
  constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix(6, 'X');
  for (char& c : suffix) c = letters[random() % letters.size()];
  return suffix;
}

bool ForbidsCreating(int err) { return err == EACCES || err == EPERM || err == EROFS; }

} // namespace

struct OutputFile::Impl {
  // Where the bytes go until Commit().
  enum class Kind {
    None,      ///< nothing open
    Unnamed,   ///< an O_TMPFILE file: no name until it is complete
    Named,     ///< a hidden ".NAME.trevik-partial-XXXXXX" beside the target
    InPlace,   ///< the target itself, in a folder that takes no new file
  };

  Kind kind = Kind::None;
  int fd = -1;
  int folderFd = -1;      // the target's folder, for every call by name
  std::string folder;     // its path
  std::string name;       // the target's name in that folder
  std::string tempName;   // Named: the temporary file's name in that folder
  bool truncated = false; // InPlace: the older contents are gone
  std::string buffer;
  std::string error;
  bool failed = false;
  std::mt19937_64 random{std::random_device{}()};

  void Fail(const std::string& reason) {
    if (!failed) error = reason;
    failed = true;
  }
  void FailErrno(int err) { Fail(std::strerror(err)); }
  void Flush();
  void Discard();
  int OpenUnnamed();
  std::string PartialStem() const;  // ".NAME.trevik-partial-", the NAME cut short
  int OpenNamed();
  int OpenInPlace(int whyNotBeside);
  bool RenameWouldBeRefused(const struct stat& older) const;
  void KeepOwnerAndMode();
  bool LinkIn();
};

void OutputFile::Impl::Flush() {
  if (kind == Kind::InPlace && !truncated && !failed) {
    // The older contents go only now that new bytes are due: a run cancelled
    // before its first buffer leaves the older file as it was.
    if (::ftruncate(fd, 0) != 0) FailErrno(errno);
    truncated = true;
  }
  std::size_t done = 0;
  while (done < buffer.size() && !failed) {
    const ssize_t n = ::write(fd, buffer.data() + done, buffer.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      FailErrno(errno);
    } else {
      done += static_cast<std::size_t>(n);
    }
  }
  buffer.clear();
}

void OutputFile::Impl::Discard() {
  // A list written in place cannot be taken back; an empty file at least
  // never passes for a complete one.
  if (kind == Kind::InPlace && truncated && fd >= 0 && ::ftruncate(fd, 0) != 0) {
    // swallowed: the run has failed or been cancelled already; a file that
    // will not shrink is all that can be left.
  }
  // swallowed: closing a file that is thrown away cannot lose anything.
  if (fd >= 0) ::close(fd);
  fd = -1;
  // swallowed: nothing better can be done about a temporary file that will
  // not go; its name says what it is, and it never takes the final name.
  if (kind == Kind::Named && !tempName.empty()) ::unlinkat(folderFd, tempName.c_str(), 0);
  tempName.clear();
  if (folderFd >= 0) ::close(folderFd);
  folderFd = -1;
  kind = Kind::None;
  truncated = false;
  buffer.clear();
  buffer.shrink_to_fit();
}

int OutputFile::Impl::OpenUnnamed() {
  const int file = ::openat(folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (file < 0) return errno;
  // The finished file is linked in through /proc/self/fd where the kernel
  // lets only a privileged caller link by descriptor alone; without /proc
  // that may be impossible, and the named file is the safe choice.
  const std::string byNumber = "/proc/self/fd/" + std::to_string(file);
  struct stat st {};
  if (::lstat(byNumber.c_str(), &st) != 0) {
    ::close(file);
    return EOPNOTSUPP;
  }
  fd = file;
  kind = Kind::Unnamed;
  return 0;
}

std::string OutputFile::Impl::PartialStem() const {
  // Built by appending: GCC 12 at -O3 takes "." + text for an overlapping copy.
  std::string stem(1, '.');
  stem.append(name, 0, kTempStemBytes);
  stem.append(kPartialMark);
  return stem;
}

int OutputFile::Impl::OpenNamed() {
  const std::string stem = PartialStem();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = stem + UniqueSuffix(random);
    const int file = ::openat(folderFd, candidate.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (file >= 0) {
      fd = file;
      tempName = candidate;
      kind = Kind::Named;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

bool OutputFile::Impl::RenameWouldBeRefused(const struct stat& older) const {
  // In a sticky folder (such as /tmp) only the owner of a file, the owner
  // of the folder or root may replace it; the rename would fail only after
  // the whole list was written.
  struct stat dir {};
  if (::fstat(folderFd, &dir) != 0 || (dir.st_mode & S_ISVTX) == 0) return false;
  const uid_t me = ::geteuid();
  return me != 0 && older.st_uid != me && dir.st_uid != me;
}

int OutputFile::Impl::OpenInPlace(int whyNotBeside) {
  const int file = ::openat(folderFd, name.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (file < 0) return whyNotBeside;
  struct stat st {};
  if (::fstat(file, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(file);
    return whyNotBeside;
  }
  fd = file;
  kind = Kind::InPlace;
  truncated = false;
  return 0;
}

void OutputFile::Impl::KeepOwnerAndMode() {
  mode_t mode = 0666 & ~CurrentUmask();
  struct stat older {};
  if (::fstatat(folderFd, name.c_str(), &older, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(older.st_mode)) {
    mode = older.st_mode & 07777;
    struct stat mine {};
    if (::fstat(fd, &mine) == 0 && (mine.st_uid != older.st_uid || mine.st_gid != older.st_gid)) {
      // Root keeps a file its owner's; anyone else may at least keep its
      // group when they belong to it.
      if (::fchown(fd, older.st_uid, older.st_gid) != 0 && ::fchown(fd, static_cast<uid_t>(-1), older.st_gid) != 0) {
        // swallowed: a writer who may not give the file away makes it their
        // own, as writing a new file would.
      }
    }
  }
  // After the change of owner, which clears the set-user and set-group bits.
  if (::fchmod(fd, mode) != 0) FailErrno(errno);
}

bool OutputFile::Impl::LinkIn() {
  const std::string stem = PartialStem();
  const std::string byNumber = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = stem + UniqueSuffix(random);
    int rc = ::linkat(fd, "", folderFd, candidate.c_str(), AT_EMPTY_PATH);
    // Without the privilege to link by descriptor the kernel says ENOENT.
    if (rc != 0 && (errno == ENOENT || errno == EPERM))
      rc = ::linkat(AT_FDCWD, byNumber.c_str(), folderFd, candidate.c_str(), AT_SYMLINK_FOLLOW);
    if (rc == 0) {
      tempName = candidate;
      return true;
    }
    if (errno != EEXIST) {
      FailErrno(errno);
      return false;
    }
  }
  FailErrno(EEXIST);
  return false;
}

OutputFile::OutputFile() : impl_(std::make_unique<Impl>()) {}

OutputFile::~OutputFile() { Abandon(); }

bool OutputFile::Open(const std::string& path) {
  Impl& d = *impl_;
  d.Discard();
  d.failed = false;
  d.error.clear();

  if (path.empty()) {
    d.FailErrno(ENOENT);
    return false;
  }
  if (path.find('\0') != std::string::npos) {
    d.FailErrno(EINVAL);
    return false;
  }
  std::string target = path;
  if (const int err = FollowLinks(target); err != 0) {
    d.FailErrno(err);
    return false;
  }
  d.folder = FolderOf(target);
  d.name = NameOf(target);
  if (d.name.empty() || d.name == "." || d.name == "..") {
    d.FailErrno(EISDIR);
    return false;
  }
  // The temporary name is shortened below, so a name too long for the final
  // rename would otherwise only fail after the whole list was written.
  if (d.name.size() > NAME_MAX) {
    d.FailErrno(ENAMETOOLONG);
    return false;
  }
  d.folderFd = ::open(d.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (d.folderFd < 0) {
    d.FailErrno(errno);
    d.Discard();
    return false;
  }

  struct stat older {};
  const bool olderExists =
      ::fstatat(d.folderFd, d.name.c_str(), &older, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(older.st_mode);
  // Someone else's file that the writer may not write stays theirs: the
  // rename would need only the folder's permission and take it from them,
  // where a plain open of it would be refused.
  if (olderExists && older.st_uid != ::geteuid() && ::faccessat(d.folderFd, d.name.c_str(), W_OK, AT_EACCESS) != 0 &&
      ForbidsCreating(errno)) {
    d.FailErrno(errno);
    d.Discard();
    return false;
  }
  int err = 0;
  if (olderExists && d.RenameWouldBeRefused(older)) {
    err = d.OpenInPlace(EPERM);
  } else {
    err = d.OpenUnnamed();
    // Some file systems have no unnamed files (EOPNOTSUPP); kernels before
    // them take the flag for O_DIRECTORY (EISDIR) or refuse it (EINVAL).
    if (err == EOPNOTSUPP || err == EISDIR || err == EINVAL) err = d.OpenNamed();
    // A folder that takes no new file may still hold a file that can be
    // written, as the plain open of a list file would.
    if (ForbidsCreating(err) && olderExists) err = d.OpenInPlace(err);
  }
  if (err != 0) {
    d.FailErrno(err);
    d.Discard();
    return false;
  }
  d.buffer.reserve(kBufferSize + 4096);
  return true;
}

void OutputFile::Write(std::string_view bytes) {
  Impl& d = *impl_;
  if (d.failed) return;
  if (d.fd < 0) {
    d.FailErrno(EBADF);
    return;
  }
  d.buffer.append(bytes);
  if (d.buffer.size() >= kBufferSize) d.Flush();
}

void OutputFile::EndLine() { Write("\r\n"); }

bool OutputFile::Failed() const { return impl_->failed; }

const std::string& OutputFile::Error() const { return impl_->error; }

// Lines go out as the bytes they are: nothing is ever replaced here.
std::size_t OutputFile::ReplacedCharacters() const { return 0; }

bool OutputFile::Commit() {
  Impl& d = *impl_;
  if (d.fd < 0) d.FailErrno(EBADF);
  if (!d.failed) d.Flush();
  if (!d.failed && ::fsync(d.fd) != 0) d.FailErrno(errno);
  if (!d.failed && d.kind == Impl::Kind::InPlace) {
    const int fd = d.fd;
    d.fd = -1;
    if (::close(fd) != 0) d.FailErrno(errno);
    if (d.failed) {
      d.Discard();
      return false;
    }
    d.kind = Impl::Kind::None;
    d.Discard();
    return true;
  }
  if (!d.failed) d.KeepOwnerAndMode();
  if (!d.failed && d.kind == Impl::Kind::Unnamed && d.LinkIn()) d.kind = Impl::Kind::Named;
  if (!d.failed) {
    const int fd = d.fd;
    d.fd = -1;
    if (::close(fd) != 0) d.FailErrno(errno);
  }
  if (!d.failed && ::renameat(d.folderFd, d.tempName.c_str(), d.folderFd, d.name.c_str()) != 0) d.FailErrno(errno);
  if (d.failed) {
    d.Discard();
    return false;
  }
  d.tempName.clear();

  // Makes the new name itself survive a crash, not only the file's bytes.
  const int folderFd = ::openat(d.folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd >= 0) {
    // swallowed: the file is complete and in place; some file systems refuse
    // to sync a folder, which costs only durability across a crash.
    ::fsync(folderFd);
    ::close(folderFd);
  }
  d.Discard();
  return true;
}

void OutputFile::Abandon() { impl_->Discard(); }

} // namespace trevik::platform

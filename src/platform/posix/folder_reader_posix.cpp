// One read of a folder through openat and getdents64 (readdir elsewhere), attributes from d_type and statx.
#include "platform/folder_reader.h"

#include "platform/posix/examine_at.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <memory>
#include <new>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/syscall.h>
#endif

namespace trevik::platform {

namespace {

FolderId IdOf(const struct stat& st) {
  return FolderId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// The status of `name` in the folder `at` (or of `at` itself, for an empty
// name). `lookedUp` when the name was just looked up: then the status is
// taken as the file system last knew it, since where it keeps attributes for
// a while (a share, FUSE) that lookup brought them, and asking again would
// cost a round trip for the same answer. The type, mode and identity are all
// that is read of it.
int StatusOf(int at, const char* name, int flags, struct stat* st, bool lookedUp = true) {
#ifdef STATX_TYPE
  static std::atomic<bool> noStatx{false};
  if (lookedUp && !noStatx.load(std::memory_order_relaxed)) {
    struct statx sx {};
    const int extra = name[0] == '\0' ? AT_EMPTY_PATH : 0;
    const int got = ::statx(at, name, flags | extra | AT_STATX_DONT_SYNC, STATX_TYPE | STATX_MODE | STATX_INO, &sx);
    // The root of a FUSE mount shows no permission bits until its file
    // system is first asked: a folder without any is asked for real.
    if (got == 0 && (!S_ISDIR(sx.stx_mode) || (sx.stx_mode & 07777) != 0)) {
      *st = {};
      st->st_mode = sx.stx_mode;
      st->st_ino = sx.stx_ino;
      st->st_dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
      return 0;
    }
    if (got != 0 && errno != ENOSYS) return -1;
    if (got != 0) noStatx.store(true, std::memory_order_relaxed);  // a kernel or a sandbox without it
  }
#endif
  return name[0] == '\0' ? ::fstat(at, st) : ::fstatat(at, name, st, flags);
}

// What a folder on the way to another is opened with: only searched, never read.
#ifdef O_PATH
constexpr int kPassThrough = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kPassThrough = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// Opens a path longer than the system resolves at once (PATH_MAX) a few
// components at a time, each piece relative to the folder that the one before
// it reached. The system resolves each piece as it would the whole (links
// followed, ".." physical), so the folder reached is the one the path names:
// a walk that opens each sub-folder relative to its parent reaches that deep,
// and the walk that opens folders by their path must reach as deep, or the
// list would depend on how the folders were opened. -1 with errno set on a
// failure, as openat().
int OpenLongPath(std::string_view path, int flags) {
  int at = AT_FDCWD;
  const auto closeAt = [&at] {
    const int saved = errno;
    if (at != AT_FDCWD) ::close(at);
    errno = saved;
  };
  if (path.find_first_not_of('/') == std::string_view::npos) return ::open("/", flags);
  if (path.front() == '/') {
    at = ::open("/", kPassThrough);
    if (at < 0) return -1;
  }
  while (true) {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    std::size_t cut = path.size();
    if (cut >= PATH_MAX) {
      cut = path.rfind('/', PATH_MAX - 1);
      // One component longer than any path: the system refuses it whole.
      if (cut == std::string_view::npos || cut == 0) {
        closeAt();
        errno = ENAMETOOLONG;
        return -1;
      }
    }
    const std::string piece(path.substr(0, cut));
    path.remove_prefix(cut);
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    const int next = ::openat(at, piece.c_str(), path.empty() ? flags : kPassThrough);
    closeAt();
    if (next < 0) return -1;
    at = next;
    if (path.empty()) return at;
  }
}

bool IsDotOrDotDot(std::string_view name) { return name == "." || name == ".."; }

std::uint32_t TypeBits(mode_t mode) {
  if (S_ISDIR(mode)) return kAttrDirectory;
  if (S_ISREG(mode)) return kAttrRegularFile;
  return 0;
}

std::uint32_t ReadOnlyBit(mode_t mode) { return (mode & S_IWUSR) ? 0u : std::uint32_t{kAttrReadOnly}; }

// An open folder's entries, one at a time. On Linux they are read with
// getdents64 straight into a buffer of its own: the C library's fdopendir
// asks for the folder's status once more, which on a share is one more
// round trip per folder; elsewhere through fdopendir and readdir.
class Directory {
public:
  // Takes `fd`, also when it fails (then `error` holds errno).
  static std::unique_ptr<Directory> Open(int fd, int* error) {
    auto d = std::unique_ptr<Directory>(new Directory(fd));
#ifndef __linux__
    d->dir_ = ::fdopendir(fd);
    if (d->dir_ == nullptr) {
      *error = errno;
      ::close(fd);
      d->fd_ = -1;
      return nullptr;
    }
#else
    (void)error;
#endif
    return d;
  }
  ~Directory() {
    // swallowed: closing a folder that was only read loses nothing.
#ifdef __linux__
    if (fd_ >= 0) ::close(fd_);
#else
    if (dir_ != nullptr) ::closedir(dir_);
#endif
  }
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;
  int Fd() const { return fd_; }

  // The next entry's name and type; false at the end, or on a failure (then
  // `error` holds errno).
  bool Read(const char** name, unsigned char* type, int* error) {
#ifdef __linux__
    if (at_ >= end_) {
      if (buffer_ == nullptr) buffer_ = std::make_unique<char[]>(kBufferBytes);
      const long n = ::syscall(SYS_getdents64, fd_, buffer_.get(), kBufferBytes);
      if (n < 0) {
        *error = errno;
        return false;
      }
      if (n == 0) return false;
      at_ = 0;
      end_ = static_cast<std::size_t>(n);
    }
    // struct linux_dirent64: d_ino (8 bytes), d_off (8), d_reclen (2), d_type (1), d_name.
    const char* record = buffer_.get() + at_;
    unsigned short length = 0;
    std::memcpy(&length, record + 16, sizeof length);
    *type = static_cast<unsigned char>(record[18]);
    *name = record + 19;
    at_ += length;
    return true;
#else
    errno = 0;
    const dirent* entry = ::readdir(dir_);
    if (entry == nullptr) {
      *error = errno;
      return false;
    }
    *name = entry->d_name;
    *type = entry->d_type;
    return true;
#endif
  }

private:
  explicit Directory(int fd) : fd_(fd) {}
  int fd_;
#ifdef __linux__
  static constexpr std::size_t kBufferBytes = 32768;
  std::unique_ptr<char[]> buffer_;
  std::size_t at_ = 0;
  std::size_t end_ = 0;
#else
  DIR* dir_ = nullptr;
#endif
};

} // namespace

// The open folder whose sub-folders are opened relative to it.
struct HeldFolder {
  std::unique_ptr<Directory> directory;  // a read that was ended
  int fd = -1;                           // or a descriptor of its own, while the read goes on
  int Fd() const { return directory ? directory->Fd() : fd; }
  ~HeldFolder() {
    if (fd >= 0) ::close(fd);
  }
};

void HeldFolderClose::operator()(HeldFolder* folder) const { delete folder; }

struct FolderReader::Impl {
  std::unique_ptr<Directory> dir;
  std::string error;
  bool outOfDescriptors = false;
  FolderId id;
  struct stat own {};  // the opened folder's own status, which is also that of its "." entry
  std::optional<std::uint32_t> parentAttributes;  // of "..", when the caller knew them

  bool atEntry = false;
  const char* entryName = nullptr;  // NUL-terminated, in the directory's buffer
  unsigned char entryType = DT_UNKNOWN;
  std::string_view name;

  // The examination of the current entry, made at most once and only when
  // someone asks for more than the name.
  mutable bool examined = false;
  mutable std::uint32_t attributes = 0;
  mutable std::optional<FolderId> folderId;

  void Open(int at, const char* path);
  enum class Hint { Use, Ignore };
  void Examine(Hint hint = Hint::Use) const;
  std::uint32_t FromDirentType() const;
};

std::uint32_t FolderReader::Impl::FromDirentType() const {
  switch (entryType) {
    case DT_DIR: return kAttrDirectory;
    case DT_REG: return kAttrRegularFile;
    case DT_LNK: return kAttrSymbolicLink;
    default: return 0;
  }
}

void FolderReader::Impl::Examine(Hint hint) const {
  if (examined) return;
  examined = true;
  const int fd = dir->Fd();
  const char* nameText = entryName;
  const std::uint32_t hidden = (!name.empty() && name[0] == '.' && !IsDotOrDotDot(name)) ? std::uint32_t{kAttrHidden} : 0u;

  if (name == ".." && parentAttributes && hint == Hint::Use) {
    attributes = *parentAttributes;
    return;
  }
  struct stat own = this->own;
  if (name != "." && StatusOf(fd, nameText, AT_SYMLINK_NOFOLLOW, &own) != 0) {
    // swallowed: the entry vanished (ENOENT) or cannot be examined (a folder
    // without search permission) between readdir and here; the type that
    // readdir gave is the best word left, and the walk goes on.
    attributes = FromDirentType() | hidden;
    return;
  }
  if (!S_ISLNK(own.st_mode)) {
    attributes = TypeBits(own.st_mode) | ReadOnlyBit(own.st_mode) | hidden;
    if (S_ISDIR(own.st_mode)) folderId = IdOf(own);
    return;
  }
  attributes = kAttrSymbolicLink | hidden;
  struct stat target {};
  // swallowed: a dangling link or one whose target cannot be reached keeps
  // the link bit alone, as it names neither a folder nor a file.
  if (StatusOf(fd, nameText, 0, &target) != 0) return;
  attributes |= TypeBits(target.st_mode) | ReadOnlyBit(target.st_mode);
  if (S_ISDIR(target.st_mode)) folderId = IdOf(target);
}

void FolderReader::Impl::Open(int at, const char* path) {
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  int fd = ::openat(at, path, kFlags);
  if (fd < 0 && errno == ENAMETOOLONG && at == AT_FDCWD && std::strlen(path) >= PATH_MAX)
    fd = OpenLongPath(path, kFlags);
  if (fd < 0) {
    // Memory that ran out is the run's out-of-memory, not a folder that
    // cannot be read.
    if (errno == ENOMEM) throw std::bad_alloc();
    outOfDescriptors = errno == EMFILE || errno == ENFILE;
    error = std::strerror(errno);
    return;
  }
  struct stat st {};
  // Opened by its whole path, the folder may be a mount's root, which no
  // lookup refreshed.
  if (StatusOf(fd, "", 0, &st, at != AT_FDCWD) != 0) {
    error = std::strerror(errno);
    ::close(fd);
    return;
  }
  id = IdOf(st);
  this->own = st;
  int failure = 0;
  dir = Directory::Open(fd, &failure);
  if (dir == nullptr) {
    if (failure == ENOMEM) throw std::bad_alloc();
    outOfDescriptors = failure == EMFILE || failure == ENFILE;
    error = std::strerror(failure);
  }
}

FolderReader::FolderReader(const std::string& folderPath, std::optional<std::uint32_t> parentAttributes)
    : FolderReader(folderPath, parentAttributes, nullptr, {}) {}

FolderReader::FolderReader(const std::string& folderPath, std::optional<std::uint32_t> parentAttributes,
                           const HeldFolder* parent, std::string_view name)
    : impl_(std::make_unique<Impl>()) {
  impl_->parentAttributes = parentAttributes;
  if (folderPath.find('\0') != std::string::npos) {
    impl_->error = std::strerror(EINVAL);
    return;
  }
  // Relative to the parent, a name of one component costs one lookup; the
  // whole path costs one per component where the file system keeps nothing.
  if (parent != nullptr && !name.empty() && name.find('/') == std::string_view::npos) {
    impl_->Open(parent->Fd(), std::string(name).c_str());
  } else {
    impl_->Open(AT_FDCWD, folderPath.c_str());
  }
}

bool FolderReader::OutOfDescriptors() const { return impl_->outOfDescriptors; }

HeldFolderHandle FolderReader::Hold() {
  Impl& d = *impl_;
  d.atEntry = false;
  d.name = {};
  if (d.dir == nullptr) return nullptr;
  return HeldFolderHandle(new HeldFolder{std::move(d.dir)});
}

HeldFolderHandle FolderReader::Share() const {
  const Impl& d = *impl_;
  if (d.dir == nullptr) return nullptr;
  // The same open folder: an opening relative to it does not touch the
  // position that the read goes on from.
  const int fd = ::fcntl(d.dir->Fd(), F_DUPFD_CLOEXEC, 0);
  // swallowed: without a descriptor to spare the sub-folders are opened by
  // their path, which the caller is told by the null handle.
  if (fd < 0) return nullptr;
  auto held = HeldFolderHandle(new HeldFolder);
  held->fd = fd;
  return held;
}

FolderReader::~FolderReader() = default;

bool FolderReader::IsOpen() const { return impl_->dir != nullptr; }

const std::string& FolderReader::Error() const { return impl_->error; }

FolderId FolderReader::Id() const { return impl_->id; }

std::uint32_t FolderReader::OwnAttributes() const { return kAttrDirectory | ReadOnlyBit(impl_->own.st_mode); }

bool FolderReader::Next() {
  Impl& d = *impl_;
  d.atEntry = false;
  d.name = {};
  d.examined = false;
  d.attributes = 0;
  d.folderId.reset();
  if (d.dir == nullptr || !d.error.empty()) return false;
  int failure = 0;
  if (!d.dir->Read(&d.entryName, &d.entryType, &failure)) {
    if (failure == ENOMEM) throw std::bad_alloc();
    if (failure != 0) d.error = std::strerror(failure);
    return false;
  }
  d.atEntry = true;
  d.name = std::string_view(d.entryName);
  return true;
}

std::string_view FolderReader::Name() const { return impl_->name; }

bool FolderReader::MayBeFolder() const {
  const Impl& d = *impl_;
  if (!d.atEntry) return false;
  if (d.examined) return (d.attributes & kAttrDirectory) != 0;
  const unsigned char type = d.entryType;
  return type == DT_DIR || type == DT_LNK || type == DT_UNKNOWN;
}

std::uint32_t FolderReader::Attributes() const {
  if (!impl_->atEntry) return 0;
  impl_->Examine();
  return impl_->attributes;
}

// Relative to the open folder: no lookup of the path's components, and on
// a share the attributes that the read's lookup brought, no round trip.
EntryFacts FolderReader::Facts() const {
  const Impl& d = *impl_;
  if (!d.atEntry || d.dir == nullptr) return {};
  return KeptFacts(posix::ExamineAt(d.dir->Fd(), d.entryName, posix::WithIdentity::No));
}

FileFacts FolderReader::FactsWithIdentity() const {
  const Impl& d = *impl_;
  if (!d.atEntry || d.dir == nullptr) return {};
  return posix::ExamineAt(d.dir->Fd(), d.entryName, posix::WithIdentity::Yes);
}

EntryFacts FolderReader::OwnFacts() const {
  const Impl& d = *impl_;
  if (d.dir == nullptr) return {};
  return KeptFacts(posix::ExamineAt(d.dir->Fd(), "", posix::WithIdentity::No));
}

std::optional<FolderId> FolderReader::EntryFolderId() const {
  if (!MayBeFolder()) return std::nullopt;
  const Impl& d = *impl_;
  if (d.name == ".." && d.parentAttributes) {
    // The parent's attributes given by the caller say nothing of its
    // identity: examine it for real, and keep the caller's word.
    d.examined = false;
    d.Examine(Impl::Hint::Ignore);
    d.attributes = *d.parentAttributes;
    return d.folderId;
  }
  d.Examine();
  return d.folderId;
}

} // namespace trevik::platform

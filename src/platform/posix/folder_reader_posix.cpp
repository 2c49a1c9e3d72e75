// One read of a folder through openat/fdopendir/readdir, attributes from d_type and statx.
#include "platform/folder_reader.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace trevik::platform {

namespace {

FolderId IdOf(const struct stat& st) {
  return FolderId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// The status of `name` in the folder `at` (or of `at` itself, for an empty
// name), as the file system last knew it: where it keeps attributes for a
// while (a share, FUSE) the lookup that just found the name brought them, and
// asking again would cost a round trip for the same answer. The type, mode
// and identity are all that is read of it.
int StatusOf(int at, const char* name, int flags, struct stat* st) {
#ifdef STATX_TYPE
  static std::atomic<bool> noStatx{false};
  if (!noStatx.load(std::memory_order_relaxed)) {
    struct statx sx {};
    const int extra = name[0] == '\0' ? AT_EMPTY_PATH : 0;
    if (::statx(at, name, flags | extra | AT_STATX_DONT_SYNC, STATX_TYPE | STATX_MODE | STATX_INO, &sx) == 0) {
      *st = {};
      st->st_mode = sx.stx_mode;
      st->st_ino = sx.stx_ino;
      st->st_dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
      return 0;
    }
    if (errno != ENOSYS) return -1;
    noStatx.store(true, std::memory_order_relaxed);  // a kernel or a sandbox without it
  }
#endif
  return name[0] == '\0' ? ::fstat(at, st) : ::fstatat(at, name, st, flags);
}

bool IsDotOrDotDot(std::string_view name) { return name == "." || name == ".."; }

std::uint32_t TypeBits(mode_t mode) {
  if (S_ISDIR(mode)) return kAttrDirectory;
  if (S_ISREG(mode)) return kAttrRegularFile;
  return 0;
}

std::uint32_t ReadOnlyBit(mode_t mode) { return (mode & S_IWUSR) ? 0u : std::uint32_t{kAttrReadOnly}; }

} // namespace

// The open folder whose sub-folders are opened relative to it.
struct HeldFolder {
  DIR* dir;
};

void HeldFolderClose::operator()(HeldFolder* folder) const {
  // swallowed: closing a folder that was only read loses nothing.
  ::closedir(folder->dir);
  delete folder;
}

struct FolderReader::Impl {
  DIR* dir = nullptr;
  std::string error;
  bool outOfDescriptors = false;
  FolderId id;
  struct stat own {};  // the opened folder's own status, which is also that of its "." entry
  std::optional<std::uint32_t> parentAttributes;  // of "..", when the caller knew them

  const dirent* entry = nullptr;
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
  switch (entry->d_type) {
    case DT_DIR: return kAttrDirectory;
    case DT_REG: return kAttrRegularFile;
    case DT_LNK: return kAttrSymbolicLink;
    default: return 0;
  }
}

void FolderReader::Impl::Examine(Hint hint) const {
  if (examined) return;
  examined = true;
  const int fd = ::dirfd(dir);
  const char* nameText = entry->d_name;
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
  const int fd = ::openat(at, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    outOfDescriptors = errno == EMFILE || errno == ENFILE;
    error = std::strerror(errno);
    return;
  }
  struct stat st {};
  if (StatusOf(fd, "", 0, &st) != 0) {
    error = std::strerror(errno);
    ::close(fd);
    return;
  }
  id = IdOf(st);
  this->own = st;
  dir = ::fdopendir(fd);
  if (dir == nullptr) {
    outOfDescriptors = errno == EMFILE || errno == ENFILE;
    error = std::strerror(errno);
    ::close(fd);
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
    impl_->Open(::dirfd(parent->dir), std::string(name).c_str());
  } else {
    impl_->Open(AT_FDCWD, folderPath.c_str());
  }
}

bool FolderReader::OutOfDescriptors() const { return impl_->outOfDescriptors; }

HeldFolderHandle FolderReader::Hold() {
  Impl& d = *impl_;
  d.entry = nullptr;
  d.name = {};
  if (d.dir == nullptr) return nullptr;
  HeldFolderHandle held(new HeldFolder{d.dir});
  d.dir = nullptr;
  return held;
}

FolderReader::~FolderReader() {
  // swallowed: closing a folder that was only read loses nothing.
  if (impl_->dir != nullptr) ::closedir(impl_->dir);
}

bool FolderReader::IsOpen() const { return impl_->dir != nullptr; }

const std::string& FolderReader::Error() const { return impl_->error; }

FolderId FolderReader::Id() const { return impl_->id; }

std::uint32_t FolderReader::OwnAttributes() const { return kAttrDirectory | ReadOnlyBit(impl_->own.st_mode); }

bool FolderReader::Next() {
  Impl& d = *impl_;
  d.entry = nullptr;
  d.name = {};
  d.examined = false;
  d.attributes = 0;
  d.folderId.reset();
  if (d.dir == nullptr || !d.error.empty()) return false;
  errno = 0;
  d.entry = ::readdir(d.dir);
  if (d.entry == nullptr) {
    if (errno != 0) d.error = std::strerror(errno);
    return false;
  }
  d.name = std::string_view(d.entry->d_name);
  return true;
}

std::string_view FolderReader::Name() const { return impl_->name; }

bool FolderReader::MayBeFolder() const {
  const Impl& d = *impl_;
  if (d.entry == nullptr) return false;
  if (d.examined) return (d.attributes & kAttrDirectory) != 0;
  const unsigned char type = d.entry->d_type;
  return type == DT_DIR || type == DT_LNK || type == DT_UNKNOWN;
}

std::uint32_t FolderReader::Attributes() const {
  if (impl_->entry == nullptr) return 0;
  impl_->Examine();
  return impl_->attributes;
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

// The output file's steps on POSIX: an unnamed (O_TMPFILE) or hidden temporary file, renamed over the target or copied into it under a lock.
#include "platform/output_file_system.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <vector>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/safe_path.h"
#include "platform/posix/unique_fd.h"

namespace trevik::platform::output_file_system {

using posix::UniqueFd;

namespace {

// Written data is handed to the disk every this many bytes, so that the sync
// at the commit waits for the last stretch only, not for the whole file.
constexpr off_t kWritebackStep = off_t{8} << 20;
constexpr std::size_t kCopyChunk = std::size_t{1} << 20;
// Leaves room for "." and ".trevik-partial-XXXXXX" within the 255 bytes a
// name may have.
constexpr std::size_t kTempStemBytes = 200;
constexpr std::string_view kPartialMark = ".trevik-partial-";

SystemStatus Errno(int err) { return SystemStatus::Failure(std::strerror(err)); }

mode_t CurrentUmask() {
  // POSIX can only read the umask by setting it; it is put back at once, and
  // no other thread of the program creates files, so none is made in between.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

std::string UniqueSuffix(std::mt19937_64& random) {
  constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix(6, 'X');
  for (char& c : suffix) c = letters[random() % letters.size()];
  return suffix;
}

bool ForbidsCreating(int err) { return err == EACCES || err == EPERM || err == EROFS; }

// Some file systems have no unnamed files (EOPNOTSUPP); kernels before them
// take the flag for O_DIRECTORY (EISDIR) or refuse it (EINVAL).
bool LacksUnnamedFiles(int err) { return err == EOPNOTSUPP || err == EISDIR || err == EINVAL; }

} // namespace

struct Files {
  // Where the bytes go until the commit.
  enum class Kind {
    None,     ///< nothing open
    Unnamed,  ///< an O_TMPFILE file beside the target: no name until it is complete
    Named,    ///< a hidden ".NAME.trevik-partial-XXXXXX" beside the target, locked while written
    Private,  ///< a file of no name in the temporary folder, where the target's folder takes no new file
  };

  Kind kind = Kind::None;
  UniqueFd fd;            // the temporary file
  UniqueFd folder;        // the target's folder, for every call by name
  std::string name;       // the target's name in that folder
  std::string tempName;   // Named: the temporary file's name in that folder
  UniqueFd target;        // copying in: the older file, open for writing
  bool olderExists = false;
  struct stat older {};   // the older file as it was at Open()
  // Held from Open() to the commit, so that the older file's inode number is
  // not given to a file put at its name meanwhile and taken for it.
  UniqueFd olderHeld;
  std::mt19937_64 random{std::random_device{}()};
  off_t written = 0;         // bytes in the file
  off_t writebackStart = 0;  // where the data not yet handed to the disk begins

  std::string PartialStem() const;  // ".NAME.trevik-partial-", the NAME cut short
  int OpenUnnamed();
  int OpenNamed();
  int OpenBeside();
  int OpenPrivate();
  int OpenTarget(int whyNot);
  void ClearDeadPartials();
  bool RenameWouldBeRefused() const;
  SystemStatus KeepOwnerAndMode();
  SystemStatus LinkIn();
};

void FilesCloser::operator()(Files* files) const noexcept {
  // swallowed: nothing better can be done about a temporary file that will
  // not go; its name says what it is, it never takes the final name, and the
  // next run writing that name removes it.
  if (files->kind == Files::Kind::Named && !files->tempName.empty())
    ::unlinkat(files->folder.Get(), files->tempName.c_str(), 0);
  // The descriptors close with the object: a file thrown away, or an older
  // file that was never written, loses nothing when its close fails.
  delete files;
}

std::string LinesCodePage() { return {}; }

std::string NotOpenReason() { return std::strerror(EBADF); }

SystemResult<FilesHandle> ResolvePath(const std::string& path) {
  using Result = SystemResult<FilesHandle>;
  // A list larger than the file-size limit (ulimit -f) must fail its write
  // with EFBIG, named as any write error, and keep the older list; the
  // signal the system sends instead would end the program mid-file and leave
  // its temporary file behind.
  std::signal(SIGXFSZ, SIG_IGN);
  if (path.empty()) return Result::Failure(std::strerror(ENOENT));
  if (path.find('\0') != std::string::npos) return Result::Failure(std::strerror(EINVAL));
  posix::PathEnd end;
  std::string refused;
  if (const int err = posix::FollowSafely(path, end, refused); err != 0) {
    if (!refused.empty())
      return Result::Failure("not following " + refused +
                             ", another user's link in a sticky folder that everyone may write");
    return Result::Failure(std::strerror(err));
  }
  // The temporary name is shortened below, so a name too long for the final
  // rename would otherwise only fail after the whole list was written.
  if (end.name.size() > NAME_MAX) return Result::Failure(std::strerror(ENAMETOOLONG));
  FilesHandle files(new Files);
  files->folder = std::move(end.folder);
  files->name = std::move(end.name);
  files->olderHeld.Reset(::openat(files->folder.Get(), files->name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  files->olderExists =
      files->olderHeld.IsOpen() && ::fstat(files->olderHeld.Get(), &files->older) == 0 && S_ISREG(files->older.st_mode);
  // Someone else's file that the writer may not write stays theirs: the
  // rename would need only the folder's permission and take it from them,
  // where a plain open of it would be refused.
  if (files->olderExists && files->older.st_uid != ::geteuid() &&
      ::faccessat(files->folder.Get(), files->name.c_str(), W_OK, AT_EACCESS) != 0 && ForbidsCreating(errno))
    return Result::Failure(std::strerror(errno));
  return files;
}

SystemStatus OpenTemporary(Files& files) {
  files.ClearDeadPartials();
  int err = 0;
  if (files.olderExists && files.RenameWouldBeRefused()) {
    // Written beside it, then copied in: the folder takes new files.
    err = files.OpenTarget(EPERM);
    if (err == 0) err = files.OpenBeside();
    if (ForbidsCreating(err)) err = files.OpenPrivate();
  } else {
    err = files.OpenBeside();
    // A folder that takes no new file may still hold a file that can be
    // written, as the plain open of a list file would; the list is made in
    // the temporary folder and copied in.
    if (ForbidsCreating(err) && files.olderExists && files.OpenTarget(err) == 0) err = files.OpenPrivate();
  }
  if (err != 0) return Errno(err);
  files.written = files.writebackStart = 0;
  return Done{};
}

bool CopiesIn(const Files& files) { return files.target.IsOpen(); }

bool TemporaryIsNameless(const Files& files) {
  // The private file's name, where it had one, was removed before Open() returned.
  return files.kind == Files::Kind::Unnamed || files.kind == Files::Kind::Private;
}

SystemStatus WriteOut(Files& files, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(files.fd.Get(), bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Errno(errno);
    }
    done += static_cast<std::size_t>(n);
    files.written += n;
  }
#if defined(__linux__)
  if (files.written - files.writebackStart >= kWritebackStep) {
    // swallowed: starting the writeback early only saves time at the
    // commit, whose sync waits for everything and reports what fails.
    ::sync_file_range(files.fd.Get(), files.writebackStart, files.written - files.writebackStart,
                      SYNC_FILE_RANGE_WRITE);
    files.writebackStart = files.written;
  }
#endif
  return Done{};
}

LockTry TryLockTarget(Files& files) {
  for (;;) {
    if (::flock(files.target.Get(), LOCK_EX | LOCK_NB) == 0) return LockTry::Taken;
    if (errno == EINTR) continue;
    return errno == EWOULDBLOCK ? LockTry::Busy : LockTry::NoLocks;
  }
}

SystemStatus CopyIn(Files& files) {
  const int targetFd = files.target.Get();
  struct stat target {};
  struct stat named {};
  if (::fstat(targetFd, &target) != 0 ||
      ::fstatat(files.folder.Get(), files.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(target, named))
    return SystemStatus::Failure("the file was replaced by another during the run");
  const off_t written = files.written;
  // Space for the whole list first, where the file system can promise it,
  // so that a full disk stops the copy before its first byte.
  if (written > target.st_size) {
    const int err = ::fallocate(targetFd, FALLOC_FL_KEEP_SIZE, 0, written) == 0 ? 0 : errno;
    if (err == ENOSPC || err == EDQUOT || err == EFBIG) {
      // swallowed: giving back what was taken beyond the end; the older
      // list is as it was.
      ::ftruncate(targetFd, target.st_size);
      return Errno(err);
    }
  }
  int err = 0;
  std::string chunk(kCopyChunk, '\0');
  for (off_t at = 0; at < written && err == 0;) {
    const ssize_t got =
        ::pread(files.fd.Get(), chunk.data(), std::min<off_t>(written - at, static_cast<off_t>(chunk.size())), at);
    if (got <= 0) {
      if (got < 0 && errno == EINTR) continue;
      err = got < 0 ? errno : EIO;
      break;
    }
    for (ssize_t done = 0; done < got && err == 0;) {
      const ssize_t put = ::pwrite(targetFd, chunk.data() + done, static_cast<std::size_t>(got - done), at + done);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        err = put < 0 ? errno : EIO;
        break;
      }
      done += put;
    }
    at += got;
  }
  if (err == 0 && ::ftruncate(targetFd, written) != 0) err = errno;
  if (err == 0 && ::fsync(targetFd) != 0) err = errno;
  if (err != 0) {
    // A copy that broke off leaves part of each list; an empty file at
    // least never passes for a complete one.
    // swallowed: the copy has failed already, and is reported so.
    ::ftruncate(targetFd, 0);
    return Errno(err);
  }
  if (::close(files.target.Release()) != 0) return Errno(errno);
  return Done{};
}

SystemStatus SyncTemporary(Files& files) {
  if (::fsync(files.fd.Get()) != 0) return Errno(errno);
  return Done{};
}

SystemStatus PutInPlace(Files& files) {
  if (SystemStatus kept = files.KeepOwnerAndMode(); !kept) return kept;
  if (files.kind == Files::Kind::Unnamed) {
    if (SystemStatus linked = files.LinkIn(); !linked) return linked;
    files.kind = Files::Kind::Named;
  }
  // The lock goes with the last descriptor of the file: a second one holds
  // it until the rename, so that the partial file is never taken for a dead
  // run's in between.
  // swallowed: without a second descriptor the file is only unlocked a
  // moment early.
  const UniqueFd lock(::dup(files.fd.Get()));
  if (::close(files.fd.Release()) != 0) return Errno(errno);
  const int folderFd = files.folder.Get();
  if (::renameat(folderFd, files.tempName.c_str(), folderFd, files.name.c_str()) != 0) return Errno(errno);
  files.tempName.clear();
  // Makes the new name itself survive a crash, not only the file's bytes.
  const UniqueFd sync(::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // swallowed: the file is complete and in place; some file systems refuse
  // to sync a folder, which costs only durability across a crash.
  if (sync.IsOpen()) ::fsync(sync.Get());
  return Done{};
}

std::string Files::PartialStem() const {
  // Built by appending: GCC 12 at -O3 takes "." + text for an overlapping copy.
  std::string stem(1, '.');
  stem.append(name, 0, kTempStemBytes);
  stem.append(kPartialMark);
  return stem;
}

int Files::OpenUnnamed() {
  // Readable, for a list that is copied into the older file at the commit.
  UniqueFd file(::openat(folder.Get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  if (!file.IsOpen()) return errno;
  // The finished file is linked in through /proc/self/fd where the kernel
  // lets only a privileged caller link by descriptor alone; without /proc
  // that may be impossible, and the named file is the safe choice.
  const std::string byNumber = "/proc/self/fd/" + std::to_string(file.Get());
  struct stat st {};
  if (::lstat(byNumber.c_str(), &st) != 0) return EOPNOTSUPP;
  // Locked from the start, so that the name it is given at the commit is
  // never taken for a killed run's partial file (see ClearDeadPartials()).
  // swallowed: a file system without locks has no partial file cleared.
  ::flock(file.Get(), LOCK_EX | LOCK_NB);
  fd = std::move(file);
  kind = Kind::Unnamed;
  return 0;
}

int Files::OpenNamed() {
  const std::string stem = PartialStem();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = stem + UniqueSuffix(random);
    UniqueFd file(::openat(folder.Get(), candidate.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600));
    if (!file.IsOpen()) {
      if (errno != EEXIST) return errno;
      continue;
    }
    // The lock says that a live run writes this file. Between the creation
    // and the lock another run may take it for a dead one: it then holds the
    // lock, or has removed the name, and this run tries another name.
    const int locked = ::flock(file.Get(), LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
    struct stat mine {};
    struct stat named {};
    const bool stillNamed = ::fstat(file.Get(), &mine) == 0 &&
                            ::fstatat(folder.Get(), candidate.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                            SameFile(mine, named);
    // A file system without locks (ENOLCK, EOPNOTSUPP, EINVAL) keeps its
    // partial file, which no run then removes.
    if (locked != EWOULDBLOCK && stillNamed) {
      fd = std::move(file);
      tempName = candidate;
      kind = Kind::Named;
      return 0;
    }
    // A file given up to the run that removes it closes with `file`.
  }
  return EEXIST;
}

int Files::OpenBeside() {
  const int err = OpenUnnamed();
  return LacksUnnamedFiles(err) ? OpenNamed() : err;
}

int Files::OpenPrivate() {
  // The writer's own temporary folder, else the system's: a file there has
  // no name (or loses it at once) and only this process has it open.
  std::vector<std::string> folders;
  if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && tmp[0] == '/') folders.emplace_back(tmp);
  folders.emplace_back("/tmp");
  folders.emplace_back("/var/tmp");
  int err = ENOENT;
  for (const std::string& place : folders) {
    int file = ::open(place.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (file < 0 && LacksUnnamedFiles(errno)) {
      const UniqueFd at(::open(place.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
      for (int attempt = 0; at.IsOpen() && attempt < 100; ++attempt) {
        const std::string candidate = ".trevik-private-" + UniqueSuffix(random);
        file = ::openat(at.Get(), candidate.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (file >= 0) {
          if (::unlinkat(at.Get(), candidate.c_str(), 0) != 0) {
            err = errno;
            ::close(file);
            file = -1;
          }
          break;
        }
        if (errno != EEXIST) break;
      }
    }
    if (file >= 0) {
      fd.Reset(file);
      kind = Kind::Private;
      return 0;
    }
    err = errno;
  }
  return err;
}

bool Files::RenameWouldBeRefused() const {
  // In a sticky folder (such as /tmp) only the owner of a file, the owner
  // of the folder or root may replace it; the rename would fail only after
  // the whole list was written.
  struct stat dir {};
  if (::fstat(folder.Get(), &dir) != 0 || (dir.st_mode & S_ISVTX) == 0) return false;
  const uid_t me = ::geteuid();
  return me != 0 && older.st_uid != me && dir.st_uid != me;
}

int Files::OpenTarget(int whyNot) {
  UniqueFd file(::openat(folder.Get(), name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file.IsOpen()) return whyNot;
  struct stat st {};
  if (::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode) || !SameFile(st, older)) return whyNot;
  target = std::move(file);
  return 0;
}

void Files::ClearDeadPartials() {
  // A run killed outright leaves its partial file; it held a lock on it
  // while it lived, and the kernel let go of it with the process. Only the
  // writer's own partial files go: no other user's file is removed.
  const int listFd = ::openat(folder.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // swallowed: a folder that cannot be read keeps its partial files; the
  // run itself is not harmed by them.
  if (listFd < 0) return;
  DIR* dir = ::fdopendir(listFd);
  if (dir == nullptr) {
    ::close(listFd);
    return;
  }
  const std::string stem = PartialStem();
  std::vector<std::string> found;
  // swallowed: a read of the folder that fails only leaves partial files.
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view n = entry->d_name;
    if (n.size() == stem.size() + 6 && n.starts_with(stem)) found.emplace_back(n);
  }
  ::closedir(dir);
  for (const std::string& partial : found) {
    UniqueFd held(::openat(folder.Get(), partial.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!held.IsOpen())
      held.Reset(::openat(folder.Get(), partial.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!held.IsOpen()) continue;
    struct stat st {};
    struct stat named {};
    // A lock that cannot be taken is a live writer's, or a file system's
    // that has none: the file stays either way.
    if (::fstat(held.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        ::flock(held.Get(), LOCK_EX | LOCK_NB) != 0)
      continue;
    // swallowed: a partial file that will not go stays for a later run.
    if (::fstatat(folder.Get(), partial.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(st, named))
      ::unlinkat(folder.Get(), partial.c_str(), 0);
  }
}

SystemStatus Files::KeepOwnerAndMode() {
  mode_t mode = 0666 & ~CurrentUmask();
  // Only the file that was there at the start is the older list: another one
  // put at the name during the run (by whoever may write the folder) gives
  // the new list neither its owner nor its mode.
  struct stat now {};
  if (olderExists && ::fstatat(folder.Get(), name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(now.st_mode) &&
      SameFile(now, older)) {
    // Never the set-user-ID, set-group-ID or sticky bits: a list is no
    // program, and a writer must not hand out such a file by replacing one.
    mode = older.st_mode & 0777;
    struct stat mine {};
    if (::fstat(fd.Get(), &mine) == 0 && (mine.st_uid != older.st_uid || mine.st_gid != older.st_gid)) {
      // Root keeps a file its owner's; anyone else may at least keep its
      // group when they belong to it.
      if (::fchown(fd.Get(), older.st_uid, older.st_gid) != 0 &&
          ::fchown(fd.Get(), static_cast<uid_t>(-1), older.st_gid) != 0) {
        // swallowed: a writer who may not give the file away makes it their
        // own, as writing a new file would.
      }
    }
  }
  if (::fchmod(fd.Get(), mode) != 0) return Errno(errno);
  return Done{};
}

SystemStatus Files::LinkIn() {
  const std::string stem = PartialStem();
  const std::string byNumber = "/proc/self/fd/" + std::to_string(fd.Get());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string candidate = stem + UniqueSuffix(random);
    int rc = ::linkat(fd.Get(), "", folder.Get(), candidate.c_str(), AT_EMPTY_PATH);
    // Without the privilege to link by descriptor the kernel says ENOENT.
    if (rc != 0 && (errno == ENOENT || errno == EPERM))
      rc = ::linkat(AT_FDCWD, byNumber.c_str(), folder.Get(), candidate.c_str(), AT_SYMLINK_FOLLOW);
    if (rc == 0) {
      tempName = candidate;
      return Done{};
    }
    if (errno != EEXIST) return Errno(errno);
  }
  return Errno(EEXIST);
}

} // namespace trevik::platform::output_file_system

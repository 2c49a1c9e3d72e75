// The line output file on POSIX: an unnamed (O_TMPFILE) or hidden temporary file, renamed over the target or copied into it under a lock.
#include "platform/output_file.h"

#include "platform/address_space.h"

#include <cerrno>
#include <climits>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <random>
#include <system_error>
#include <thread>
#include <vector>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace trevik::platform {

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
// A file written past this many bytes is written on by a thread of its own,
// in larger buffers, of which this many may wait for it before the caller
// does: a failure of the system is then known within a few MiB of the bytes
// it refused, and in a smaller file within one buffer.
constexpr off_t kBackgroundFrom = off_t{1} << 20;
constexpr std::size_t kBackgroundBufferSize = std::size_t{1} << 20;
constexpr std::size_t kQueuedBuffers = 2;
// Written data is handed to the disk every this many bytes, so that the sync
// at the commit waits for the last stretch only, not for the whole file.
constexpr off_t kWritebackStep = off_t{8} << 20;
// Leaves room for "." and ".trevik-partial-XXXXXX" within the 255 bytes a
// name may have.
constexpr std::size_t kTempStemBytes = 200;
constexpr std::string_view kPartialMark = ".trevik-partial-";
// As many links as the kernel follows in one path (MAXSYMLINKS).
constexpr int kMaxLinks = 40;

mode_t CurrentUmask() {
  // POSIX can only read the umask by setting it; it is put back at once, and
  // no other thread of the program creates files, so none is made in between.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// A descriptor closed with its owner.
class UniqueFd {
public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = other.Release();
    }
    return *this;
  }
  int Get() const { return fd_; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Reset() {
    // swallowed: only folders and files that were merely looked at are
    // closed here; nothing written can be lost.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

private:
  int fd_ = -1;
};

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

// Where `path` leads: its folder, opened, and the name in it, with every
// symbolic link on the way followed (at most as many as the kernel follows,
// MAXSYMLINKS) under MayFollow()'s rule. The walk is done here, one
// component at a time, so that the rule holds for every link, at the end of
// the path, inside it and in the chain, and does not hang on the system's
// setting. A name not there yet ends the walk where it is. 0, or the errno:
// a loop (ELOOP), a missing or denied folder, a folder named (EISDIR); a
// link refused by the rule gives EACCES and its path in `refused`.
int Resolve(const std::string& path, UniqueFd& folder, std::string& name, std::string& refused) {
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
        name = part;
        folder = std::move(at);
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
        shown = "/";
      }
      const std::vector<std::string> parts = Components(target);
      rest.insert(rest.begin(), parts.begin(), parts.end());
      continue;
    }
    if (last) {
      name = part;
      folder = std::move(at);
      return 0;
    }
    UniqueFd next(::openat(at.Get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (next.Get() < 0) return errno;
    at = std::move(next);
    shown += part + "/";
  }
  return EISDIR;
}

// Waits a while for the exclusive lock on `fd`, held by another run that
// copies its list into the same file: long enough for such a copy, not so
// long that a file someone keeps locked stops the run for good. 0, EAGAIN
// when it stayed locked, or the errno of a file system without locks.
int LockWithin(int fd, int seconds) {
  const auto deadline = ::time(nullptr) + seconds;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return errno;
    if (::time(nullptr) >= deadline) return EAGAIN;
    const timespec pause{0, 20 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
  }
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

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
    None,     ///< nothing open
    Unnamed,  ///< an O_TMPFILE file beside the target: no name until it is complete
    Named,    ///< a hidden ".NAME.trevik-partial-XXXXXX" beside the target, locked while written
    Private,  ///< a file of no name in the temporary folder, where the target's folder takes no new file
  };

  Kind kind = Kind::None;
  int fd = -1;
  int folderFd = -1;      // the target's folder, for every call by name
  std::string name;       // the target's name in that folder
  std::string tempName;   // Named: the temporary file's name in that folder
  int targetFd = -1;      // copying in: the older file, open for writing
  bool olderExists = false;
  struct stat older {};   // the older file as it was at Open()
  // Held from Open() to the commit, so that the older file's inode number is
  // not given to a file put at its name meanwhile and taken for it.
  int olderFd = -1;
  std::string buffer;
  std::string error;
  bool failed = false;
  std::mt19937_64 random{std::random_device{}()};
  off_t written = 0;         // bytes in the file
  off_t writebackStart = 0;  // where the data not yet handed to the disk begins

  // The writes of a large file run on a thread of their own while the
  // caller fills the next buffer: the system's work per page of a file costs
  // more than making the lines. A failure there is noticed by the caller in
  // its next Write(), so that Failed() changes only within the caller's calls.
  std::size_t bufferLimit = kBufferSize;
  bool writerTried = false;
  std::thread writer;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::string> queued;  // full buffers, in the file's order
  std::vector<std::string> spare;  // written buffers, for reuse
  bool writing = false;            // the writer holds a buffer
  bool stopWriter = false;
  int writerError = 0;             // the writer's first failure (an errno)
  std::atomic<bool> writerFailed{false};  // writerError is set

  void Fail(const std::string& reason) {
    if (!failed) error = reason;
    failed = true;
  }
  void FailErrno(int err) { Fail(std::strerror(err)); }
  int WriteOut(const std::string& bytes);
  void WriteLoop();
  void StartWriter();
  void Drain();
  void StopWriter();
  void NoticeWriterFailure();
  // Whether a write may go into the buffer now: false once the file failed,
  // which a failure of the writer's, taken here, makes it.
  bool TakesMore();
  void Flush();
  void Discard();
  int OpenUnnamed();
  std::string PartialStem() const;  // ".NAME.trevik-partial-", the NAME cut short
  int OpenNamed();
  int OpenBeside();
  int OpenPrivate();
  int OpenTarget(int whyNot);
  void ClearDeadPartials() const;
  bool RenameWouldBeRefused() const;
  void KeepOwnerAndMode();
  bool LinkIn();
  bool CopyIn();
  bool RenameOver();
};

// Writes `bytes` at the end of the file; 0 or the errno of the failure.
int OutputFile::Impl::WriteOut(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(n);
    written += n;
  }
#if defined(__linux__)
  if (written - writebackStart >= kWritebackStep) {
    // swallowed: starting the writeback early only saves time at the
    // commit, whose sync waits for everything and reports what fails.
    ::sync_file_range(fd, writebackStart, written - writebackStart, SYNC_FILE_RANGE_WRITE);
    writebackStart = written;
  }
#endif
  return 0;
}

void OutputFile::Impl::WriteLoop() {
  std::unique_lock<std::mutex> lock(mutex);
  for (;;) {
    changed.wait(lock, [&] { return stopWriter || !queued.empty(); });
    if (stopWriter) return;
    std::string bytes = std::move(queued.front());
    queued.pop_front();
    writing = true;
    const bool skip = writerError != 0;  // nothing more goes into a failed file
    lock.unlock();
    const int err = skip ? 0 : WriteOut(bytes);
    bytes.clear();
    lock.lock();
    if (err != 0 && writerError == 0) {
      writerError = err;
      writerFailed.store(true, std::memory_order_release);
    }
    spare.push_back(std::move(bytes));
    writing = false;
    changed.notify_all();
  }
}

void OutputFile::Impl::StartWriter() {
  writerTried = true;
  // The thread and its larger buffers are for speed alone: all of them are
  // taken here, before the first is handed over, so that writing never
  // needs memory beyond them, and where the address space cannot spare them
  // the file goes on in the small buffer, by the caller, as each one fills.
  constexpr std::size_t kBuffers = kQueuedBuffers + 2;  // queued, in the writer's hand, being filled
  if (!RoomToSpare(kBuffers * (kBackgroundBufferSize + 4096)) || !RoomForAnotherThread()) return;
  try {
    spare.reserve(kBuffers);
    for (std::size_t i = 0; i + 1 < kBuffers; ++i) {
      spare.emplace_back();
      spare.back().reserve(kBackgroundBufferSize + 4096);
    }
    buffer.reserve(kBackgroundBufferSize + 4096);
  } catch (const std::bad_alloc&) {
    // swallowed: the buffers go again, and the file is written as before.
    spare.clear();
    spare.shrink_to_fit();
    return;
  }
  try {
    writer = std::thread([this] { WriteLoop(); });
    bufferLimit = kBackgroundBufferSize;
  } catch (const std::system_error&) {
    // swallowed: without a thread of its own the file is written by the
    // caller, as each buffer fills.
    spare.clear();
    spare.shrink_to_fit();
  }
}

void OutputFile::Impl::Drain() {
  if (!writer.joinable()) return;
  std::unique_lock<std::mutex> lock(mutex);
  changed.wait(lock, [&] { return queued.empty() && !writing; });
  if (writerError != 0) FailErrno(writerError);
}

void OutputFile::Impl::StopWriter() {
  if (writer.joinable()) {
    {
      const std::lock_guard<std::mutex> lock(mutex);
      stopWriter = true;
    }
    changed.notify_all();
    writer.join();
  }
  queued.clear();
  spare.clear();
  bufferLimit = kBufferSize;
  writerTried = false;
  writing = stopWriter = false;
  writerError = 0;
  writerFailed.store(false);
}

void OutputFile::Impl::NoticeWriterFailure() {
  const std::lock_guard<std::mutex> lock(mutex);
  if (writerError != 0) FailErrno(writerError);
}

void OutputFile::Impl::Flush() {
  if (failed) return;
  if (!writer.joinable()) {
    if (const int err = WriteOut(buffer); err != 0) FailErrno(err);
    buffer.clear();
    if (!failed && !writerTried && written >= kBackgroundFrom) StartWriter();
    return;
  }
  std::unique_lock<std::mutex> lock(mutex);
  changed.wait(lock, [&] { return queued.size() < kQueuedBuffers || writerError != 0; });
  if (writerError != 0) {
    FailErrno(writerError);
    buffer.clear();
    return;
  }
  queued.push_back(std::move(buffer));
  buffer.clear();
  if (!spare.empty()) {
    buffer = std::move(spare.back());
    spare.pop_back();
  }
  lock.unlock();
  changed.notify_all();
  buffer.reserve(bufferLimit + 4096);
}

void OutputFile::Impl::Discard() {
  // What still waits to be written goes with the file.
  StopWriter();
  // swallowed: closing a file that is thrown away, or an older file that was
  // never written, cannot lose anything.
  if (fd >= 0) ::close(fd);
  fd = -1;
  if (targetFd >= 0) ::close(targetFd);
  targetFd = -1;
  if (olderFd >= 0) ::close(olderFd);
  olderFd = -1;
  // swallowed: nothing better can be done about a temporary file that will
  // not go; its name says what it is, it never takes the final name, and the
  // next run writing that name removes it.
  if (kind == Kind::Named && !tempName.empty()) ::unlinkat(folderFd, tempName.c_str(), 0);
  tempName.clear();
  if (folderFd >= 0) ::close(folderFd);
  folderFd = -1;
  kind = Kind::None;
  olderExists = false;
  buffer.clear();
  buffer.shrink_to_fit();
}

int OutputFile::Impl::OpenUnnamed() {
  // Readable, for a list that is copied into the older file at the commit.
  const int file = ::openat(folderFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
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
  // Locked from the start, so that the name it is given at the commit is
  // never taken for a killed run's partial file (see ClearDeadPartials()).
  // swallowed: a file system without locks has no partial file cleared.
  ::flock(file, LOCK_EX | LOCK_NB);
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
    const int file = ::openat(folderFd, candidate.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
    if (file < 0) {
      if (errno != EEXIST) return errno;
      continue;
    }
    // The lock says that a live run writes this file. Between the creation
    // and the lock another run may take it for a dead one: it then holds the
    // lock, or has removed the name, and this run tries another name.
    const int locked = ::flock(file, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
    struct stat mine {};
    struct stat named {};
    const bool stillNamed = ::fstat(file, &mine) == 0 &&
                            ::fstatat(folderFd, candidate.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                            SameFile(mine, named);
    // A file system without locks (ENOLCK, EOPNOTSUPP, EINVAL) keeps its
    // partial file, which no run then removes.
    if (locked != EWOULDBLOCK && stillNamed) {
      fd = file;
      tempName = candidate;
      kind = Kind::Named;
      return 0;
    }
    // swallowed: a file given up to the run that removes it.
    ::close(file);
  }
  return EEXIST;
}

int OutputFile::Impl::OpenBeside() {
  int err = OpenUnnamed();
  // Some file systems have no unnamed files (EOPNOTSUPP); kernels before
  // them take the flag for O_DIRECTORY (EISDIR) or refuse it (EINVAL).
  if (err == EOPNOTSUPP || err == EISDIR || err == EINVAL) err = OpenNamed();
  return err;
}

int OutputFile::Impl::OpenPrivate() {
  // The writer's own temporary folder, else the system's: a file there has
  // no name (or loses it at once) and only this process has it open.
  std::vector<std::string> folders;
  if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && tmp[0] == '/') folders.emplace_back(tmp);
  folders.emplace_back("/tmp");
  folders.emplace_back("/var/tmp");
  int err = ENOENT;
  for (const std::string& folder : folders) {
    int file = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (file < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
      const UniqueFd at(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
      for (int attempt = 0; at.Get() >= 0 && attempt < 100; ++attempt) {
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
      fd = file;
      kind = Kind::Private;
      return 0;
    }
    err = errno;
  }
  return err;
}

bool OutputFile::Impl::RenameWouldBeRefused() const {
  // In a sticky folder (such as /tmp) only the owner of a file, the owner
  // of the folder or root may replace it; the rename would fail only after
  // the whole list was written.
  struct stat dir {};
  if (::fstat(folderFd, &dir) != 0 || (dir.st_mode & S_ISVTX) == 0) return false;
  const uid_t me = ::geteuid();
  return me != 0 && older.st_uid != me && dir.st_uid != me;
}

int OutputFile::Impl::OpenTarget(int whyNot) {
  const int file = ::openat(folderFd, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (file < 0) return whyNot;
  struct stat st {};
  if (::fstat(file, &st) != 0 || !S_ISREG(st.st_mode) || !SameFile(st, older)) {
    ::close(file);
    return whyNot;
  }
  targetFd = file;
  return 0;
}

void OutputFile::Impl::ClearDeadPartials() const {
  // A run killed outright leaves its partial file; it held a lock on it
  // while it lived, and the kernel let go of it with the process. Only the
  // writer's own partial files go: no other user's file is removed.
  const int listFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
    int file = ::openat(folderFd, partial.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0) file = ::openat(folderFd, partial.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file < 0) continue;
    const UniqueFd held(file);
    struct stat st {};
    struct stat named {};
    // A lock that cannot be taken is a live writer's, or a file system's
    // that has none: the file stays either way.
    if (::fstat(file, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        ::flock(file, LOCK_EX | LOCK_NB) != 0)
      continue;
    // swallowed: a partial file that will not go stays for a later run.
    if (::fstatat(folderFd, partial.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(st, named))
      ::unlinkat(folderFd, partial.c_str(), 0);
  }
}

void OutputFile::Impl::KeepOwnerAndMode() {
  mode_t mode = 0666 & ~CurrentUmask();
  // Only the file that was there at the start is the older list: another one
  // put at the name during the run (by whoever may write the folder) gives
  // the new list neither its owner nor its mode.
  struct stat now {};
  if (olderExists && ::fstatat(folderFd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(now.st_mode) &&
      SameFile(now, older)) {
    // Never the set-user-ID, set-group-ID or sticky bits: a list is no
    // program, and a writer must not hand out such a file by replacing one.
    mode = older.st_mode & 0777;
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

bool OutputFile::Impl::CopyIn() {
  // Two runs copying into one file take turns: each list goes in whole.
  if (const int err = LockWithin(targetFd, 30); err != 0) {
    if (err == EAGAIN) {
      Fail("another program keeps the file locked");
      return false;
    }
    // swallowed: a file system without locks is written unlocked, as a
    // plain open of it would be.
  }
  struct stat target {};
  struct stat named {};
  if (::fstat(targetFd, &target) != 0 || ::fstatat(folderFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
      !SameFile(target, named)) {
    Fail("the file was replaced by another during the run");
    return false;
  }
  // Space for the whole list first, where the file system can promise it,
  // so that a full disk stops the copy before its first byte.
  if (written > target.st_size) {
    const int err = ::fallocate(targetFd, FALLOC_FL_KEEP_SIZE, 0, written) == 0 ? 0 : errno;
    if (err == ENOSPC || err == EDQUOT || err == EFBIG) {
      // swallowed: giving back what was taken beyond the end; the older
      // list is as it was.
      ::ftruncate(targetFd, target.st_size);
      FailErrno(err);
      return false;
    }
  }
  std::string chunk(kBackgroundBufferSize, '\0');
  for (off_t at = 0; at < written && !failed;) {
    const ssize_t got = ::pread(fd, chunk.data(), std::min<off_t>(written - at, static_cast<off_t>(chunk.size())), at);
    if (got <= 0) {
      if (got < 0 && errno == EINTR) continue;
      FailErrno(got < 0 ? errno : EIO);
      break;
    }
    for (ssize_t done = 0; done < got && !failed;) {
      const ssize_t put = ::pwrite(targetFd, chunk.data() + done, static_cast<std::size_t>(got - done), at + done);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        FailErrno(put < 0 ? errno : EIO);
        break;
      }
      done += put;
    }
    at += got;
  }
  if (!failed && ::ftruncate(targetFd, written) != 0) FailErrno(errno);
  if (!failed && ::fsync(targetFd) != 0) FailErrno(errno);
  if (failed) {
    // A copy that broke off leaves part of each list; an empty file at
    // least never passes for a complete one.
    // swallowed: the copy has failed already, and is reported so.
    ::ftruncate(targetFd, 0);
    return false;
  }
  const int file = targetFd;
  targetFd = -1;
  if (::close(file) != 0) FailErrno(errno);
  return !failed;
}

bool OutputFile::Impl::RenameOver() {
  KeepOwnerAndMode();
  if (!failed && kind == Kind::Unnamed && LinkIn()) kind = Kind::Named;
  if (failed) return false;
  // The lock goes with the last descriptor of the file: a second one holds
  // it until the rename, so that the partial file is never taken for a dead
  // run's in between.
  // swallowed: without a second descriptor the file is only unlocked a
  // moment early.
  const UniqueFd lock(::dup(fd));
  const int file = fd;
  fd = -1;
  if (::close(file) != 0) {
    FailErrno(errno);
    return false;
  }
  if (::renameat(folderFd, tempName.c_str(), folderFd, name.c_str()) != 0) {
    FailErrno(errno);
    return false;
  }
  tempName.clear();
  // Makes the new name itself survive a crash, not only the file's bytes.
  const int syncFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (syncFd >= 0) {
    // swallowed: the file is complete and in place; some file systems refuse
    // to sync a folder, which costs only durability across a crash.
    ::fsync(syncFd);
    ::close(syncFd);
  }
  return true;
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
  UniqueFd folder;
  std::string refused;
  if (const int err = Resolve(path, folder, d.name, refused); err != 0) {
    if (!refused.empty())
      d.Fail("not following " + refused + ", another user's link in a sticky folder that everyone may write");
    else
      d.FailErrno(err);
    return false;
  }
  // The temporary name is shortened below, so a name too long for the final
  // rename would otherwise only fail after the whole list was written.
  if (d.name.size() > NAME_MAX) {
    d.FailErrno(ENAMETOOLONG);
    return false;
  }
  d.folderFd = folder.Release();

  d.olderFd = ::openat(d.folderFd, d.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  d.olderExists = d.olderFd >= 0 && ::fstat(d.olderFd, &d.older) == 0 && S_ISREG(d.older.st_mode);
  // Someone else's file that the writer may not write stays theirs: the
  // rename would need only the folder's permission and take it from them,
  // where a plain open of it would be refused.
  if (d.olderExists && d.older.st_uid != ::geteuid() &&
      ::faccessat(d.folderFd, d.name.c_str(), W_OK, AT_EACCESS) != 0 && ForbidsCreating(errno)) {
    d.FailErrno(errno);
    d.Discard();
    return false;
  }
  d.ClearDeadPartials();
  int err = 0;
  if (d.olderExists && d.RenameWouldBeRefused()) {
    // Written beside it, then copied in: the folder takes new files.
    err = d.OpenTarget(EPERM);
    if (err == 0) err = d.OpenBeside();
    if (ForbidsCreating(err)) err = d.OpenPrivate();
  } else {
    err = d.OpenBeside();
    // A folder that takes no new file may still hold a file that can be
    // written, as the plain open of a list file would; the list is made in
    // the temporary folder and copied in.
    if (ForbidsCreating(err) && d.olderExists && d.OpenTarget(err) == 0) err = d.OpenPrivate();
  }
  if (err != 0) {
    d.FailErrno(err);
    d.Discard();
    return false;
  }
  d.written = d.writebackStart = 0;
  d.buffer.reserve(kBufferSize + 4096);
  return true;
}

bool OutputFile::Impl::TakesMore() {
  if (failed) return false;
  if (fd < 0) {
    FailErrno(EBADF);
    return false;
  }
  // The writer's failure is taken here, between two lines, and never while
  // the caller looks elsewhere.
  if (writerFailed.load(std::memory_order_acquire)) {
    NoticeWriterFailure();
    return false;
  }
  return true;
}

void OutputFile::Write(std::string_view bytes) {
  Impl& d = *impl_;
  if (!d.TakesMore()) return;
  d.buffer.append(bytes);
  if (d.buffer.size() >= d.bufferLimit) d.Flush();
}

void OutputFile::EndLine() { Write("\r\n"); }

void OutputFile::WriteLine(std::string_view first, std::string_view second, std::string_view third) {
  Impl& d = *impl_;
  if (!d.TakesMore()) return;
  d.buffer.append(first);
  d.buffer.append(second);
  d.buffer.append(third);
  d.buffer.append("\r\n");
  if (d.buffer.size() >= d.bufferLimit) d.Flush();
}

bool OutputFile::Failed() const { return impl_->failed; }

const std::string& OutputFile::Error() const { return impl_->error; }

// Lines go out as the bytes they are: nothing is ever replaced here.
std::size_t OutputFile::ReplacedCharacters() const { return 0; }

bool OutputFile::Finish() {
  Impl& d = *impl_;
  if (d.fd < 0) d.FailErrno(EBADF);
  if (!d.failed) d.Flush();
  d.Drain();
  d.StopWriter();
  return !d.failed;
}

bool OutputFile::Commit() {
  Impl& d = *impl_;
  // swallowed: a failure stays in `failed`, which decides below.
  (void)Finish();
  bool done = false;
  if (!d.failed && d.targetFd >= 0) {
    done = d.CopyIn();
  } else {
    if (!d.failed && ::fsync(d.fd) != 0) d.FailErrno(errno);
    done = !d.failed && d.RenameOver();
  }
  d.Discard();
  return done;
}

void OutputFile::Abandon() { impl_->Discard(); }

} // namespace trevik::platform

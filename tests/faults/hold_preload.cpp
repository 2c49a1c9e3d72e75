// A preload for the fault suite: holds trevik-list at one point of its run (a folder of the walk opened, the sort's first key, a sorted run's first read back, a write at a byte, a wait for standard error) until a signal comes or the suite lets it go.
//
// The suite sets, for the child alone:
//   TREVIK_HOLD=open:FOLDER       held once the walk has opened FOLDER (the path it resolves to), before it reads it
//   TREVIK_HOLD=sortkey           held at the sort's first key, before it is made
//   TREVIK_HOLD=write:NTH:BYTES   held at the write that would carry the NTH regular file the run writes (1 for the
//                                 first; standard streams aside; numbered by their first writes) past BYTES,
//                                 before it writes
//   TREVIK_HOLD=run-write:FOLDER  held at the first write to a regular file without a name in FOLDER (the path it
//                                 resolves to): a sorted run's, before it writes
//   TREVIK_HOLD=run-read          held at the first read back of a sorted run from its scratch file (a regular
//                                 file without a name), before it reads
//   TREVIK_HOLD=stderr-wait       held at the first call that would wait for a pipe on standard error to take
//                                 more, before it waits: a write that the pipe has no room for (the room
//                                 counted as for a pipe nobody has read from), or a poll for room that would
//                                 find none
//   TREVIK_HOLD_NOTICE_FD=N       where the one line "held TID WHAT" is written once the run is held
//   TREVIK_HOLD_RELEASE_FD=N      read by the held thread: a byte or the end of the pipe lets it go, and so does a
//                                 signal that thread takes, whose handler has run by then
// Only the first match is held; the run goes on untouched after it.
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <linux/fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>
#include <unicode/ucol.h>

// <fcntl.h> is left out, as open_entry_points.h says.
namespace {

enum class Kind { None, Open, SortKey, RunRead, RunWrite, Write, StderrWait };

struct HoldPoint {
  Kind kind = Kind::None;
  char folder[4096] = {};
  long nth = 0;
  long long bytes = 0;
  int noticeFd = -1;
  int releaseFd = -1;
};

int EnvNumber(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? -1 : std::atoi(value);
}

// Read once, at the first call that could be held: no allocation, so that it
// is safe wherever the C library itself calls in.
const HoldPoint& ThePoint() {
  static const HoldPoint point = [] {
    HoldPoint s;
    const char* hold = std::getenv("TREVIK_HOLD");
    if (hold == nullptr) return s;
    if (std::strncmp(hold, "open:", 5) == 0) {
      s.kind = Kind::Open;
      std::snprintf(s.folder, sizeof s.folder, "%s", hold + 5);
      // Compared with what the kernel names, which has no trailing slash.
      for (std::size_t n = std::strlen(s.folder); n > 1 && s.folder[n - 1] == '/'; --n) s.folder[n - 1] = '\0';
    } else if (std::strcmp(hold, "sortkey") == 0) {
      s.kind = Kind::SortKey;
    } else if (std::strncmp(hold, "run-write:", 10) == 0) {
      s.kind = Kind::RunWrite;
      std::snprintf(s.folder, sizeof s.folder, "%s", hold + 10);
      for (std::size_t n = std::strlen(s.folder); n > 1 && s.folder[n - 1] == '/'; --n) s.folder[n - 1] = '\0';
    } else if (std::strcmp(hold, "run-read") == 0) {
      s.kind = Kind::RunRead;
    } else if (std::strcmp(hold, "stderr-wait") == 0) {
      s.kind = Kind::StderrWait;
    } else if (std::sscanf(hold, "write:%ld:%lld", &s.nth, &s.bytes) == 2) {
      s.kind = Kind::Write;
    }
    s.noticeFd = EnvNumber("TREVIK_HOLD_NOTICE_FD");
    s.releaseFd = EnvNumber("TREVIK_HOLD_RELEASE_FD");
    return s;
  }();
  return point;
}

std::atomic<bool> held{false};

// Says where the run is held, then waits for the suite or a signal.
void HoldHere(const char* what) {
  if (held.exchange(true)) return;
  const HoldPoint& point = ThePoint();
  const int savedErrno = errno;
  char line[4200];
  const int n = std::snprintf(line, sizeof line, "held %ld %s\n", static_cast<long>(::syscall(SYS_gettid)), what);
  // swallowed: a notice that cannot be written leaves the suite to find the
  // run ended or hung, which its guard reports.
  if (n > 0) (void)::syscall(SYS_write, point.noticeFd, line, static_cast<std::size_t>(n));
  char byte;
  // Any answer lets the run go: a byte, the end of the pipe, or EINTR, which
  // comes only after the handler of the signal that interrupted it has run.
  (void)::syscall(SYS_read, point.releaseFd, &byte, 1);
  errno = savedErrno;
}

int OpenAt(int folder, const char* path, int flags, mode_t mode) {
  const int fd = static_cast<int>(::syscall(SYS_openat, folder, path, flags, mode));
  const HoldPoint& point = ThePoint();
  if (fd < 0 || point.kind != Kind::Open || held.load() || (flags & O_DIRECTORY) == 0) return fd;
  char link[64];
  char target[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t got = ::readlink(link, target, sizeof target - 1);
  if (got <= 0) return fd;
  target[got] = '\0';
  if (std::strcmp(target, point.folder) == 0) HoldHere(target);
  return fd;
}

// The files written so far, numbered in the order of their first writes: a
// run that fills several at once writes them in turn, a buffer of each.
constexpr int kFilesKnown = 64;
struct WrittenFile {
  std::uint64_t device;
  std::uint64_t inode;
};
WrittenFile filesWritten[kFilesKnown];
int filesCount = 0;
std::atomic_flag filesLock = ATOMIC_FLAG_INIT;

// The number of the file, from 1; 0 past the files this preload can tell.
long FileNumber(const struct stat& st) {
  while (filesLock.test_and_set(std::memory_order_acquire)) {
  }
  long number = 0;
  for (int k = 0; k < filesCount && number == 0; ++k)
    if (filesWritten[k].device == st.st_dev && filesWritten[k].inode == st.st_ino) number = k + 1;
  if (number == 0 && filesCount < kFilesKnown) {
    filesWritten[filesCount] = WrittenFile{st.st_dev, st.st_ino};
    number = ++filesCount;
  }
  filesLock.clear(std::memory_order_release);
  return number;
}

// A write to a file without a name in the point's folder: a sorted run's.
void BeforeRunWrite(int fd) {
  const HoldPoint& point = ThePoint();
  if (point.kind != Kind::RunWrite || held.load() || fd <= 2) return;
  const int savedErrno = errno;
  struct stat st {};
  char link[64];
  char target[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t got = ::readlink(link, target, sizeof target - 1);
  errno = savedErrno;
  if (got <= 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 0) return;
  target[got] = '\0';
  const std::size_t length = std::strlen(point.folder);
  if (std::strncmp(target, point.folder, length) == 0 && target[length] == '/') HoldHere("a sorted run's first write");
}

void BeforeWrite(int fd, std::size_t count) {
  const HoldPoint& point = ThePoint();
  if (point.kind != Kind::Write || held.load() || fd <= 2) return;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
  const int savedErrno = errno;
  const long flags = ::syscall(SYS_fcntl, fd, F_GETFL);
  errno = savedErrno;
  if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) return;
  if (FileNumber(st) == point.nth && st.st_size + static_cast<long long>(count) > point.bytes) {
    char what[64];
    std::snprintf(what, sizeof what, "write of file %ld at byte %lld", point.nth, static_cast<long long>(st.st_size));
    HoldHere(what);
  }
}

// Whether standard error is a pipe that cannot take `count` more bytes
// without waiting. A pipe fills its pages in turn until none is left, so
// for one that nobody has read from, what it holds and its size tell.
bool StderrPipeLacksRoomFor(std::size_t count) {
  const int savedErrno = errno;
  struct stat st {};
  int unread = 0;
  const bool lacks = ::fstat(STDERR_FILENO, &st) == 0 && S_ISFIFO(st.st_mode) &&
                     ::ioctl(STDERR_FILENO, FIONREAD, &unread) == 0 &&
                     static_cast<long long>(unread) + static_cast<long long>(count) >
                         ::syscall(SYS_fcntl, STDERR_FILENO, F_GETPIPE_SZ);
  errno = savedErrno;
  return lacks;
}

using PollCall = int (*)(pollfd*, nfds_t, int);

PollCall RealPoll() {
  static const PollCall real = reinterpret_cast<PollCall>(::dlsym(RTLD_NEXT, "poll"));
  return real;
}

// A poll that waits (a timeout other than zero) for room on standard error,
// and would find none now.
void BeforePoll(const pollfd* fds, nfds_t count, int timeout) {
  if (ThePoint().kind != Kind::StderrWait || held.load() || timeout == 0) return;
  for (nfds_t k = 0; k < count; ++k) {
    if (fds[k].fd != STDERR_FILENO || (fds[k].events & POLLOUT) == 0) continue;
    const int savedErrno = errno;
    pollfd now{STDERR_FILENO, POLLOUT, 0};
    const bool room = RealPoll()(&now, 1, 0) == 1 && (now.revents & POLLOUT) != 0;
    errno = savedErrno;
    if (!room) HoldHere("a wait for room on standard error");
    return;
  }
}

} // namespace

#include "open_entry_points.h"

extern "C" {

ssize_t write(int fd, const void* bytes, size_t count) {
  if (fd == STDERR_FILENO && ThePoint().kind == Kind::StderrWait && !held.load() && StderrPipeLacksRoomFor(count))
    HoldHere("a write to standard error that would wait");
  BeforeRunWrite(fd);
  BeforeWrite(fd, count);
  return static_cast<ssize_t>(::syscall(SYS_write, fd, bytes, count));
}

// The sort reads its runs back with pread alone; a file without a name is
// one of them.
ssize_t pread(int fd, void* bytes, size_t count, off_t offset) {
  if (ThePoint().kind == Kind::RunRead && !held.load()) {
    const int savedErrno = errno;
    struct stat st {};
    const bool run = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 0;
    errno = savedErrno;
    if (run) HoldHere("a sorted run's first read back");
  }
  return static_cast<ssize_t>(::syscall(SYS_pread64, fd, bytes, count, offset));
}

ssize_t pread64(int fd, void* bytes, size_t count, off_t offset) { return pread(fd, bytes, count, offset); }

int poll(pollfd* fds, nfds_t count, int timeout) {
  BeforePoll(fds, count, timeout);
  return RealPoll()(fds, count, timeout);
}

// The collation library's own, found past this library; ICU's headers give
// the name its version's suffix, as they do for the caller.
#define TREVIK_NAME_OF(x) #x
#define TREVIK_NAME(x) TREVIK_NAME_OF(x)
int32_t ucol_getSortKey(const UCollator* collator, const UChar* source, int32_t sourceLength, uint8_t* result,
                        int32_t resultLength) {
  using Real = int32_t (*)(const UCollator*, const UChar*, int32_t, uint8_t*, int32_t);
  static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, TREVIK_NAME(ucol_getSortKey)));
  if (ThePoint().kind == Kind::SortKey) HoldHere("the sort's first key");
  return real(collator, source, sourceLength, result, resultLength);
}

} // extern "C"

// The terminal on POSIX: isatty, TIOCGWINSZ, SIGINT, SIGTERM and SIGHUP counted by sigaction.
#include "platform/terminal.h"

#include "platform/interrupt_counts.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace trevik::platform {

namespace {

// The signals that cancel a run; their numbers are the interrupts' own.
constexpr int kCaughtSignals[] = {SIGHUP, SIGTERM, SIGINT};
static_assert(static_cast<int>(Interrupt::HangUp) == SIGHUP && static_cast<int>(Interrupt::Key) == SIGINT &&
                  static_cast<int>(Interrupt::Terminate) == SIGTERM,
              "the interrupts are numbered as the signals");

// A pipe that each caught signal writes a byte into, made once by
// CatchInterrupts(): a wait for standard output that watches it too cannot
// miss an interrupt that came just before the wait began. -1 without one.
int wakeRead = -1;
int wakeWrite = -1;

// The thread that caught the interrupts, which runs the run: set once by
// CatchInterrupts(), before any other thread starts.
pthread_t catchingThread;
bool catchingThreadSet = false;

void CountInterrupt(int signal) {
  // The system hands a signal meant for the process to any thread that does
  // not block it. Taken on a worker, it would leave the catching thread asleep
  // in a write to a terminal that reads nothing, which only a signal of its
  // own cuts short: so it goes on to that thread, and is counted there.
  if (catchingThreadSet && !pthread_equal(pthread_self(), catchingThread)) {
    const int saved = errno;
    // swallowed: the catching thread runs until the process ends.
    (void)pthread_kill(catchingThread, signal);
    errno = saved;
    return;
  }
  interrupt_counts::Count(static_cast<Interrupt>(signal));
  if (wakeWrite >= 0) {
    const int saved = errno;
    // swallowed: a wake pipe that is full wakes the wait already.
    (void)!::write(wakeWrite, "!", 1);
    errno = saved;
  }
}

// Takes what the signals wrote into the wake pipe; the counts say what came.
void DrainWakePipe() {
  char bytes[64];
  while (wakeRead >= 0 && ::read(wakeRead, bytes, sizeof bytes) > 0) {
  }
}

// Set once, at start-up, before any thread: standard output was closed.
bool stdoutWasClosed = false;

} // namespace

bool StderrIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

int TerminalColumns() {
  winsize size{};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  // swallowed: not a terminal, or one that does not say; 80 is the contract.
  return 80;
}

void CatchInterrupts() {
  if (wakeRead < 0) {
    int ends[2];
    // swallowed: without descriptors to spare, the waits look at the counts
    // alone, as a signal cuts short the system call they are in.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
      wakeRead = ends[0];
      wakeWrite = ends[1];
    }
  }
  catchingThread = pthread_self();
  catchingThreadSet = true;
  struct sigaction action {};
  action.sa_handler = CountInterrupt;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: the one thread polls the counters between pieces of work,
  // and a read cut short by a signal is as good as a finished one.
  action.sa_flags = 0;
  // swallowed: sigaction fails only for an invalid signal number or action.
  for (const int signal : kCaughtSignals) ::sigaction(signal, &action, nullptr);
  // A reader of standard error that went away must not end a run half way
  // and leave its temporary file behind; the write fails with EPIPE instead.
  std::signal(SIGPIPE, SIG_IGN);
  // So does a list on standard output past the file-size limit (EFBIG).
  std::signal(SIGXFSZ, SIG_IGN);
}

bool KeepStandardStreamsOpen() {
  for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream) {
    if (::fcntl(stream, F_GETFD) != -1 || errno != EBADF) continue;
    if (stream == STDOUT_FILENO) stdoutWasClosed = true;
    // open() takes the lowest free number, which is this stream's, as every
    // lower one is open by now.
    int fd = ::open("/dev/null", O_RDWR);
    // A root without /dev still has a folder; opened for reading, it takes
    // the number and refuses every write.
    if (fd < 0) fd = ::open("/", O_RDONLY | O_DIRECTORY);
    if (fd != stream) {
      if (fd >= 0) ::close(fd);
      return false;
    }
  }
  return true;
}

void WriteStderr(std::string_view bytes) {
  // What a pipe that polls writable takes without waiting (PIPE_BUF).
  constexpr std::size_t kChunkWhenStuck = 512;
  std::size_t done = 0;
  while (done < bytes.size()) {
    std::size_t chunk = bytes.size() - done;
    // Once an interrupt has come, no write waits, so that it can still end
    // the run. Asked right before each write: a signal that came while the
    // run was elsewhere cannot cut short a write that has not begun.
    if (interrupt_counts::AnyArrived()) {
      pollfd ready{STDERR_FILENO, POLLOUT, 0};
      // swallowed: standard error still takes nothing; the rest is dropped.
      if (::poll(&ready, 1, 0) != 1 || (ready.revents & POLLOUT) == 0) return;
      chunk = std::min(chunk, kChunkWhenStuck);
    } else if (wakeRead >= 0) {
      // Until then the write waits for room in a wait that watches the wake
      // pipe too: an interrupt that comes after the look above, just before
      // the wait, ends it all the same, where a write that blocks on a full
      // pipe would wait for the reader whatever came. With room, a piece of
      // at most PIPE_BUF goes in at once.
      pollfd ready[2] = {{STDERR_FILENO, POLLOUT, 0}, {wakeRead, POLLIN, 0}};
      const int got = ::poll(ready, 2, -1);
      if (got < 0 && errno == EINTR) continue;
      // The wake pipe is written only after the count: the next turn sees it.
      if (got > 0 && (ready[1].revents & POLLIN) != 0) continue;
      // swallowed: a poll that fails leaves the write to say what is wrong.
      chunk = std::min(chunk, kChunkWhenStuck);
    }
    const ssize_t n = ::write(STDERR_FILENO, bytes.data() + done, chunk);
    if (n < 0 && errno == EINTR) continue;
    // swallowed: standard error that cannot be written (EPIPE from a reader
    // that went away, EIO from a terminal that hung up, EBADF, ENOSPC) has no
    // one left to tell; the run goes on and its exit status still speaks.
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

std::string StdoutUnusable() {
  if (stdoutWasClosed) return std::strerror(EBADF);
  const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
  if (flags == -1) return std::strerror(errno);
  // A descriptor for reading (or for a path alone) refuses every write.
#ifdef O_PATH
  if ((flags & O_PATH) != 0) return std::strerror(EBADF);
#endif
  if ((flags & O_ACCMODE) == O_RDONLY) return std::strerror(EBADF);
  return {};
}

bool StdoutIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

std::size_t StdoutAllOrNothingBytes() {
  struct stat st {};
  return ::fstat(STDOUT_FILENO, &st) == 0 && S_ISFIFO(st.st_mode) ? std::size_t{PIPE_BUF} : 0;
}

namespace {

// Waits until the pipe on standard output holds nothing unread and can hold
// `size` bytes: one write of them then finds every page of the pipe free and
// is copied at once, never in part, as a SIGKILL meanwhile could leave it.
// False when an interrupt came first. Where the pipe cannot be made to hold
// them (a limit on pipe sizes), or the system cannot say what it holds,
// nothing is waited for: the write goes in pieces and is finished.
bool WaitUntilPipeTakesWhole(std::size_t size) {
#if defined(F_GETPIPE_SZ) && defined(F_SETPIPE_SZ) && defined(FIONREAD)
  if (size > static_cast<std::size_t>(INT_MAX)) return true;
  int capacity = ::fcntl(STDOUT_FILENO, F_GETPIPE_SZ);
  // swallowed: a pipe that stays smaller is written in pieces.
  if (capacity >= 0 && size > static_cast<std::size_t>(capacity))
    capacity = ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, static_cast<int>(size));
  if (capacity < 0 || size > static_cast<std::size_t>(capacity)) return true;
  // A reader's progress wakes a writer only where the pipe was full, so the
  // drained pipe is looked for at growing intervals: a slow reader costs
  // little, and such long entries are rare.
  int pauseMs = 1;
  while (true) {
    if (interrupt_counts::AnyArrived()) return false;
    int unread = 0;
    // swallowed: a pipe that cannot say is written at once.
    if (::ioctl(STDOUT_FILENO, FIONREAD, &unread) != 0 || unread == 0) return true;
    // A pause that an interrupt ends at once.
    pollfd wake{wakeRead, POLLIN, 0};
    // swallowed: cut short, by a signal or the wake pipe, the next turn sees why.
    (void)::poll(&wake, wakeRead >= 0 ? 1 : 0, pauseMs);
    DrainWakePipe();
    pauseMs = std::min(pauseMs * 2, 50);
  }
#else
  (void)size;
  return true;
#endif
}

// A file that took part of a block when the write failed (a full disk, a
// size limit) or was cut short gives the block back: the file keeps only the
// whole entries before it, as long as nothing was written after it.
void TakeBackPartOfBlock(std::size_t taken) {
  struct stat st {};
  if (taken == 0 || ::fstat(STDOUT_FILENO, &st) != 0 || !S_ISREG(st.st_mode)) return;
  const off_t at = ::lseek(STDOUT_FILENO, 0, SEEK_CUR);
  if (at < 0 || at != st.st_size || static_cast<std::size_t>(at) < taken) return;
  const off_t blockStart = at - static_cast<off_t>(taken);
  // swallowed: a file that cannot be cut keeps the part; the run fails all the same.
  if (::ftruncate(STDOUT_FILENO, blockStart) == 0) (void)::lseek(STDOUT_FILENO, blockStart, SEEK_SET);
}

// Waits until standard output has room for a write, or an interrupt that
// ends the write came: with nothing of it taken yet any interrupt, while a
// block is finished only a second one. True when the write may go on (a
// stream that fails is left for the write to name). Watching the wake pipe
// as well, it misses no interrupt that came just before it began, where a
// write that blocks on a full pipe would wait for the reader.
bool WaitForRoom(bool finishing) {
  while (true) {
    if (finishing ? interrupt_counts::Arrivals() >= 2 : interrupt_counts::AnyArrived()) return false;
    pollfd ready[2] = {{STDOUT_FILENO, POLLOUT, 0}, {wakeRead, POLLIN, 0}};
    const int got = ::poll(ready, wakeRead >= 0 ? 2 : 1, -1);
    if (got < 0 && errno == EINTR) continue;
    // swallowed: a poll that fails leaves the write to say what is wrong.
    if (got < 0) return true;
    if (wakeRead >= 0 && (ready[1].revents & POLLIN) != 0) {
      DrainWakePipe();
      continue;
    }
    return true;
  }
}

// Where the list's writes go: standard output itself, or for a terminal or
// a pipe a description of the same one of its own that never blocks. A write
// that blocks cannot be cut short by an interrupt that came just before it
// began, after the last look at the counts: it would wait for a reader that
// may never read again. The wait for room watches the wake pipe instead, and
// the flag stays on this description alone, never on the one the parent
// shares. -1 until the first write looks.
int stdoutWrites = -1;

int StdoutWrites() {
  if (stdoutWrites >= 0) return stdoutWrites;
  stdoutWrites = STDOUT_FILENO;
  struct stat st {};
  if (::fstat(STDOUT_FILENO, &st) != 0 || !(S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) return stdoutWrites;
  // A file keeps its one offset, shared with whoever else writes it; a
  // socket cannot be opened again. Both stay as they are.
  const int own = ::open("/proc/self/fd/1", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  // swallowed: without /proc, or a device that cannot be opened again, the
  // writes block as before, and only such a late interrupt is missed.
  if (own < 0) return stdoutWrites;
  struct stat ownSt {};
  if (::fstat(own, &ownSt) == 0 && ownSt.st_dev == st.st_dev && ownSt.st_ino == st.st_ino &&
      ownSt.st_rdev == st.st_rdev) {
    stdoutWrites = own;
  } else {
    ::close(own);
  }
  return stdoutWrites;
}

} // namespace

StdoutWrite WriteStdoutBytes(std::string_view bytes, std::string* reason) {
  const auto interrupted = [reason] {
    if (reason != nullptr) *reason = std::strerror(EINTR);
    return StdoutWrite::Interrupted;
  };
  // The list waits for its reader as long as it takes, but not past an
  // interrupt: one that came before this write is seen here.
  if (interrupt_counts::AnyArrived()) return interrupted();
  if (bytes.size() > PIPE_BUF) {
    struct stat st {};
    if (::fstat(STDOUT_FILENO, &st) == 0 && S_ISFIFO(st.st_mode) && !WaitUntilPipeTakesWhole(bytes.size()))
      return interrupted();
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    // With nothing taken, an interrupt that cuts the wait short ends the
    // write with nothing given. With part taken, the rest follows, so that
    // the reader's last entry is whole (a terminal, a file), unless the user
    // insists with a second interrupt: every arrival so far came during this
    // write.
    // A pipe or a terminal with room takes a write at once (a pipe one of at
    // most PIPE_BUF whole), so the write never waits with nothing taken.
    if (!WaitForRoom(done > 0)) {
      TakeBackPartOfBlock(done);
      return interrupted();
    }
    const ssize_t n = ::write(StdoutWrites(), bytes.data() + done, bytes.size() - done);
    // Cut short by a signal, or refused by a standard output that its parent
    // left non-blocking (a pipe shared with an event loop): the wait for room
    // looks at the interrupts again.
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : EIO;
      TakeBackPartOfBlock(done);
      if (reason != nullptr) *reason = std::strerror(error);
      return error == EPIPE ? StdoutWrite::ReaderGone : StdoutWrite::Failed;
    }
    done += static_cast<std::size_t>(n);
  }
  return StdoutWrite::Written;
}

std::string StdoutListCodePage(bool) { return {}; }

StdoutWrite WriteStdoutRaw(std::string_view bytes, std::string* reason) { return WriteStdoutBytes(bytes, reason); }

} // namespace trevik::platform

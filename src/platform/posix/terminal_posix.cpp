// The terminal on POSIX: isatty, TIOCGWINSZ, display widths from ICU, SIGINT, SIGTERM and SIGHUP counted by sigaction.
#include "platform/terminal.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace trevik::platform {

namespace {

// The signals that cancel a run, each with its count of arrivals not yet
// taken. A signal handler can reach nothing but a global, so these counts are
// the one piece of process-wide state here.
constexpr Interrupt kCaught[] = {Interrupt::HangUp, Interrupt::Terminate, Interrupt::Key};
static_assert(static_cast<int>(Interrupt::HangUp) == SIGHUP && static_cast<int>(Interrupt::Key) == SIGINT &&
                  static_cast<int>(Interrupt::Terminate) == SIGTERM,
              "the interrupts are numbered as the signals");
std::atomic<unsigned> interruptsPending[std::size(kCaught)]{};
static_assert(std::atomic<unsigned>::is_always_lock_free, "the signal handler needs lock-free counters");

void CountInterrupt(int signal) {
  for (std::size_t k = 0; k < std::size(kCaught); ++k)
    if (static_cast<int>(kCaught[k]) == signal) interruptsPending[k].fetch_add(1, std::memory_order_relaxed);
}

int CharWidth(UChar32 c) {
  if (c == 0) return 0;
  // Controls draw nothing as such; the caller decides what to do with them.
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return 0;
  if (c < 0x300) return 1;
  const auto category = static_cast<UCharCategory>(u_charType(c));
  if (category == U_NON_SPACING_MARK || category == U_ENCLOSING_MARK || category == U_FORMAT_CHAR) return 0;
  // Hangul medial vowels and final consonants join the syllable before them.
  if (c >= 0x1160 && c <= 0x11FF) return 0;
  if (c == 0x200B) return 0;
  const int width = u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH);
  return (width == U_EA_WIDE || width == U_EA_FULLWIDTH) ? 2 : 1;
}

} // namespace

bool StderrIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

int TerminalColumns() {
  winsize size{};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  // swallowed: not a terminal, or one that does not say; 80 is the contract.
  return 80;
}

namespace {

// Calls `each(start, width)` for every character of `utf8` in order, a stray
// byte counting as one character one column wide.
template <typename Each>
void ForEachCharacter(std::string_view utf8, Each each) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(utf8.data());
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t start = i;
    if (s[i] < 0x80) {
      ++i;
      each(start, CharWidth(s[start]));
      continue;
    }
    UChar32 c = 0;
    U8_NEXT(s, i, utf8.size(), c);
    if (c < 0) {
      // A stray byte shows as one replacement mark.
      i = start + 1;
      each(start, 1);
      continue;
    }
    each(start, CharWidth(c));
  }
}

} // namespace

int DisplayWidth(std::string_view utf8) {
  int width = 0;
  ForEachCharacter(utf8, [&](std::size_t, int w) { width += w; });
  return width;
}

std::size_t TailThatFits(std::string_view utf8, int columns) {
  std::vector<std::pair<std::size_t, int>> characters;
  ForEachCharacter(utf8, [&](std::size_t start, int w) { characters.emplace_back(start, w); });
  std::size_t keep = utf8.size();
  int width = 0;
  for (auto it = characters.rbegin(); it != characters.rend() && width + it->second <= columns; ++it) {
    width += it->second;
    keep = it->first;
  }
  return keep;
}

void CatchInterrupts() {
  struct sigaction action {};
  action.sa_handler = CountInterrupt;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: the one thread polls the counters between pieces of work,
  // and a read cut short by a signal is as good as a finished one.
  action.sa_flags = 0;
  // swallowed: sigaction fails only for an invalid signal number or action.
  for (const Interrupt interrupt : kCaught) ::sigaction(static_cast<int>(interrupt), &action, nullptr);
  // A reader of standard error that went away must not end a run half way
  // and leave its temporary file behind; the write fails with EPIPE instead.
  std::signal(SIGPIPE, SIG_IGN);
}

Interrupt TakeInterrupt() {
  for (std::size_t k = 0; k < std::size(kCaught); ++k) {
    unsigned pending = interruptsPending[k].load(std::memory_order_relaxed);
    // An arrival between the load and the exchange makes the exchange fail
    // and the loop look again; none is lost or taken twice.
    while (pending != 0) {
      if (interruptsPending[k].compare_exchange_weak(pending, pending - 1, std::memory_order_relaxed))
        return kCaught[k];
    }
  }
  return Interrupt::None;
}

bool KeepStandardStreamsOpen() {
  for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream) {
    if (::fcntl(stream, F_GETFD) != -1 || errno != EBADF) continue;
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
  // Set once a write had to wait until a signal cut it short (a terminal held
  // by Ctrl-S, a pipe that nobody reads): from then on no write waits, so the
  // interrupt that came can still end the run. Only the one thread writes.
  static bool stuck = false;
  // What a pipe that polls writable takes without waiting (PIPE_BUF).
  constexpr std::size_t kChunkWhenStuck = 512;
  std::size_t done = 0;
  while (done < bytes.size()) {
    std::size_t chunk = bytes.size() - done;
    if (stuck) {
      pollfd ready{STDERR_FILENO, POLLOUT, 0};
      // swallowed: standard error still takes nothing; the rest is dropped.
      if (::poll(&ready, 1, 0) != 1 || (ready.revents & POLLOUT) == 0) return;
      chunk = std::min(chunk, kChunkWhenStuck);
    }
    const ssize_t n = ::write(STDERR_FILENO, bytes.data() + done, chunk);
    if (n < 0 && errno == EINTR) {
      stuck = true;
      continue;
    }
    // swallowed: standard error that cannot be written (EPIPE from a reader
    // that went away, EIO from a terminal that hung up, EBADF, ENOSPC) has no
    // one left to tell; the run goes on and its exit status still speaks.
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

} // namespace trevik::platform

// The terminal on POSIX: isatty, TIOCGWINSZ, display widths from ICU, SIGINT counted by sigaction.
#include "platform/terminal.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <sys/ioctl.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace trevik::platform {

namespace {

// A signal handler can reach nothing but a global, so the presses not yet
// taken are the one piece of process-wide state here.
std::atomic<unsigned> interruptsPending{0};
static_assert(std::atomic<unsigned>::is_always_lock_free, "the SIGINT handler needs a lock-free counter");

void CountInterrupt(int) { interruptsPending.fetch_add(1, std::memory_order_relaxed); }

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
  // No SA_RESTART: the one thread polls the counter between pieces of work,
  // and a read cut short by the key is as good as a finished one.
  action.sa_flags = 0;
  // swallowed: sigaction fails only for an invalid signal number or action.
  ::sigaction(SIGINT, &action, nullptr);
}

bool TakeInterrupt() {
  unsigned pending = interruptsPending.load(std::memory_order_relaxed);
  // A press that arrives between the load and the exchange makes the
  // exchange fail and the loop look again; no press is lost or taken twice.
  while (pending != 0) {
    if (interruptsPending.compare_exchange_weak(pending, pending - 1, std::memory_order_relaxed)) return true;
  }
  return false;
}

void WriteStderr(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(STDERR_FILENO, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // swallowed: standard error that cannot be written (closed, full) has no
    // one left to tell; the run goes on and its exit status still speaks.
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

} // namespace trevik::platform

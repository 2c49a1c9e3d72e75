// The terminal on POSIX: isatty, TIOCGWINSZ, SIGINT counted by sigaction.
#include "platform/terminal.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/code_page.h"

namespace trevik::platform {

namespace {

// A signal handler can reach nothing but a global, so the presses not yet
// taken are the one piece of process-wide state here.
std::atomic<unsigned> interruptsPending{0};
static_assert(std::atomic<unsigned>::is_always_lock_free, "the SIGINT handler needs a lock-free counter");

void CountInterrupt(int) { interruptsPending.fetch_add(1, std::memory_order_relaxed); }

} // namespace

bool StderrIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

int TerminalColumns() {
  winsize size{};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  // swallowed: not a terminal, or one that does not say; 80 is the contract.
  return 80;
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

std::string TerminalText(std::string_view utf8) { return ToSystemCodePage(utf8); }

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

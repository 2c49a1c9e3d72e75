// Running a program on a pseudo terminal.
#include "support/terminal_run.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace trevik::test {

// The slave side of the terminal becomes the child's standard error, and the parent collects on
// the master side whatever the child writes there. When no terminal can be set up, the function
// returns early with the status the result was created with and no text in err.
CommandResult RunOnTerminal(const std::vector<std::string>& argv, int columns) {
  CommandResult r;
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) return r;
  const int slave = grantpt(master) == 0 && unlockpt(master) == 0 ? open(ptsname(master), O_RDWR | O_NOCTTY) : -1;
  if (slave < 0) {
    close(master);
    return r;
  }
  // The size is set before the fork so that the program finds its width from its first query on.
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = 24;
  ioctl(slave, TIOCSWINSZ, &size);
  std::vector<char*> args;
  // The pointers borrow the strings of argv, which outlives the exec; execvp wants mutable
  // pointers and a closing null.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(slave, 2);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(master);
    // Returns only on failure; the child then ends with 127, the shells' status for a command that
    // was not found.
    execvp(args[0], args.data());
    _exit(127);
  }
  // Saved at once, because the close below may overwrite errno.
  const int forkError = errno;
  // While the parent held this side open, the read loop would never see the terminal's end.
  close(slave);
  if (pid < 0) {
    r.err = std::string("fork: ") + std::strerror(forkError);
    close(master);
    return r;
  }
  char buffer[4096];
  // Ends with EIO once the last holder of the terminal's other side is gone.
  for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR);)
    if (n > 0) r.err.append(buffer, static_cast<std::size_t>(n));
  // Output is drained before the wait, since a child blocked on a full terminal buffer would never
  // exit.
  close(master);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by SIGKILL (9) gives 137.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

char32_t LayoutControlAt(std::string_view text, std::size_t at) {
  // Reads past the end give 0, which is no continuation byte, so a sequence cut short is never
  // taken for a character.
  const auto byte = [&](std::size_t k) { return at + k < text.size() ? static_cast<unsigned char>(text[at + k]) : 0u; };
  if (byte(0) == 0xD8 && byte(1) == 0x9C) return 0x061C;
  // E2 80 AE gives 0x2000 + 0 + 0x2E, which is U+202E; the next line rejects bytes that do not
  // have this three-byte shape.
  const char32_t c = ((byte(0) & 0x0Fu) << 12) | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu);
  if ((byte(0) & 0xF0u) != 0xE0 || (byte(1) & 0xC0u) != 0x80 || (byte(2) & 0xC0u) != 0x80) return 0;
  const bool layout = c == 0x200E || c == 0x200F || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x206F) ||
                      (c >= 0xFFF9 && c <= 0xFFFB);
  return layout ? c : 0;
}

std::string ControlsIn(std::string shown) {
  // Erase-line goes first: an escape split by a carriage return is joined only later, and so is
  // still reported.
  for (const std::string frame : {"\x1b[K", "\r", "\n"})
    for (std::size_t at; (at = shown.find(frame)) != std::string::npos;) shown.erase(at, frame.size());
  std::string found;
  // Each hit is printed with up to eight bytes before it and seven after.
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const auto byte = static_cast<unsigned char>(shown[i]);
    const bool c1 = byte == 0xC2 && i + 1 < shown.size() && static_cast<unsigned char>(shown[i + 1]) < 0xA0;
    if (byte < 0x20 || byte == 0x7F || c1 || LayoutControlAt(shown, i) != 0) found += ::testing::PrintToString(shown.substr(i > 8 ? i - 8 : 0, 16)) + " ";
  }
  return found;
}

} // namespace trevik::test

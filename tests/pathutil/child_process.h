// Runs a piece of a test in a fresh child process, for libraries that read the environment only once.
#pragma once

#include <cerrno>
#include <cstring>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace trevik::test {

/// Runs `body` in a forked child and returns the texts it returned (each may
/// hold any byte but NUL). GLib and GIO keep $HOME, the XDG variables and
/// the MIME database from their first use, so a test that sets them runs its
/// body here, and the test process itself never starts them. Nothing when
/// the child could not be started or did not finish; `why` then says why.
inline std::optional<std::vector<std::string>> RunInChild(const std::function<std::vector<std::string>()>& body,
                                                          std::string* why) {
  int fds[2];
  if (pipe(fds) != 0) {
    *why = std::string("pipe: ") + std::strerror(errno);
    return std::nullopt;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    *why = std::string("fork: ") + std::strerror(errno);
    close(fds[0]);
    close(fds[1]);
    return std::nullopt;
  }
  if (pid == 0) {
    close(fds[0]);
    std::string out;
    try {
      for (const std::string& text : body()) {
        out += text;
        out += '\0';
      }
    } catch (const std::exception& e) {
      // The parent sees the status; the reason goes to the test's log.
      const std::string message = std::string("child body threw: ") + e.what() + "\n";
      [[maybe_unused]] const ssize_t ignoredError = write(2, message.data(), message.size());
      _exit(5);
    }
    std::size_t done = 0;
    while (done < out.size()) {
      const ssize_t n = write(fds[1], out.data() + done, out.size() - done);
      if (n <= 0) _exit(4);
      done += static_cast<std::size_t>(n);
    }
    _exit(0);
  }
  close(fds[1]);
  std::string received;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n > 0) {
      received.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    *why = "the child failed (wait status " + std::to_string(status) + ")";
    return std::nullopt;
  }
  std::vector<std::string> texts;
  std::size_t begin = 0;
  for (std::size_t end = received.find('\0'); end != std::string::npos; end = received.find('\0', begin)) {
    texts.push_back(received.substr(begin, end - begin));
    begin = end + 1;
  }
  return texts;
}

/// Sets or, for nothing, removes an environment variable (in a child).
inline void SetVariable(const char* name, const std::optional<std::string>& value) {
  if (value) {
    setenv(name, value->c_str(), 1);
  } else {
    unsetenv(name);
  }
}

} // namespace trevik::test

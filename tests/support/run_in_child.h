// Runs a piece of a test in a fresh child process, for libraries that read the environment only once.
#pragma once

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace trevik::test {

/// Runs `body` in a forked child and returns the texts it returned (each may
/// hold any byte but NUL). GLib and GIO keep $HOME, the XDG variables and
/// the MIME database from their first use, so a test that sets them runs its
/// body here, and the test process itself never starts them. Nothing when
/// the child could not be started or did not finish; `why` then says why.
inline std::optional<std::vector<std::string>> RunInChild(const std::function<std::vector<std::string>()>& body,
                                                          std::string* why) {
  const std::optional<std::string> received = RunInChild(
      [&] {
        std::string out;
        for (const std::string& text : body()) {
          out += text;
          out += '\0';
        }
        return out;
      },
      Privileges::Keep, why);
  if (!received) return std::nullopt;
  std::vector<std::string> texts;
  std::size_t begin = 0;
  for (std::size_t end = received->find('\0'); end != std::string::npos; end = received->find('\0', begin)) {
    texts.push_back(received->substr(begin, end - begin));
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

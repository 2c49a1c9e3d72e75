// Running a piece of a test in a process without privileges, where permissions bite.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace trevik::test {

/// The user and group that an unprivileged run takes when the tests run as root.
inline constexpr unsigned kNobodyId = 65534;

/// True when this process can read any folder whatever its mode (root).
bool HasPrivileges();

/// Runs `body` in a child process that has dropped every privilege (user and
/// group 65534, no supplementary groups) when this process is root, or in a
/// plain child otherwise. Returns what `body` returned, or nothing when the
/// child could not drop privileges or did not finish; `why` then says why.
std::optional<std::string> RunUnprivileged(const std::function<std::string()>& body, std::string* why = nullptr);

/// The argument vector to run a program as user and group 65534 (through
/// setpriv) when this process is root; `argv` unchanged otherwise.
std::vector<std::string> UnprivilegedCommand(std::vector<std::string> argv);

} // namespace trevik::test

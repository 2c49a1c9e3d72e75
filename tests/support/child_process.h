// Running a piece of a test in a forked child process and taking back what it returned.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace trevik::test {

/// Whether the child gives up root's privileges before it runs its body.
enum class Privileges { Keep, Drop };

/// Runs `body` in a forked child and returns the bytes it returned. With
/// Privileges::Drop and when this process is root, the child first becomes
/// user and group 65534 with no supplementary groups. Nothing when the child
/// could not be started, could not drop privileges, threw or did not finish;
/// `why` (when given) then says why.
std::optional<std::string> RunInChild(const std::function<std::string()>& body, Privileges privileges,
                                      std::string* why = nullptr);

} // namespace trevik::test

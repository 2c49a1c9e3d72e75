// Running a piece of a test where the mount table holds still, whatever other programs mount meanwhile.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace trevik::test {

/// Runs `body` where the table of mounted volumes holds still. On POSIX that
/// is a child process with a mount namespace of its own whose mounts
/// propagate neither way: another program's mount (another test's share
/// stand-in) neither comes nor goes meanwhile, and one that was there can
/// only stop answering (its server gone), never come back. Where no such
/// namespace can be made, and on Windows, `body` runs in this process.
/// Returns what `body` returned; nothing, with `why`, when the child failed.
std::optional<std::string> WithTheMountTableStill(const std::function<std::string()>& body, std::string* why);

} // namespace trevik::test

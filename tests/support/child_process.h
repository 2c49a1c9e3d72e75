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

/// How a forked child's main thread ended, as WaitUntilMainThreadEnds()
/// saw it.
struct MainThreadEnd {
  bool ended = false;   ///< main's thread ended before the guard ran out
  bool reaped = false;  ///< so did the whole process, whose wait status follows
  int status = 0;
};

/// Waits until main's thread of the forked child `pid` has ended: the whole
/// process (reaped then), or main's thread alone while another thread of it
/// is kept inside a request that a file system has not answered (a zombie
/// then, which WaitForChild() reaps once the answer has come). Not ended
/// when neither came within minutes, a guard against a hang only.
MainThreadEnd WaitUntilMainThreadEnds(int pid);

/// Waits for the forked child `pid` to end and gives its wait status.
int WaitForChild(int pid);

} // namespace trevik::test

// Where a process's main thread sleeps, read from /proc.
#include "support/wait_channel.h"

#include <fstream>

namespace trevik::test {

std::string WaitChannel(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/wchan");
  std::string channel;
  std::getline(in, channel);
  return channel;
}

bool WaitsOnItsOutput(const std::string& channel) {
  return channel.find("poll") != std::string::npos || channel.find("pipe_write") != std::string::npos ||
         channel == "wait_woken";
}

} // namespace trevik::test

// The list on standard output ends on a whole entry for its reader, whatever ends the run, at every point a pipe holds it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/deep_tree.h"
#include "support/temp_tree.h"

namespace trevik::cli {
namespace {

using test::TempTree;

// What the reader of a held pipe received, and how trevik-list ended.
struct Received {
  std::string bytes;
  int status = -1;  // as waitpid() gives it
  bool held = false;  // trevik-list was seen waiting on the pipe before the signal
};

// The main thread's place in the kernel while it sleeps: "pipe_write" (or
// "anon_pipe_write") while it waits for room in the pipe, a sleep while it
// waits for the pipe to drain.
std::string WaitChannel(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/wchan");
  std::string channel;
  std::getline(in, channel);
  return channel;
}

bool WaitsOnThePipe(const std::string& channel) {
  return channel.find("pipe_write") != std::string::npos || channel.find("nanosleep") != std::string::npos;
}

// Runs trevik-list with its standard output on a pipe of `pipeBytes`, reads `take` bytes,
// then reads no more until trevik-list waits on the pipe (it cannot go on
// before the reader does), sends `signal`, and reads the rest to the end.
Received SignalWhileThePipeHoldsIt(const std::vector<std::string>& args, int pipeBytes, std::size_t take,
                                   int signal) {
  Received received;
  int fds[2];
  if (::pipe(fds) != 0) return received;
  // swallowed: a pipe that keeps its own size holds the run elsewhere, as well.
  (void)::fcntl(fds[1], F_SETPIPE_SZ, pipeBytes);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDERR_FILENO);
    ::close(fds[0]);
    ::close(fds[1]);
    std::vector<char*> argv{const_cast<char*>(TREVIK_LIST_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  char buffer[65536];
  while (received.bytes.size() < take) {
    const ssize_t n = ::read(fds[0], buffer, std::min(sizeof buffer, take - received.bytes.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    received.bytes.append(buffer, static_cast<std::size_t>(n));
  }
  // The observable that says the run is held: its main thread asleep on the
  // pipe. The tries only guard against a run that never comes there.
  for (int tries = 0; tries < 30000 && !received.held; ++tries) {
    received.held = WaitsOnThePipe(WaitChannel(pid));
    if (!received.held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ::kill(pid, signal);
  while (true) {
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    received.bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  ::waitpid(pid, &received.status, 0);
  return received;
}

// Every item the reader got, as `xargs` splits them; the last one is empty
// exactly when the stream ended on a terminator.
std::vector<std::string> Items(const std::string& bytes, char end) {
  std::vector<std::string> items{""};
  for (const char c : bytes) {
    if (c == end) items.emplace_back();
    else items.back().push_back(c);
  }
  return items;
}

std::string StatusText(int status) {
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

// At each point a case names, every item the reader gets is a whole entry
// of the list, and the run ends as the signal says.
void ExpectWholeEntriesAtEveryPoint(const std::string& target, const std::set<std::string>& entries,
                                    const std::vector<std::size_t>& takes) {
  static constexpr int kSignals[] = {SIGTERM, SIGKILL, SIGINT, SIGHUP};
  std::size_t run = 0;
  // The pipe's size decides where a write that does not fit is cut.
  for (const int pipeBytes : {4096, 16384, 65536}) {
    for (const bool nul : {false, true}) {
      for (const std::size_t take : takes) {
        const int signal = kSignals[run % std::size(kSignals)];
        const bool oneJob = (run / std::size(kSignals)) % 2 == 1;
        ++run;
        SCOPED_TRACE(std::to_string(pipeBytes) + " bytes of pipe, " + (nul ? "-0" : "LF") + ", " +
                     std::to_string(take) + " bytes taken, signal " + std::to_string(signal) +
                     (oneJob ? ", --jobs 1" : ""));
        std::vector<std::string> args{"-s", "-o", "-"};
        if (nul) args.push_back("-0");
        if (oneJob) args.insert(args.end(), {"--jobs", "1"});
        args.push_back(target);
        const Received r = SignalWhileThePipeHoldsIt(args, pipeBytes, take, signal);
        ASSERT_TRUE(r.held) << "trevik-list never waited on the pipe";
        const std::string status = StatusText(r.status);
        EXPECT_EQ(status, signal == SIGKILL ? "signal 9" : "exit " + std::to_string(128 + signal));
        ASSERT_GE(r.bytes.size(), take);
        const std::vector<std::string> items = Items(r.bytes, nul ? '\0' : '\n');
        EXPECT_EQ(items.back(), "") << "the stream ends inside an entry";
        std::set<std::string> seen;
        for (std::size_t k = 0; k + 1 < items.size(); ++k) {
          EXPECT_EQ(entries.count(items[k]), 1u) << "item " << k << " is no entry: " << items[k].substr(0, 120);
          EXPECT_TRUE(seen.insert(items[k]).second) << "item " << k << " came twice";
        }
        // The run was held before it had given out everything.
        EXPECT_LT(seen.size(), entries.size());
      }
    }
  }
}

// Entries of many lengths, so that the blocks end at ever other places.
TEST(TrevikListWholeEntriesTest, AReaderHeldAnywhereGetsOnlyWholeEntriesWhateverEndsTheRun) {
  TempTree tree;
  std::set<std::string> entries;
  for (int i = 0; i < 3000; ++i) {
    const std::string relative = (i % 3 == 0 ? "a/" : "b/c/") + std::to_string(i) + std::string((i * 37) % 190, 'x');
    tree.File("in/" + relative);
    entries.insert(tree.Path("in/" + relative));
  }
  ExpectWholeEntriesAtEveryPoint(tree.Path("in/"), entries, {0, 1, 777, 4096, 10'000, 65'536, 70'001, 150'000});
}

// Entries longer than a pipe takes whole in one write: each waits for the
// pipe to drain and goes alone, so that it too is received whole or not at all.
TEST(TrevikListWholeEntriesTest, EntriesLongerThanAPipeTakesAtOnceAreReceivedWholeOrNotAtAll) {
  TempTree tree;
  tree.Folder("in");
  test::DeepTree deep(tree.Path("in/"), 300);
  ASSERT_GT(deep.FilePath(300).size(), static_cast<std::size_t>(PIPE_BUF) + 1000);
  std::set<std::string> entries;
  for (std::size_t level = 1; level <= deep.Levels(); ++level) entries.insert(deep.FilePath(level));
  ExpectWholeEntriesAtEveryPoint(tree.Path("in/"), entries, {0, 5'000, 65'536, 200'000, 400'000, 600'000});
}

} // namespace
} // namespace trevik::cli

// The list on standard output ends on a whole entry for its reader, whatever ends the run, at every point a pipe holds it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/deep_tree.h"
#include "support/temp_tree.h"
#include "support/wait_channel.h"

namespace trevik::cli {
namespace {

using test::TempTree;
using test::WaitChannel;
using test::WaitsOnItsOutput;

// What the reader of a held pipe received, and how trevik-list ended.
struct Received {
  std::string bytes;
  int status = -1;  // as waitpid() gives it
  bool held = false;  // trevik-list was seen waiting on the pipe before the signal
};

// Waits until `signal` sent to `pid` is no longer pending there: its
// handler has run. False when it stays pending (the tries are a guard).
bool WaitUntilTaken(pid_t pid, int signal) {
  const unsigned long long bit = 1ull << (signal - 1);
  for (int tries = 0; tries < 30000; ++tries) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    bool pending = false;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0)
        pending = pending || (std::stoull(line.substr(7), nullptr, 16) & bit) != 0;
    }
    if (!pending) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Runs trevik-list with `args` and its standard output on `out`, its
// standard error on `err`, after `prepare` ran in the child. Throws when no
// process can be made: the tests signal the number it returns, and -1 would
// reach every process they may signal.
template <typename Prepare>
pid_t StartWithStdout(const std::vector<std::string>& args, int out, int err, Prepare prepare) {
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid == 0) {
    prepare();
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    std::vector<char*> argv{const_cast<char*>(TREVIK_LIST_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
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
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const pid_t pid = StartWithStdout(args, fds[1], null, [&] { ::close(fds[0]); });
  ::close(fds[1]);
  ::close(null);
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
    received.held = WaitsOnItsOutput(WaitChannel(pid));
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

// Files of many lengths in two folders, so that blocks end at ever other places.
std::set<std::string> ManyEntries(TempTree& tree) {
  std::set<std::string> entries;
  for (int i = 0; i < 3000; ++i) {
    const std::string relative = (i % 3 == 0 ? "a/" : "b/c/") + std::to_string(i) + std::string((i * 37) % 190, 'x');
    tree.File("in/" + relative);
    entries.insert(tree.Path("in/" + relative));
  }
  return entries;
}

void ExpectWholeEntries(const std::string& bytes, const std::set<std::string>& entries) {
  const std::vector<std::string> items = Items(bytes, '\n');
  EXPECT_EQ(items.back(), "") << "the list ends inside an entry";
  for (std::size_t k = 0; k + 1 < items.size(); ++k)
    EXPECT_EQ(entries.count(items[k]), 1u) << "item " << k << " is no entry: " << items[k].substr(0, 120);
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

TEST(TrevikListWholeEntriesTest, AReaderHeldAnywhereGetsOnlyWholeEntriesWhateverEndsTheRun) {
  TempTree tree;
  const std::set<std::string> entries = ManyEntries(tree);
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

// A file that the list fills up to a size limit (or a full disk): the part of
// the block the file took is given back, so that the file ends on a whole
// entry, and the failure is named.
TEST(TrevikListWholeEntriesTest, AFileThatFillsUpPartWayKeepsOnlyWholeEntries) {
  TempTree tree;
  const std::set<std::string> entries = ManyEntries(tree);
  for (const rlim_t limit : {rlim_t{1000}, rlim_t{100'000}, rlim_t{200'001}}) {
    SCOPED_TRACE("a limit of " + std::to_string(limit) + " bytes");
    const std::string outPath = tree.Path("list-" + std::to_string(limit));
    const int out = ::open(outPath.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    const std::string errPath = outPath + ".err";
    const int err = ::open(errPath.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(out, 0);
    ASSERT_GE(err, 0);
    const pid_t pid = StartWithStdout({"-s", "-o", "-", tree.Path("in/")}, out, err, [limit] {
      // Ignored, the signal of a file grown past the limit leaves the write
      // to fail with EFBIG, as a full disk fails it with ENOSPC.
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit size{limit, limit};
      ::setrlimit(RLIMIT_FSIZE, &size);
    });
    ::close(out);
    ::close(err);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(StatusText(status), "exit 1");
    const std::string written = test::ReadFileBytes(outPath);
    EXPECT_LE(written.size(), limit);
    if (!written.empty()) ExpectWholeEntries(written, entries);
    EXPECT_EQ(test::ReadFileBytes(errPath),
              std::string("trevik-list: cannot write to standard output: ") + std::strerror(EFBIG) + "\n");
  }
}

// A terminal that takes the list slowly (a slow link, output held): an
// interrupt that comes while it has taken part of a block lets the block
// finish, so that the last line shown is whole; a second one ends the run
// at once, whatever the terminal still holds.
TEST(TrevikListWholeEntriesTest, ATerminalGetsTheEntryInHandFinishedUnlessAskedTwice) {
  TempTree tree;
  const std::set<std::string> entries = ManyEntries(tree);
  for (const bool twice : {false, true}) {
    for (const std::size_t take : {std::size_t{0}, std::size_t{3000}, std::size_t{70'000}}) {
      SCOPED_TRACE(std::to_string(take) + " bytes taken" + (twice ? ", interrupted twice" : ""));
      const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
      ASSERT_GE(master, 0);
      ASSERT_EQ(::grantpt(master), 0);
      ASSERT_EQ(::unlockpt(master), 0);
      const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
      ASSERT_GE(slave, 0);
      termios raw{};
      ASSERT_EQ(::tcgetattr(slave, &raw), 0);
      ::cfmakeraw(&raw);  // the bytes as written: no LF made CR LF
      ASSERT_EQ(::tcsetattr(slave, TCSANOW, &raw), 0);
      const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
      const pid_t pid = StartWithStdout({"-s", "-o", "-", tree.Path("in/")}, slave, null, [] {});
      ::close(slave);
      ::close(null);
      std::string got;
      char buffer[65536];
      const auto readSome = [&](std::size_t most) {
        const ssize_t n = ::read(master, buffer, std::min(sizeof buffer, most));
        if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
        return n > 0 || (n < 0 && errno == EINTR);
      };
      while (got.size() < take && readSome(take - got.size())) {
      }
      // Held: the writer asleep waiting for room on the terminal, as the
      // reader reads no more. A list longer than the terminal holds fills it
      // in the middle of a block, whose part taken then waits for the rest.
      // The tries only guard against a run that never comes there.
      const auto waitUntilHeld = [&] {
        for (int tries = 0; tries < 30000; ++tries) {
          if (WaitsOnItsOutput(WaitChannel(pid))) return true;
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
      };
      ASSERT_TRUE(waitUntilHeld()) << "trevik-list never waited on the terminal";
      ::kill(pid, SIGTERM);
      if (twice) {
        // The block in hand goes on: held again, as nothing more is read,
        // once the first signal was taken (two pending would count as one).
        ASSERT_TRUE(WaitUntilTaken(pid, SIGTERM));
        ASSERT_TRUE(waitUntilHeld()) << "trevik-list did not go on with the block in hand";
        ::kill(pid, SIGTERM);
        // Ends without a reader: waited for without reading more. The tries
        // only guard against a run that would wait for ever.
        int status = 0;
        for (int tries = 0; tries < 30000 && ::waitpid(pid, &status, WNOHANG) != pid; ++tries)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!WIFEXITED(status) && !WIFSIGNALED(status)) {
          ::kill(pid, SIGKILL);
          ::waitpid(pid, &status, 0);
          ADD_FAILURE() << "a second interrupt did not end the run";
        }
        EXPECT_EQ(StatusText(status), "exit 143");
      } else {
        while (readSome(sizeof buffer)) {
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_EQ(StatusText(status), "exit 143");
        ExpectWholeEntries(got, entries);
        EXPECT_LT(Items(got, '\n').size(), entries.size());
      }
      ::close(master);
    }
  }
}

// A standard output that its parent left non-blocking (a pipe shared with an
// event loop) refuses a write while it is full: the list waits for room as
// on a blocking one, and the reader gets all of it.
TEST(TrevikListWholeEntriesTest, ANonBlockingStandardOutputTakesTheWholeList) {
  TempTree tree;
  const std::set<std::string> entries = ManyEntries(tree);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // On the one description the child's standard output shares.
  ASSERT_EQ(::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK), 0);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const pid_t pid = StartWithStdout({"-s", "-o", "-", tree.Path("in/")}, fds[1], null, [&] { ::close(fds[0]); });
  ::close(fds[1]);
  ::close(null);
  // Read nothing until the list waits for room: the full pipe refused it.
  bool waited = false;
  for (int tries = 0; tries < 30000 && !waited; ++tries) {
    waited = WaitChannel(pid).find("poll") != std::string::npos;
    if (!waited) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::string got;
  char buffer[65536];
  while (true) {
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(waited) << "trevik-list never waited for room";
  EXPECT_EQ(StatusText(status), "exit 0");
  const std::vector<std::string> items = Items(got, '\n');
  EXPECT_EQ(items.size(), entries.size() + 1);
  EXPECT_TRUE(std::set<std::string>(items.begin(), items.end() - 1) == entries)
      << "the items are not the entries, each once";
}

} // namespace
} // namespace trevik::cli

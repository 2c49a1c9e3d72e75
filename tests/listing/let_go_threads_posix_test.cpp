// The program's end while a read that a cancel let go still waits on a share that holds its answer.
#include "listing/let_go_threads.h"

#include <gtest/gtest.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "listing/recording_host.h"
#include "support/child_process.h"
#include "support/share_stand_in.h"
#include "support/temp_tree.h"

namespace trevik::listing {
namespace {

// A host that stops the walk in its first turn while the stand-in holds the
// opening of a folder that a worker reads ahead.
class StopWhileHeld : public test::RecordingHost {
public:
  explicit StopWhileHeld(test::ShareHold& hold) : hold_(hold) {}
  void ProcessEventsWhileWaiting() override {
    if (stopped || !hold_.Held()) return;
    stopped = true;
    stop.request_stop();
  }
  std::stop_source stop;
  bool stopped = false;

private:
  test::ShareHold& hold_;
};

// The end of a program whose walk was cancelled while a worker's opening of
// a folder waits for the share's answer, held by the stand-in until the test
// lets it go: the program ends before the answer comes, the whole process
// with it or, where the system keeps the thread in the request until its
// answer, main's thread (a zombie then), and the process's status is the
// program's. Waiting for the thread, main's thread would stay in the end
// until the hold went.
TEST(LetGoThreadsShareTest, TheProgramEndsWithoutWaitingForAReadLetGoOnAHeldShare) {
  if (const std::string missing = test::ShareStandInMissing(); !missing.empty()) GTEST_SKIP() << missing;
  test::TempTree source;
  source.File("a.txt", "a");
  source.File("held/b.txt", "b");
  test::TempTree place;
  place.Folder("share");
  test::ShareHold hold("/held");
  const test::MountedShare share(source.Root(), place.Path("share"), 0, &hold);
  if (!share.Mounted()) GTEST_SKIP() << "FUSE cannot mount here: " << share.Why();

  const pid_t child = ::fork();
  ASSERT_GE(child, 0) << std::strerror(errno);
  if (child == 0) {
    StopWhileHeld host(hold);
    ListingEngine engine(host, test::kRootSort);
    ListingOptions options;
    options.recurse = Recurse::Yes;
    options.readThreads = 4;  // workers whatever the machine's cores
    options.stop = host.stop.get_token();
    engine.Walk(place.Path("share") + "/", "*.*", options);
    if (!host.stopped) ::_exit(97);
    // 98: the end found no thread let go that still ran, and returned.
    ::_exit(EndOfProgram(7) == 7 ? 98 : 99);
  }

  // Until main's thread has ended, the hold still on. The child took the
  // stand-in's notice: a status of 97 says that it never came, and the walk
  // was not stopped while held.
  const test::MainThreadEnd end = test::WaitUntilMainThreadEnds(child);
  hold.Release();
  const int status = end.reaped ? end.status : test::WaitForChild(child);
  EXPECT_TRUE(end.ended) << "the program did not end while the read it let go waited";
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 7);
}

// A child that lets go of a thread which has ended ends as main returns:
// EndOfProgram() gives back the status. In a child, so that no thread of
// another test is among them.
TEST(LetGoThreadsShareTest, TheProgramsEndIsMainsReturnWhenNoThreadLetGoStillRuns) {
  std::string why;
  const std::optional<std::string> result = test::RunInChild(
      [] {
        std::vector<EndingThread> threads;
        threads.push_back(StartEndingThread([] {}));
        const std::shared_ptr<std::atomic<bool>> ended = threads.back().ended;
        LetGoThreads(std::move(threads));
        while (!ended->load()) std::this_thread::yield();
        const int status = EndOfProgram(7);
        return std::to_string(status) + "|" + std::to_string(LetGoThreadsKept());
      },
      test::Privileges::Keep, &why);
  ASSERT_TRUE(result.has_value()) << why;
  EXPECT_EQ(*result, "7|0");
}

} // namespace
} // namespace trevik::listing

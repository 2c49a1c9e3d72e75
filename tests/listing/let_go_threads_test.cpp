// Tests that threads let go at a cancel are never left unjoined: kept while they run, joined once they have ended.
#include "listing/let_go_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace trevik::listing {
namespace {

TEST(LetGoThreadsTest, AThreadLetGoIsKeptWhileItRunsAndJoinedOnceItHasEndedWithWhatItHeldGone) {
  JoinEndedLetGoThreads();
  const std::size_t before = LetGoThreadsKept();
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  auto held = std::make_shared<int>(7);
  const std::weak_ptr<int> watch = held;
  std::vector<EndingThread> threads;
  threads.push_back(StartEndingThread([opened, held = std::move(held)] { opened.wait(); }));
  const std::shared_ptr<std::atomic<bool>> ended = threads.back().ended;
  LetGoThreads(std::move(threads));
  // Held at the gate: letting go and sweeping wait for nothing, and keep it.
  JoinEndedLetGoThreads();
  EXPECT_EQ(LetGoThreadsKept(), before + 1);
  EXPECT_FALSE(ended->load());
  gate.set_value();
  while (!ended->load()) std::this_thread::yield();
  // What the job captured is gone before the flag rises.
  EXPECT_TRUE(watch.expired());
  JoinEndedLetGoThreads();
  EXPECT_EQ(LetGoThreadsKept(), before);
}

} // namespace
} // namespace trevik::listing

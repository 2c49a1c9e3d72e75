// The engine's sort in runs on disk: turns for events with the sort's progress in each part of it, and a stop in any of them.
#include "listing/listing_engine.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <stop_token>
#include <string>
#include <vector>

#include "listing/recording_host.h"
#include "support/temp_tree.h"

namespace trevik::listing {
namespace {

// The tests' bound on a sorted run and the temporary folder, for one test.
class SortRunsIn {
public:
  SortRunsIn(const std::string& tmpdir, const char* bytes) {
    ::setenv("TMPDIR", tmpdir.c_str(), 1);
    ::setenv("TREVIK_TEST_SORT_RUN_BYTES", bytes, 1);
  }
  ~SortRunsIn() {
    ::unsetenv("TMPDIR");
    ::unsetenv("TREVIK_TEST_SORT_RUN_BYTES");
  }
  SortRunsIn(const SortRunsIn&) = delete;
  SortRunsIn& operator=(const SortRunsIn&) = delete;
};

// The list of `root` sorted in memory, as no bound on a run is set.
std::vector<std::string> SortedAtOnce(const std::string& root, const ListingOptions& options) {
  test::RecordingHost host;
  ListingEngine engine(host, test::kRootSort);
  test::MakeList(engine, host, root, "*.*", options);
  return engine.Entries().ToVector();
}

// What the host saw of each turn that the sort gave: a spill's (no
// progress told) or the list's sort with the share done, in order.
struct SortTurn {
  bool spilling;
  std::uint64_t done;
  std::uint64_t total;
};

class SortTurnsHost : public test::RecordingHost {
public:
  void SortProgress(std::uint64_t done, std::uint64_t total) override {
    told = SortTurn{false, done, total};
    if (stop.stop_requested()) ++toldAfterStop;
  }
  void ProcessEventsWhileWaiting() override {
    turns.push_back(told);
    told = SortTurn{true, 0, 0};
    if (static_cast<long>(turns.size()) == stopAt) stop.request_stop();
  }
  std::vector<SortTurn> turns;
  long stopAt = 0;  // the turn in which the stop is requested; 0: none
  int toldAfterStop = 0;  // progress told once the stop was requested
  std::stop_source stop;

private:
  SortTurn told{true, 0, 0};
};

TEST(EngineSortTurnsTest, EveryPartOfASortInRunsGivesTurnsAndAStopInAnyEndsItWithNothingListed) {
  test::TempTree tree;
  for (int folder = 0; folder < 5; ++folder)
    for (int k = 0; k < 400; ++k)
      tree.File("in/" + std::string(folder % 2 == 0 ? "Docs" : "docs") + std::to_string(folder) + "/" +
                (k % 3 == 0 ? "資料" : k % 3 == 1 ? "Report" : "report") + std::to_string(k) + ".txt");
  tree.Folder("tmp");
  ListingOptions options;
  options.recurse = Recurse::Yes;
  options.sortList = true;
  // The walk's own waits for a worker's read give turns of the same kind.
  options.readThreads = 1;

  const std::vector<std::string> once = SortedAtOnce(tree.Path("in/"), options);
  ASSERT_EQ(once.size(), 2000u);

  const SortRunsIn runs(tree.Path("tmp"), "16384");
  SortTurnsHost whole;
  {
    ListingEngine engine(whole, test::kRootSort);
    test::MakeList(engine, whole, tree.Path("in/"), "*.*", options);
    EXPECT_TRUE(engine.Entries().ToVector() == once) << "the list sorted in runs differs";
  }
  // Each spill gives a turn, and so do the sort of what is held and its
  // reading back, whose progress only grows, up to the whole.
  std::size_t spills = 0;
  std::uint64_t last = 0;
  for (const SortTurn& turn : whole.turns) {
    if (turn.spilling) {
      ++spills;
      continue;
    }
    EXPECT_GE(turn.done, last);
    EXPECT_LE(turn.done, turn.total);
    last = turn.done;
  }
  EXPECT_GE(spills, 2u);
  ASSERT_GE(whole.turns.size(), spills + 2) << "the sort and its reading gave no turn";
  EXPECT_FALSE(whole.turns.back().spilling);
  EXPECT_GT(whole.turns.back().done * 2, whole.turns.back().total) << "no turn while the list was read back";

  // Some turns come by the clock (the walk's waits, every 10 ms of a long
  // step), so another walk may give fewer: a turn that a walk never gives is
  // not a case of its. The first of each spill and of each step comes in
  // every walk, so some always are (the walk's waits count among the spills'
  // above, so that count says nothing of this one).
  std::size_t reached = 0;
  for (long stopAt = 1; stopAt <= static_cast<long>(whole.turns.size()); ++stopAt) {
    SCOPED_TRACE("stopped in turn " + std::to_string(stopAt) + (whole.turns[stopAt - 1].spilling ? ", a spill's" : ""));
    SortTurnsHost host;
    host.stopAt = stopAt;
    ListingOptions stopping = options;
    stopping.stop = host.stop.get_token();
    ListingEngine engine(host, test::kRootSort);
    test::MakeList(engine, host, tree.Path("in/"), "*.*", stopping);
    if (!engine.Cancelled() && host.turns.size() < static_cast<std::size_t>(stopAt)) continue;
    ++reached;
    EXPECT_TRUE(engine.Cancelled());
    EXPECT_TRUE(engine.Entries().empty());
    EXPECT_GE(host.turns.size(), static_cast<std::size_t>(stopAt));
    EXPECT_EQ(host.toldAfterStop, 0) << "the sort went on after its stop";
    EXPECT_TRUE(test::FolderNames(tree.Path("tmp")).empty());
  }
  EXPECT_GE(reached, 3u) << "the walks gave fewer turns than their spills and steps";
}

// A host that takes the sorted list as it is read back and lets go of it.
class TakingHost : public test::RecordingHost {
public:
  void SortedEntriesRead() override {
    ++calls;
    mostHeld = std::max(mostHeld, engine->Entries().size());
    for (const std::string& entry : engine->LetGoOfEntries().entries.ToVector()) taken.push_back(entry);
  }
  ListingEngine* engine = nullptr;
  std::vector<std::string> taken;
  std::size_t mostHeld = 0;
  int calls = 0;
};

// A sorted list read back from its runs is given to the host a part at a
// time, which may let go of each: the parts make the one sorted list, and
// the engine never holds more than a part of it.
TEST(EngineSortTurnsTest, ASortedListIsGivenToTheHostAPartAtATimeAsItIsReadBack) {
  test::TempTree tree;
  tree.Folder("in/a");
  tree.Folder("in/B");
  tree.Folder("tmp");
  for (int k = 0; k < 36000; ++k) {
    const std::string path = tree.Path(std::string(k % 2 == 0 ? "in/a/" : "in/B/") + (k % 3 == 0 ? "Name" : "name") +
                                       std::to_string(k * 7919 % 36000));
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path;
    ::close(fd);
  }
  ListingOptions options;
  options.recurse = Recurse::Yes;
  options.sortList = true;
  const std::vector<std::string> once = SortedAtOnce(tree.Path("in/"), options);
  ASSERT_EQ(once.size(), 36000u);
  const SortRunsIn runs(tree.Path("tmp"), "65536");
  TakingHost host;
  ListingEngine engine(host, test::kRootSort);
  host.engine = &engine;
  test::MakeList(engine, host, tree.Path("in/"), "*.*", options);
  for (const std::string& entry : engine.Entries().ToVector()) host.taken.push_back(entry);
  EXPECT_EQ(host.calls, 2);
  EXPECT_LE(host.mostHeld, 16384u);
  EXPECT_TRUE(host.taken == once) << "the parts differ from the list sorted at once";
  EXPECT_EQ(engine.TargetEnds(), std::vector<std::size_t>{36000});
  EXPECT_EQ(engine.EntriesLetGo() + engine.Entries().size(), 36000u);
}

} // namespace
} // namespace trevik::listing

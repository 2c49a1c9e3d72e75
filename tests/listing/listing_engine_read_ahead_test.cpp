// Tests that a walk with folders read ahead on worker threads is the walk on one thread: list, turns, cancels.
#include "listing/listing_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "listing/parallel_walk.h"
#include "listing/recording_host.h"
#include "support/generated_tree.h"
#include "support/temp_tree.h"

namespace trevik::listing {
namespace {

using namespace parallel_walk;

// The walk on one thread is the reference for each of the 32 setups (4 patterns, 3 switches), and
// every thread count must reproduce it.
TEST(ParallelWalkTest, EveryOptionGivesTheSameRunOnAnyNumberOfThreads) {
  test::TempTree tree;
  test::GenerateTree(tree, test::TreeShape{.seed = 5});
  for (const char* pattern : {"*.*", "*.txt", "*a*", "?"}) {
    for (const bool relative : {false, true}) {
      for (const bool sort : {false, true}) {
        for (const bool folderOnly : {false, true}) {
          WalkSetup run;
          run.pattern = pattern;
          run.options.recurse = Recurse::Yes;
          run.options.relativeNames = relative;
          run.options.sortList = sort;
          run.folderOnly = folderOnly;
          SCOPED_TRACE(std::string("pattern ") + pattern + (relative ? ", relative" : "") + (sort ? ", sorted" : "") +
                       (folderOnly ? ", folders only" : ""));
          const Seen one = Walk(tree.Root(), run, 1);
          // Guards against a tree too small to put the read-ahead to work; narrower patterns and
          // folder lists may rightly be shorter, so they have no minimum.
          if (std::string_view(pattern) == "*.*" && !folderOnly) {
            ASSERT_GT(one.entries.size(), 1000u);
          }
          for (const unsigned threads : kThreadCounts) {
            SCOPED_TRACE(std::to_string(threads) + " threads");
            ExpectSame(one, Walk(tree.Root(), run, threads));
          }
        }
      }
    }
  }
}

TEST(ParallelWalkTest, ACancelAtAnyTurnStopsTheWalkAtTheSamePoint) {
  test::TempTree tree;
  test::GenerateTree(tree, test::TreeShape{.seed = 8});
  WalkSetup plain;
  plain.options.recurse = Recurse::Yes;
  const Strings journal = Walk(tree.Root(), plain, 1).journal;
  // An uncancelled walk on one thread records one "events" line per turn, so this count gives the
  // last turn at which a cancel can come.
  const long turns = static_cast<long>(std::count(journal.begin(), journal.end(), "events"));
  // With at least 1501 turns, 1400 falls inside the walk and turns - 1 is 1500 or more, so the
  // points below stay distinct and in rising order.
  ASSERT_GT(turns, 1500);
  for (const long at : {1L, 2L, 3L, 4L, 9L, 30L, 101L, 500L, 1400L, turns - 1, turns}) {
    SCOPED_TRACE("cancelled at turn " + std::to_string(at));
    for (const bool sort : {false, true}) {
      WalkSetup run = plain;
      run.options.sortList = sort;
      // The script takes the host and stop source as arguments, so one setup serves every walk,
      // each cancelling through the source it is handed.
      run.script = [at](test::RecordingHost& host, std::stop_source& stop) {
        host.At(at, [&stop] { stop.request_stop(); });
      };
      // The reference is cancelled at the same turn, so the comparison covers what a stopped walk
      // leaves behind, not a full list.
      const Seen one = Walk(tree.Root(), run, 1);
      for (const unsigned threads : kThreadCounts) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        ExpectSame(one, Walk(tree.Root(), run, threads));
      }
    }
  }
}

} // namespace
} // namespace trevik::listing

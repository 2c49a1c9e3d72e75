// Walks of the listing engine on one thread and on many, for the tests that compare them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "listing/listing_engine.h"
#include "listing/recording_host.h"

namespace trevik::listing::parallel_walk {

using Strings = std::vector<std::string>;

// Everything of a run that anyone outside the engine can see.
struct Seen {
  Strings entries;
  Strings unreadable;
  Strings journal;  // status texts and turns to events, in order
};

struct WalkSetup {
  std::string pattern = "*.*";
  ListingOptions options;
  bool folderOnly = false;
  /// Set up on the host and the run's stop before the walk (scripted actions).
  std::function<void(test::RecordingHost&, std::stop_source&)> script;
};

inline Seen Walk(const std::string& root, const WalkSetup& run, unsigned threads) {
  test::RecordingHost host;
  host.folderOnly = run.folderOnly;
  ListingEngine engine(host, test::kRootSort);
  std::stop_source stop;
  if (run.script) run.script(host, stop);
  ListingOptions options = run.options;
  options.stop = stop.get_token();
  options.readThreads = threads;
  test::MakeList(engine, host, root, run.pattern, options);
  Seen seen{engine.Entries().ToVector(), {}, host.journal};
  for (const UnreadableFolder& f : engine.UnreadableFolders()) seen.unreadable.push_back(f.path + ": " + f.reason);
  return seen;
}

// Where two lists first part, for a message that does not print both whole.
inline std::string FirstDifference(const Strings& a, const Strings& b) {
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) return "at " + std::to_string(i) + ": [" + a[i] + "] against [" + b[i] + "]";
  if (a.size() != b.size()) return "lengths " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  return "";
}

inline void ExpectSame(const Seen& one, const Seen& many) {
  EXPECT_EQ(FirstDifference(one.entries, many.entries), "") << "entries";
  EXPECT_EQ(FirstDifference(one.unreadable, many.unreadable), "") << "unreadable folders";
  EXPECT_EQ(FirstDifference(one.journal, many.journal), "") << "journal";
}

inline constexpr unsigned kThreadCounts[] = {2, 3, 8, 32};

} // namespace trevik::listing::parallel_walk

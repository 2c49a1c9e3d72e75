// The listing engine's test fixture: a fresh tree, a recording host and the engine over them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "listing/listing_engine.h"
#include "listing/recording_host.h"
#include "support/temp_tree.h"

namespace trevik::listing {

using Strings = std::vector<std::string>;

using test::kSearchingSuffix;
using test::kSortingStatus;

inline std::string Searching(const std::string& path, std::string_view pattern) {
  // No separator is put between the parts, so `path` must already end with its own.
  return path + std::string(pattern) + std::string(kSearchingSuffix);
}

// Half-open: 1 to 3 of {a, b, c} gives {b, c}. Needs from <= to <= list.size(), which nothing here
// checks.
inline Strings Slice(const Strings& list, std::size_t from, std::size_t to) {
  return Strings(list.begin() + static_cast<std::ptrdiff_t>(from), list.begin() + static_cast<std::ptrdiff_t>(to));
}

// The brackets keep item borders visible: an empty list gives "", a list of one empty string "[]".
inline std::string Join(const Strings& list) {
  std::string out;
  for (const std::string& s : list) out += "[" + s + "]";
  return out;
}

class EngineTest : public ::testing::Test {
protected:
  Strings List() { return engine.Entries().ToVector(); }
  Strings Run(std::string_view pattern = "*.*", Recurse recurse = Recurse::Yes) {
    return RunMatching({std::string(pattern)}, recurse);
  }
  // A walk of the tree for the entries that any of `patterns` matches.
  Strings RunMatching(const Strings& patterns, Recurse recurse = Recurse::Yes) {
    options.recurse = recurse;
    const Strings roots{tree.Root()};
    engine.Walk(roots, patterns, options);
    engine.AssembleList(host.Kind());
    // Every run has a stop of its own.
    stop = std::stop_source();
    options.stop = stop.get_token();
    return List();
  }
  // The run's stop requested in the host's n-th turn, as a front end's
  // Cancel command requests it.
  void CancelAt(long n) {
    host.At(n, [this] { stop.request_stop(); });
  }

  std::stop_source stop;
  ListingOptions options = [this] {
    ListingOptions withStop;
    withStop.stop = stop.get_token();
    return withStop;
  }();
  test::TempTree tree;
  test::RecordingHost host;
  ListingEngine engine{host, test::kRootSort};
};

} // namespace trevik::listing

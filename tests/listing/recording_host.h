// The tests' double of the engine's host: a journal of status texts and event turns, scripted actions.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "listing/listing_engine.h"

namespace trevik::test {

/// How the host writes the engine's progress as a status text: the folder
/// and the pattern followed by this, or this alone. A run shows words of its
/// own there; the engine's tests need only tell the two apart.
inline constexpr std::string_view kSearchingSuffix = " <searching>";
inline constexpr std::string_view kSortingStatus = "<sorting>";

/// An EngineHost without a run. Its progress becomes a status text; every status text and turn to events is written to `journal`
/// in order; a test can run an action inside the N-th ProcessEvents() call
/// (counted from 1), for example to cancel or to switch the folder-only
/// choice at an exact point of a walk.
class RecordingHost : public listing::EngineHost {
public:
  void Searching(std::string_view folder, std::string_view pattern) override {
    SetStatus(std::string(folder) + std::string(pattern), kSearchingSuffix);
  }
  void Sorting() override { SetStatus("", kSortingStatus); }
  void ProcessEvents() override {
    ++eventCalls;
    journal.push_back("events");
    if (const auto it = actions.find(eventCalls); it != actions.end()) it->second();
    if (onEveryEvent) onEveryEvent();
  }

  /// Runs `action` inside the `n`-th call of ProcessEvents().
  void At(long n, std::function<void()> action) { actions[n] = std::move(action); }
  /// The kind of list the folder-only choice gives now, as a run asks it
  /// after the walk.
  listing::ListKind Kind() const { return folderOnly ? listing::ListKind::Folders : listing::ListKind::Entries; }

  bool folderOnly = false;  ///< the folder-only choice
  std::function<void()> onEveryEvent;  ///< runs inside every ProcessEvents(), after a scripted action
  std::function<void()> onStatus;      ///< runs inside every SetStatus(), once the text is set

  std::string status;                  ///< the status text now shown
  std::vector<std::string> statusLog;  ///< every status text set, in order
  std::vector<std::pair<std::string, std::string>> statusParts;  ///< names and words of each, in order
  std::vector<std::string> journal;    ///< "status:TEXT" and "events", in order
  long eventCalls = 0;
  std::map<long, std::function<void()>> actions;

private:
  void SetStatus(std::string_view names, std::string_view words) {
    status = std::string(names) + std::string(words);
    statusParts.emplace_back(names, words);
    statusLog.push_back(status);
    journal.push_back("status:" + status);
    if (onStatus) onStatus();
  }
};

/// The collation the tests sort by, the same in every locale.
inline const platform::CollationLocale kRootSort{"root"};

/// A run's listing as the run controller does it: the walk, then the list of
/// the kind the host's folder-only choice gives after the walk.
inline void MakeList(listing::ListingEngine& engine, const RecordingHost& host, std::string_view root,
                     std::string_view pattern, const listing::ListingOptions& options) {
  engine.Walk(root, pattern, options);
  engine.AssembleList(host.Kind());
}

} // namespace trevik::test

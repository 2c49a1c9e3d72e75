// The tests' double of the engine's host: a journal of status texts and event turns, scripted actions.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "listing/listing_engine.h"
#include "listing/sort_box.h"

namespace trevik::test {

/// An EngineHost without a window. Every status text, pointer reset and turn
/// to events is written to `journal` in order; a test can run an action inside
/// the N-th ProcessEvents() call (counted from 1), for example to cancel or to
/// switch the folder-only box at an exact point of a walk.
class RecordingHost : public listing::EngineHost {
public:
  void SetStatus(std::string_view names, std::string_view words) override {
    status = std::string(names) + std::string(words);
    statusParts.emplace_back(names, words);
    statusLog.push_back(status);
    journal.push_back("status:" + status);
    if (onStatus) onStatus();
  }
  void SetDefaultPointer() override {
    ++defaultPointerCalls;
    journal.push_back("pointer");
  }
  void ProcessEvents() override {
    ++eventCalls;
    journal.push_back("events");
    if (const auto it = actions.find(eventCalls); it != actions.end()) it->second();
    if (onEveryEvent) onEveryEvent();
  }
  bool FolderOnlyChosen() override { return folderOnly; }
  listing::SortBox& SortBox() override { return sortBox; }

  /// Runs `action` inside the `n`-th call of ProcessEvents().
  void At(long n, std::function<void()> action) { actions[n] = std::move(action); }

  bool folderOnly = false;  ///< what FolderOnlyChosen() answers
  listing::SortBox sortBox{platform::CollationLocale{"root"}};
  std::function<void()> onEveryEvent;  ///< runs inside every ProcessEvents(), after a scripted action
  std::function<void()> onStatus;      ///< runs inside every SetStatus(), once the text is set

  std::string status;                  ///< the status text now shown
  std::vector<std::string> statusLog;  ///< every status text set, in order
  std::vector<std::pair<std::string, std::string>> statusParts;  ///< names and words of each, in order
  std::vector<std::string> journal;    ///< "status:TEXT", "pointer" and "events", in order
  long eventCalls = 0;
  int defaultPointerCalls = 0;
  std::map<long, std::function<void()>> actions;
};

} // namespace trevik::test

// The walk's own side of the read-ahead: the folders it is in, its waits for workers, its own reads' chunk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "listing/read_ahead/chunk.h"
#include "listing/read_ahead/planned_folder.h"
#include "listing/read_ahead/shared.h"

namespace trevik::listing::read_ahead {

/// What only the walk's thread touches: the folders it is in, root first,
/// each with the next of its planned sub-folders to come (a folder read
/// without the plan has none), the turn it gives while it waits, and the
/// chunk its own reads fill.
class WalkFrames {
public:
  explicit WalkFrames(Shared& shared) : shared_(shared) {}

  /// The plan's folder for `path`, the folder the walk opens now, if the
  /// plan has it, with the walk's place among the planned folders brought
  /// up to it: the folders the walk has left, and the planned ones it went
  /// past, are not read on. The first call plans the walk's first folder.
  std::shared_ptr<PlannedFolder> Find(const std::string& path, std::optional<std::uint32_t> parentAttributes);
  /// The walk does not take the folder it just found from the plan after
  /// all (it reads it itself).
  void DropCurrent() { frames_.back().folder.reset(); }
  /// Lets go of every frame (before the rest of the read-ahead goes).
  void Clear() { frames_.clear(); }

  /// The walk's wait: whether it waits for a stopped worker's last entries
  /// (the folder it is in may still have a sub-folder to tell of).
  enum class Grace { None, AfterStop };
  /// Waits until `ready()` holds, giving the turn every few milliseconds
  /// outside every lock. False when the walk waits no more: at Stop(), or
  /// with Grace::AfterStop once the folder's read stalls or the grace is
  /// over.
  bool Wait(PlannedFolder& folder, const std::function<bool()>& ready, Grace grace);

  std::function<void()> waitTurn;
  ChunkDraft draft;

private:
  struct Frame {
    std::shared_ptr<PlannedFolder> folder;
    std::string path;
    std::size_t nextChild = 0;
  };
  void Pop();
  std::shared_ptr<PlannedFolder> PlanRoot(const std::string& path, std::optional<std::uint32_t> parentAttributes);
  // The planned child of `parent` at `path`, and those before it let go.
  std::shared_ptr<PlannedFolder> TakeChild(Frame& parent, const std::string& path,
                                           std::optional<std::uint32_t> parentAttributes);

  Shared& shared_;
  std::vector<Frame> frames_;
  bool rootSeen_ = false;
};

} // namespace trevik::listing::read_ahead

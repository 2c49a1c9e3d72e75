// One folder of the read-ahead's plan: its place in walk order, who reads it, and its entries as read so far.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "listing/folder_totals.h"
#include "listing/read_ahead/chunk.h"
#include "listing/read_ahead/descriptor_budget.h"
#include "listing/read_ahead/store_use.h"
#include "platform/folder_reader.h"

namespace trevik::listing::read_ahead {

/// Who has a folder's read.
enum class Holder : std::uint8_t {
  Nobody,  ///< planned, not begun
  Worker,  ///< a worker reads it
  Parked,  ///< begun, and put down by a worker that was stopped
  Walk,    ///< the walk reads it itself
  Done,    ///< read to its end
};

/// Set when the walk is done with a folder or went past it. A planned folder
/// asks its ancestors' too, so that a sub-tree the walk left is not read on.
struct Release {
  std::atomic<bool> released{false};
  std::shared_ptr<Release> parent;
  bool Released() const {
    for (const Release* r = this; r != nullptr; r = r->parent.get())
      if (r->released.load(std::memory_order_relaxed)) return true;
    return false;
  }
};

/// A folder kept open for its planned sub-folders, counted among the
/// read-ahead's descriptors until the last of them has opened or gone.
struct HeldParent {
  HeldParent(platform::HeldFolderHandle held, DescriptorBudget& budget) : folder(std::move(held)), descriptors(&budget) {}
  ~HeldParent() {
    folder.reset();
    descriptors->Freed();
  }
  HeldParent(const HeldParent&) = delete;
  HeldParent& operator=(const HeldParent&) = delete;

  platform::HeldFolderHandle folder;
  DescriptorBudget* descriptors;
};

/// One folder the walk is expected to enter. Fixed when planned: its path,
/// place and parent; the rest passes from one holder of the read to the
/// next through `holder`, and is published to the walk through the atomics.
struct PlannedFolder {
  PlannedFolder(DescriptorBudget& budget, StoreUse& use) : descriptors(&budget), store(&use) {}
  /// Closes its reader, frees its chunks, and gives back what it took of
  /// the store.
  ~PlannedFolder();
  PlannedFolder(const PlannedFolder&) = delete;
  PlannedFolder& operator=(const PlannedFolder&) = delete;

  DescriptorBudget* descriptors;
  StoreUse* store;
  // Fixed when planned.
  std::string path;
  std::size_t nameOffset = 0;  ///< where its own name begins in `path`
  /// The parent's folder, while it is held and this one is not yet open.
  std::shared_ptr<HeldParent> parentHandle;
  /// The identity its parent's read gave the entry: the folder read ahead is
  /// the one the walk reaches only if its opening shows the same.
  std::optional<platform::FolderId> expectedId;
  std::optional<std::uint32_t> parentAttributes;
  std::shared_ptr<Release> release;
  /// Its place in the walk's pre-order: the indices of the sub-folders that
  /// lead to it from the root. Comparing keys compares walk order.
  std::vector<std::uint32_t> key;
  /// The identities of the folders above it on its descent, and its own once
  /// opened; changed by its reader at the opening only.
  std::vector<platform::FolderId> chain;

  std::atomic<Holder> holder{Holder::Nobody};
  // Whoever holds the read has these to itself.
  std::unique_ptr<platform::FolderReader> reader;
  Chunk* last = nullptr;
  bool counted = false;  ///< counted among the stored folders
  std::size_t ownBytes = 0;

  // Set by the reader before it publishes `openKnown` (the opening) or
  // `done` (the rest), read by the walk after it has seen them.
  bool opened = false;
  platform::FolderId id;
  std::uint32_t ownAttributes = 0;
  /// The folder's own facts, where the read keeps facts.
  platform::EntryFacts ownFacts;
  /// Its regular files and their bytes, where the read counts them.
  TreeTotal files;
  std::string openError;
  std::string readError;
  /// The sub-folders the walk is expected to enter, in order.
  std::vector<std::shared_ptr<PlannedFolder>> children;
  // The reader's own: how many of the children are planned, since when, and
  // the folder held for those planned while the read goes on.
  std::size_t planned = 0;
  std::chrono::steady_clock::time_point plannedAt;
  std::shared_ptr<HeldParent> sharedHeld;
  std::atomic<bool> openKnown{false};
  std::atomic<Chunk*> first{nullptr};  ///< the oldest chunk still held
  std::atomic<bool> done{false};
  std::atomic<bool> walkWaits{false};
  /// The walk has the folder open: its worker reads on after a Stop(), for
  /// the grace the walk may still wait.
  std::atomic<bool> walkIn{false};
  /// Entries its reader has read so far: whether the file system answers.
  std::atomic<std::uint32_t> progress{0};

  /// What the folder takes of the store beside its chunks.
  std::size_t OwnBytes() const;
  /// Counts the folder in the store, once a worker takes it.
  void CountInStore();
};

/// Orders the plan so that its top is the earliest folder in walk order.
struct LaterInWalk {
  bool operator()(const std::shared_ptr<PlannedFolder>& a, const std::shared_ptr<PlannedFolder>& b) const {
    return a->key > b->key;
  }
};

/// True when `path` names a sub-folder of `folder` (both ending with the separator).
bool IsChildPath(std::string_view folder, std::string_view path);

/// Folders the walk is done with, let go by a worker between two reads:
/// their memory came from the workers' own heaps, and freeing it on the
/// walk's thread cost it a share of its time and waits on their locks. So
/// many at most wait, else the walk lets them go itself.
class FinishedFolders {
public:
  void Add(std::shared_ptr<PlannedFolder> folder);
  void LetGo();

private:
  static constexpr std::size_t kMost = 256;
  std::mutex mutex_;
  std::vector<std::shared_ptr<PlannedFolder>> waiting_;
};

} // namespace trevik::listing::read_ahead

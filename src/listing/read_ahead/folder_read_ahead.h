// Folder reads ahead of a walk on worker threads, handed to the walk in its own order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "listing/folder_totals.h"
#include "listing/name_filter.h"
#include "listing/read_ahead/bounds.h"
#include "listing/walk_rules.h"
#include "platform/folder_reader.h"

namespace trevik::listing {

namespace read_ahead {
struct Shared;
class WalkFrames;
} // namespace read_ahead

class FolderReadAhead;

/// One folder as the walk reads it, with the calls of FolderReader that the
/// walk makes: read by a worker ahead of time, or here and now. Which it was
/// changes nothing that the walk can see, except the moment of the read.
///
/// Attributes() is known only of entries for which MayBeFolder() holds, and
/// EntryFolderId() only of those the walk's rule accepts.
class WalkedFolder {
public:
  /// Opens `folderPath` (ending with the separator) for the walk: takes the
  /// read-ahead's read of it when there is one, waiting for a worker to open
  /// it (a folder that no worker has taken yet is given to the next one,
  /// past the store's bounds), else reads it here. `parentAttributes` as for
  /// FolderReader. A Stop() during the wait ends it at once: IsOpen() is
  /// then false with an empty Error(), which says nothing of the folder.
  WalkedFolder(FolderReadAhead& readAhead, const std::string& folderPath,
               std::optional<std::uint32_t> parentAttributes);
  ~WalkedFolder();
  WalkedFolder(const WalkedFolder&) = delete;
  WalkedFolder& operator=(const WalkedFolder&) = delete;

  /// As FolderReader: false when the folder is missing, is not a folder or
  /// cannot be read; Error() then says why.
  [[nodiscard]] bool IsOpen() const;
  /// Why opening or reading failed, in the system's words; empty otherwise.
  /// A read that failed part way is known once Next() has given the last
  /// entry that was read.
  const std::string& Error() const;
  platform::FolderId Id() const;
  std::uint32_t OwnAttributes() const;

  /// Moves to the next entry, in the order the folder's read gave them. May
  /// wait for a worker that is reading the folder, giving the read-ahead's
  /// turn (FolderReadAhead::WhileWaiting()) meanwhile. After Stop(), false
  /// once the worker has not given more within the grace that Stop() names:
  /// the entries given so far are then all that come, and Error() stays
  /// empty.
  bool Next();
  std::string_view Name() const;
  bool MayBeFolder() const;
  std::uint32_t Attributes() const;
  std::optional<platform::FolderId> EntryFolderId() const;
  /// The facts of the current entry (FolderReader::Facts()) where the
  /// read-ahead keeps facts, else empty facts. They are known of the
  /// entries that its filter passes but ".", ".." and the plain folders,
  /// which the walk never lists: a worker examined each as it read it, the
  /// walk's own read examines it now.
  platform::EntryFacts Facts() const;
  /// The facts of the folder itself, where the read-ahead keeps facts;
  /// else empty facts.
  platform::EntryFacts OwnFacts() const;
  /// The regular files of the folder and their bytes, once its entries
  /// have all been read (Next() gave false), where the read-ahead counts
  /// them; else an empty total. Taken: a second call gives an empty one.
  TreeTotal TakeFileTotal();

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// Worker threads that read the folders of a depth-first, pre-order walk
/// before the walk comes to them: from each folder read they take the
/// sub-folders that the walk's rules (a copy of the walk's own) say the walk
/// will enter, and read those next,
/// the earliest in walk order first, into a bounded store. A sub-folder is
/// opened relative to its parent's folder where that is still held open. The walk opens
/// each folder through a WalkedFolder; when a worker has read it, the walk
/// takes the entries as they were read, provided the folder the worker
/// opened is the one its parent's read named (known from the worker's
/// opening, without a request of the walk's own), and otherwise reads it
/// itself. A folder deleted after a worker read it is listed as it was read. Folders that the walk passes
/// without opening are dropped.
///
/// Nothing a worker does is visible but through the walk: every decision on
/// what is listed, entered or reported stays with it.
///
/// Where there are workers, the walk's own thread sends no request of its
/// own for the folders they can read (the walk's first folder among them):
/// it waits for them, and a wait gives the walk's host a turn every few
/// milliseconds, so that a cancel reaches the walk however long the file
/// system takes to answer. The walk reads a folder itself only where no
/// worker can: one that the workers did not plan as the walk reaches it (its
/// identity is not the one its parent's read gave, or it lies below such a
/// one), and one for which a worker found no descriptor free.
class FolderReadAhead {
public:
  /// `workers` threads at the start; none makes every WalkedFolder read its
  /// folder itself, exactly as a FolderReader would. While the workers' reads
  /// spend most of their time waiting on the file system, more are started,
  /// up to `mostWorkers` in all (no more than `workers` when it is smaller).
  ///
  /// Where the process has a descriptor limit, the workers and the folders
  /// they hold open take no more than the spare descriptors less a margin
  /// kept for the walk and the outputs: with too few spare there are no
  /// workers. A read that finds no descriptor free waits for one and tries
  /// again; only the walk's, after about two seconds, takes the failure.
  ///
  /// `rules` are the walk's, copied: the workers plan by them, and a folder
  /// already on its own descent chain is never planned.
  ///
  /// `factsOf`, when given, is the walk's filter, copied: each read keeps
  /// the facts of the entries it passes (WalkedFolder::Facts()), and of
  /// each folder itself, so that the walk has them without a request of its
  /// own. None: no facts are read, and the reads cost what they always did.
  ///
  /// `countsFiles`: each read sums the regular files of its folder and
  /// their bytes (WalkedFolder::TakeFileTotal()), one examination per file
  /// relative to the folder it reads, which gives the facts of a listed
  /// file too.
  FolderReadAhead(unsigned workers, WalkRules rules, ReadAheadBounds bounds = {}, unsigned mostWorkers = 0,
                  std::optional<NameFilter> factsOf = std::nullopt, bool countsFiles = false);
  /// Stops the workers and waits for them; after Stop(), it does not wait:
  /// each worker ends on its own after the request it is in.
  ~FolderReadAhead();
  FolderReadAhead(const FolderReadAhead&) = delete;
  FolderReadAhead& operator=(const FolderReadAhead&) = delete;

  /// Stops every worker after the entry it is reading, for good, but the one
  /// reading the folder the walk is in, which goes on for a short grace (the
  /// walk may still want to know whether the folder has a sub-folder): the
  /// walk waits for it while it gives an entry every 60 ms at least, and
  /// 150 ms at the most. From then on the walk waits for nothing more and
  /// reads no folder that a worker had begun; one it opens anew it reads
  /// itself. Safe to call at any
  /// moment from the walk's thread, also more than once, also from inside
  /// the turn given while waiting.
  void Stop();

  /// `turn` is called on the walk's thread about every 10 ms while the walk
  /// waits for a worker, outside every lock: a host gives its events a turn
  /// there, where a cancel may call Stop(). None by default.
  void WhileWaiting(std::function<void()> turn);

  /// Folders that workers have read to their end so far (for tests and
  /// benchmarks).
  std::size_t FoldersReadAhead() const;

private:
  friend class WalkedFolder;
  // Shared with every worker, which keeps it alive; the frames are the
  // walk's alone, and go first.
  std::shared_ptr<read_ahead::Shared> shared_;
  std::unique_ptr<read_ahead::WalkFrames> frames_;
};

} // namespace trevik::listing

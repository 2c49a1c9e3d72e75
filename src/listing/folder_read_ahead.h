// Folder reads ahead of a walk on worker threads, handed to the walk in its own order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/folder_reader.h"

namespace trevik::listing {

/// The walk's rule for the sub-folders it enters: an entry's name, its
/// attribute word (asked only of entries that may be folders) and the depth
/// of the folder that holds it (0 for the walk's first folder). A folder that
/// is already on its own descent chain is never entered, whatever the rule.
/// Called from the worker threads at once: it must not change anything.
using SubFolderRule = std::function<bool(std::string_view name, std::uint32_t attributes, std::size_t depth)>;

/// How many folders read ahead may wait for the walk, and how much memory
/// they may take, whichever bound comes first. The folder the walk wants next
/// is always read, past the bounds if need be, and a folder is never cut
/// short, so one very large folder can take more than `bytes`.
struct ReadAheadBounds {
  std::size_t folders = 2048;
  std::size_t bytes = std::size_t{2} << 20;
};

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
  /// read-ahead's read of it when there is one, else reads it here.
  /// `parentAttributes` as for FolderReader.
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
  /// wait for a worker that is reading the folder.
  bool Next();
  std::string_view Name() const;
  bool MayBeFolder() const;
  std::uint32_t Attributes() const;
  std::optional<platform::FolderId> EntryFolderId() const;

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// Worker threads that read the folders of a depth-first, pre-order walk
/// before the walk comes to them: from each folder read they take the
/// sub-folders that the rule says the walk will enter, and read those next,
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
  FolderReadAhead(unsigned workers, SubFolderRule rule, ReadAheadBounds bounds = {}, unsigned mostWorkers = 0);
  /// Stops the workers and waits for them; after Stop(), it does not wait:
  /// each worker ends on its own after the request it is in.
  ~FolderReadAhead();
  FolderReadAhead(const FolderReadAhead&) = delete;
  FolderReadAhead& operator=(const FolderReadAhead&) = delete;

  /// Stops every worker after the entry it is reading, for good; what the
  /// walk still opens or reads, it then reads itself. Safe to call at any
  /// moment from the walk's thread, also more than once.
  void Stop();

  /// Folders that workers have read to their end so far (for tests and
  /// benchmarks).
  std::size_t FoldersReadAhead() const;

  struct State;

private:
  friend class WalkedFolder;
  std::shared_ptr<State> state_;
};

} // namespace trevik::listing

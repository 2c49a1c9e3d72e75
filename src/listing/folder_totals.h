// The files in a folder and below it and their bytes, summed as the walk reads them or by a read of a tree.
#pragma once

#include <cstdint>
#include <map>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/file_facts.h"

namespace trevik::listing {

/// What a folder holds, in it and in every folder below it.
struct FolderTotal {
  std::uint64_t files = 0;  ///< regular files (links to files not among them)
  std::uint64_t bytes = 0;  ///< their apparent sizes (a sparse file by its length)
  friend bool operator==(const FolderTotal&, const FolderTotal&) = default;
};

/// The total of a tree with the files of several names met in it, so that
/// a folder above, where another name of one may be met too, counts each
/// such file once, as `du` counts it. Only files of more than one name are
/// kept, by identity (device, inode): the room is bounded by them, not by
/// the files. Where the system gives no count of names (Windows) each name
/// counts.
struct TreeTotal {
  FolderTotal total;
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::uint64_t> shared;  // identity, size

  /// Counts the entry that `facts` describe when it is a regular file.
  void AddFile(const platform::FileFacts& facts);
  /// Adds the tree of a folder below; a file counted there and here already
  /// (another name of it) is taken back once.
  void AddTree(TreeTotal&& below);
};

/// Reads `path` (a folder, with or without its final separator) and every
/// folder below it, those whose names begin with "." too, links to folders
/// never. A folder that cannot be read adds what could be read of it (the
/// walk that made the list names it). Where `known` is given, the total of
/// every folder read is kept there, by its path without the final separator.
/// Once `stop` is requested the read ends at the next entry, with a total
/// that is partial (the caller's run is stopped, and keeps none of it).
TreeTotal ReadTreeTotal(const std::string& path, std::map<std::string, FolderTotal>* known = nullptr,
                        std::stop_token stop = {});

/// The totals of the folders of a folder list that the walk summed from its
/// own reads (ListingEngine::FolderTotals()), by the folder's path as the
/// walk had it, ending with the separator.
using FolderTotalsByPath = std::unordered_map<std::string, FolderTotal>;

} // namespace trevik::listing

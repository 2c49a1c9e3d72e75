// The listing engine: the folder walk and the run-wide list state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "listing/string_list.h"
#include "platform/folder_reader.h"

namespace trevik::platform {
class SortBox;
class WildcardPattern;
}

namespace trevik::listing {

/// What the engine needs of the window that runs it.
class EngineHost {
public:
  virtual ~EngineHost() = default;
  /// Sets the text of the status line; the empty text clears it.
  virtual void SetStatus(std::string_view text) = 0;
  /// Puts the mouse pointer back to the default one.
  virtual void SetDefaultPointer() = 0;
  /// Gives the window's pending events a turn; the Cancel command arrives here.
  virtual void ProcessEvents() = 0;
  /// The value of the folder-only check box: 0 off, 1 on, 2 grayed (off).
  virtual int FolderOnlyValue() = 0;
  /// The sort box that the window holds.
  virtual platform::SortBox& SortBox() = 0;
};

/// Whether a walk goes into the sub-folders.
enum class Recurse { No, Yes };

/// A folder that the walk met but could not read.
struct UnreadableFolder {
  std::string path;    ///< the folder's path, ending with the separator
  std::string reason;  ///< the system's words
};

/// The status texts the engine shows.
inline constexpr std::string_view kSearchingSuffix = " を検索しています...";
inline constexpr std::string_view kSortingStatus = "リストをソートしています・・・・。";

/// The run-wide list state and the walk that fills it. One object per window;
/// MakeList() resets it at the start of each run.
///
/// The walk is depth first and pre-order: a folder's matching entries, then
/// each of its sub-folders (gathered from all entries, whatever the pattern),
/// each sub-tree complete before the next. Folders whose names begin with "."
/// are never entered, nor is a folder already on the current descent chain
/// (a loop through a link or a bind mount). Entries whose attribute word is
/// exactly 16 (plain folders) are never listed; each folder whose entries
/// include one is recorded once for folder-only mode. The engine gives the
/// host's events a turn once per visited folder, once before each descent and
/// once per matching entry, and tests CancelFlag right after each turn.
class ListingEngine {
public:
  explicit ListingEngine(EngineHost& host) : host_(host) {}

  /// One run: resets the state, walks `root` (a folder path ending with the
  /// separator), and leaves the list in EntryList (indices 0 to EntryLast):
  /// the recorded folders when the folder-only box is on after the walk, the
  /// collected entries otherwise, sorted when SortList is set. Runs to the
  /// end after a cancel too, with what was collected up to it.
  void MakeList(std::string_view root, std::string_view pattern, Recurse recurse);

  /// The cancel clean-up that the writers call: clears the status line, sets
  /// CancelFlag and restores the default pointer.
  void CancelListing();

  EngineHost& Host() { return host_; }

  // The run-wide state, public as the controller and the writers share it.
  bool CancelFlag = false;
  StringList EntryList;
  /// Index of the last entry; -1 when the list is empty. During the walk, the
  /// number of entries collected so far minus one.
  std::int64_t EntryLast = -1;
  /// Folders recorded for folder-only mode; slot 0 holds the empty string.
  std::vector<std::string> FolderList{std::string()};
  /// Next free slot of FolderList.
  std::int64_t FolderNext = 1;
  bool RelativeNames = false;
  bool SortList = false;
  /// Length of this run's root text, in bytes.
  std::size_t RootLength = 0;
  /// Folders that could not be read, or not read whole, in this run, in walk
  /// order (the root too, should its read fail part way).
  std::vector<UnreadableFolder> UnreadableFolders;

private:
  /// The sub-folders of a folder that the walk will enter, in the order the
  /// folder's read gave them.
  struct SubFolders {
    StringList names;
    std::vector<bool> throughLink;  ///< reached through a symbolic link
    bool empty() const { return names.empty(); }
  };

  /// `parentAttributes`: the attribute word of the folder's ".." when known.
  void SearchFolder(const std::string& path, const platform::WildcardPattern& pattern, Recurse recurse,
                    std::optional<std::uint32_t> parentAttributes);
  /// Handles every entry of one open folder `path`: gathers into `subFolders`
  /// the sub-folders to enter and collects the entries that match `pattern`.
  /// Returns early, with CancelFlag set, when a cancel arrives.
  void ListFolderEntries(platform::FolderReader& reader, const std::string& path,
                         const platform::WildcardPattern& pattern, SubFolders& subFolders);
  /// Gathers the one entry under the reader into `subFolders` when it is a
  /// folder the walk will enter.
  void GatherSubFolder(const platform::FolderReader& reader, SubFolders& subFolders) const;
  /// Makes EntryList the list of recorded folders, sorted when SortList is set.
  void AssembleFolderList();
  /// Copies the sort box, in its order, over EntryList and empties the box.
  void ReadBackSortBox();
  bool OnDescentChain(const platform::FolderId& id) const;

  EngineHost& host_;
  std::vector<platform::FolderId> descent_;  // folders being walked, root first
  std::string patternText_;                  // the pattern as typed, for the status line
  std::string status_;                       // scratch for the searching text
  std::string sortText_;                     // scratch for one entry on its way to the sort box
};

} // namespace trevik::listing

// The listing engine: the folder walk and the run-wide list state.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "listing/name_filter.h"
#include "listing/string_list.h"
#include "platform/folder_reader.h"

namespace trevik::listing {

class FolderReadAhead;
class SortBox;
class WalkedFolder;

/// What the engine needs of the window that runs it.
class EngineHost {
public:
  virtual ~EngineHost() = default;
  /// Sets the status line to `names` (paths and the pattern, in the names'
  /// form) followed by `words` (the system's own, UTF-8); both empty clear it.
  virtual void SetStatus(std::string_view names, std::string_view words) = 0;
  /// Puts the mouse pointer back to the default one.
  virtual void SetDefaultPointer() = 0;
  /// Gives the window's pending events a turn; the Cancel command arrives here.
  virtual void ProcessEvents() = 0;
  /// True when the folder-only check box is checked (grayed counts as off).
  /// Asked once per run, after the walk.
  virtual bool FolderOnlyChosen() = 0;
  /// The sort box that the window holds.
  virtual listing::SortBox& SortBox() = 0;
};

/// Whether a walk goes into the sub-folders.
enum class Recurse { No, Yes };

/// What a walk does with a symbolic link to a folder.
enum class FolderLinks {
  Follow,    ///< enters it like a folder (never one already on the way down)
  ListOnly,  ///< lists it as an entry and does not enter it
};

/// What the engine is busy with, so that a front end can say where a run
/// stood when it failed.
enum class EngineStep { Idle, Walking, Sorting };

/// The options of one run, as the window gave them at its start.
struct ListingOptions {
  Recurse recurse = Recurse::No;
  /// Entries relative to the target folder instead of full paths.
  bool relativeNames = false;
  /// The list sorted by the sort box's collation.
  bool sortList = false;
  /// Whether the walk enters links to folders.
  FolderLinks folderLinks = FolderLinks::Follow;
  /// The most folders read at once: 1 reads each on the walk's own thread
  /// when the walk comes to it; more read ahead of the walk, one per core to
  /// begin with and more while the reads wait on the file system, up to this
  /// many, the walk's own thread included; 0 is kMostReadsAtOnce. The list,
  /// the turns to events and the cancel points are the same for all.
  unsigned readThreads = 0;
  /// Patterns beside the one MakeList() is given: an entry is listed when
  /// any of them matches its name. The window has one pattern field and
  /// leaves this empty.
  std::vector<std::string> morePatterns;
  /// An entry whose name matches one of these is not listed, and a folder
  /// whose name matches one is not entered.
  std::vector<std::string> excludes;
  /// With Recurse::Yes, how many levels of sub-folders below the target the
  /// walk enters: 0 is the target alone, 1 its sub-folders too. None: all.
  std::optional<std::size_t> maxDepth;
};

/// The most folders read at once by default: enough to keep a share's
/// requests in flight while each waits for the network.
inline constexpr unsigned kMostReadsAtOnce = 64;

/// A folder that the walk met but could not read.
struct UnreadableFolder {
  std::string path;    ///< the folder's path, ending with the separator
  std::string reason;  ///< the system's words
};

/// The status texts the engine shows.
inline constexpr std::string_view kSearchingSuffix = " を検索しています...";
inline constexpr std::string_view kSortingStatus = "リストをソートしています・・・・。";

/// The run-wide list state and the walk that fills it. One object per window;
/// MakeList() resets it at the start of each run. The state is the engine's
/// alone: the others read the list and the run's end through the accessors
/// below, and cancel through Cancel().
///
/// The walk is depth first and pre-order: a folder's matching entries, then
/// each of its sub-folders (gathered from all entries, whatever the pattern),
/// each sub-tree complete before the next. Folders whose names begin with "."
/// are never entered, nor is a folder already on the current descent chain
/// (a loop through a link or a bind mount), nor a link to a folder when the
/// options say FolderLinks::ListOnly. A folder that many paths of links lead
/// to is walked once per path, as a link-following walker does. Entries whose attribute word is
/// exactly 16 (plain folders) are never listed; each folder whose entries
/// include one is recorded once for folder-only mode. The engine gives the
/// host's events a turn once per visited folder, once before each descent and
/// once per matching entry, and tests the cancel right after each turn.
class ListingEngine {
public:
  explicit ListingEngine(EngineHost& host) : host_(host) {}
  ListingEngine(const ListingEngine&) = delete;
  ListingEngine& operator=(const ListingEngine&) = delete;

  /// One run: resets the state, walks `root` (a folder path ending with the
  /// separator) and leaves the list in Entries(): the recorded folders when
  /// the folder-only box is on after the walk, the collected entries
  /// otherwise, sorted when `options.sortList` is set. Runs to the end after a
  /// cancel too, with what was collected up to it.
  ///
  /// When memory runs out, std::bad_alloc leaves it (also from the host's
  /// calls and the sort box); Step() and CurrentFolder() then say where the
  /// walk stood, and the list is to be dropped with Release().
  void MakeList(std::string_view root, std::string_view pattern, const ListingOptions& options);

  /// One run over several targets: each root is walked in turn, in the
  /// order given, into the one list, and its entries are relative to itself
  /// when the names are relative. A sorted list is sorted within each root's
  /// part, so the parts stay in the roots' order; so is a folder-only list.
  /// A cancel stops the walk where it is, and the roots after it are not
  /// walked. Otherwise as MakeList() above; `roots` must not be empty.
  void MakeList(std::span<const std::string> roots, std::string_view pattern, const ListingOptions& options);

  /// Where the current (or last) MakeList() stands: Walking or Sorting while
  /// it runs and after it was left by an exception, Idle once it returned.
  EngineStep Step() const { return step_; }
  /// The folder the walk began to read last, ending with the separator;
  /// empty before the first.
  std::string_view CurrentFolder() const;

  /// Frees the list and everything the run collected, the sort box's strings
  /// included; Entries() is empty afterwards. For a run that failed.
  void Release();

  /// The Cancel command: the running walk stops at its next test, the
  /// folder reads ahead of it stop at once, and Cancelled() holds until the
  /// next MakeList().
  void Cancel();

  /// The cancel clean-up that follows a cancel noticed while writing: clears
  /// the status line, marks the run cancelled and restores the default
  /// pointer.
  void CancelListing();

  /// True when the current (or last) run was cancelled.
  bool Cancelled() const { return cancelled_; }

  /// The run's list, in its final order once MakeList() has returned.
  const StringList& Entries() const { return entries_; }

  /// Folders that could not be read, or not read whole, in this run, in walk
  /// order (the root too, should its read fail). Grows during the walk, so a
  /// front end may name each one as it is met.
  const std::vector<UnreadableFolder>& UnreadableFolders() const { return unreadable_; }

private:
  /// The sub-folders of a folder that the walk will enter, in the order the
  /// folder's read gave them.
  struct SubFolders {
    StringList names;
    std::vector<bool> throughLink;  ///< reached through a symbolic link
    bool empty() const { return names.empty(); }
  };

  /// `parentAttributes`: the attribute word of the folder's ".." when known.
  /// `depth`: how many levels below the run's root `path` is.
  void SearchFolder(const std::string& path, std::size_t depth, std::optional<std::uint32_t> parentAttributes);
  /// Handles every entry of one open folder `path`: gathers into `subFolders`
  /// the sub-folders to enter and collects the entries that match `pattern`.
  /// Returns early, cancelled, when a cancel arrives.
  void ListFolderEntries(listing::WalkedFolder& reader, const std::string& path, std::size_t depth,
                         SubFolders& subFolders);
  /// Gathers the one entry under the reader into `subFolders` when it is a
  /// folder the walk will enter; `depth` is that of the folder read.
  void GatherSubFolder(const listing::WalkedFolder& reader, std::size_t depth, SubFolders& subFolders) const;
  /// The walk's rule for entering a sub-folder `name` of a folder `depth`
  /// levels below the root; the read-ahead plans by it too, from its threads.
  bool EntersFolder(std::string_view name, std::uint32_t attributes, std::size_t depth) const;
  /// Makes the list the recorded folders, sorted when the run sorts.
  void AssembleFolderList();
  /// Appends the sort box, in its order, to the list and empties the box.
  void ReadBackSortBox();
  bool OnDescentChain(const platform::FolderId& id) const;

  EngineHost& host_;
  ListingOptions options_;
  bool cancelled_ = false;
  EngineStep step_ = EngineStep::Idle;
  StringList entries_;                    // unsorted walk: filled as found; else assembled at the end
  StringList recordedFolders_;            // folder-only mode, in walk order
  std::size_t rootLength_ = 0;            // bytes of the root text, cut off for relative names
  std::vector<UnreadableFolder> unreadable_;
  std::vector<platform::FolderId> descent_;  // folders being walked, root first
  listing::FolderReadAhead* readAhead_ = nullptr;  // the running walk's, while it runs
  bool (*enters_)(std::string_view, std::uint32_t) = nullptr;  // which sub-folders this run enters, by kind
  std::optional<NameFilter> filter_;         // the run's patterns and excludes
  std::vector<std::size_t> rootEnds_;        // recordedFolders_.size() at the end of each root's walk
  std::string patternText_;                  // the pattern as typed, for the status line
  std::string status_;                       // the folder being read and the pattern, for the searching text
  std::string sortText_;                     // scratch for one entry on its way to the sort box
};

} // namespace trevik::listing

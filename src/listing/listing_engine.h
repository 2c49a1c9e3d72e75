// The listing engine: the folder walk and the run-wide list state.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "listing/facts_list.h"
#include "listing/folder_totals.h"
#include "listing/name_filter.h"
#include "listing/string_list.h"
#include "listing/walk_rules.h"
#include "platform/folder_reader.h"
#include "listing/sort_box.h"

namespace trevik::listing {

class FolderReadAhead;
class WalkedFolder;

/// Where the engine reports its progress and gives the run's front end its
/// turns: the only calls that go from the engine up to the run.
class EngineHost {
public:
  virtual ~EngineHost() = default;
  /// The walk began to read `folder` (ending with the separator) for the
  /// entries that match `pattern` (as typed); both in the names' form.
  virtual void Searching(std::string_view folder, std::string_view pattern) = 0;
  /// The list is being sorted.
  virtual void Sorting() = 0;
  /// How far the sort has come: `done` of `total` steps, told before the
  /// turn it gives (ProcessEventsWhileWaiting()) about every 10 ms of a
  /// sort, of its reading back and of a run spilled during the walk (which
  /// is not told, as it is not the list's sort). None by default.
  virtual void SortProgress(std::uint64_t done, std::uint64_t total) {
    (void)done;
    (void)total;
  }
  /// Gives the front end's pending events a turn; a stop of the run is
  /// requested in one.
  virtual void ProcessEvents() = 0;
  /// Another 16,384 entries of a sorted list were read back into Entries():
  /// the host may take them, and let go of them (LetGoOfEntries()) in this
  /// call, so that the sorted list is never held whole either. Not a turn
  /// for events. None by default.
  virtual void SortedEntriesRead() {}
  /// As ProcessEvents(), while the walk waits for a folder that a worker
  /// reads (a share slow to answer): called about every 10 ms of such a
  /// wait, so that a stop reaches the walk without waiting for the
  /// file system. How many come depends on the file system's speed, so they
  /// are not among the turns the walk promises. None by default.
  virtual void ProcessEventsWhileWaiting() {}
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

/// What the list is made of once the walk is over.
enum class ListKind {
  Entries,  ///< the matching entries
  Folders,  ///< the folders in which the pattern found a plain folder entry
};

/// The options of one run, as its inputs gave them at its start.
struct ListingOptions {
  Recurse recurse = Recurse::No;
  /// Entries relative to the target folder instead of full paths.
  bool relativeNames = false;
  /// The list sorted by the sort box's collation.
  bool sortList = false;
  /// Whether the walk enters links to folders.
  FolderLinks folderLinks = FolderLinks::Follow;
  /// The most folders read at once: 1 reads each on the walk's own thread
  /// when the walk comes to it; more read on worker threads, ahead of the
  /// walk, one per core besides the walk's to begin with and more while the
  /// reads wait on the file system, up to this many; 0 is kMostReadsAtOnce.
  /// The list, the turns to events and the cancel points are the same for
  /// all, but for a cancel that the walk learns of while it waits for a read
  /// (ProcessEventsWhileWaiting()).
  unsigned readThreads = 0;
  /// An entry whose name matches one of these is not listed, and a folder
  /// whose name matches one is not entered.
  std::vector<std::string> excludes;
  /// The run's stop: once it is requested the walk stops at its next test,
  /// the folder reads ahead of it stop at once, and nothing is sorted
  /// (AssembleList()). A run that cannot be stopped leaves it empty.
  std::stop_token stop;
  /// With Recurse::Yes, how many levels of sub-folders below the target the
  /// walk enters: 0 is the target alone, 1 its sub-folders too. None: all.
  std::optional<std::size_t> maxDepth;
  /// The folder of the run's first list, where a sorted list's runs go when
  /// the temporary folder is held in memory (platform::SpillFile::FolderFor());
  /// empty for a run that writes no file.
  std::string spillBeside;
  /// Enter the sub-folders whose names begin with "." too (".git",
  /// ".config"); "." and ".." never. The windows leave it off.
  bool entersDotFolders = false;
  /// Keep the facts of every listed entry (ListingEngine::Facts()), read
  /// with the walk's own reads: on the workers, relative to the folder
  /// they hold open. Off, the walk asks nothing more of the file system
  /// than it always did.
  bool readsFacts = false;
  /// Sum the regular files below each recorded folder and their bytes
  /// (ListingEngine::Totals()) from the walk's own reads: each read
  /// examines its folder's files (on the workers, relative to the folder
  /// they hold open), each folder's sum goes up the tree as the walk leaves
  /// it, and a sub-folder that the walk does not enter (its dot, an
  /// exclude, the depth) is read for its total alone. Only with
  /// Recurse::Yes and a depth above 0; else no totals.
  bool countsFolderTotals = false;
};

/// Entries that the engine handed over (ListingEngine::LetGoOfEntries()),
/// with their facts at the same places where the run read them.
struct GivenEntries {
  StringList entries;
  FactsList facts;
};

/// The most folders read at once by default: enough to keep a share's
/// requests in flight while each waits for the network.
inline constexpr unsigned kMostReadsAtOnce = 64;

/// A folder that the walk met but could not read.
struct UnreadableFolder {
  std::string path;    ///< the folder's path, ending with the separator
  std::string reason;  ///< the system's words
};

/// The run-wide list state, the walk that fills it and the sort box that
/// orders it. One object per run controller; Walk() resets it at the start of
/// each run. The state is the engine's
/// alone: the others read the list and the run's end through the accessors
/// below, and stop a run through the stop token of its options.
///
/// The walk is depth first and pre-order: a folder's matching entries, then
/// each of its sub-folders (gathered from all entries, whatever the pattern),
/// each sub-tree complete before the next. Folders whose names begin with "."
/// are not entered unless the options say so ("." and ".." never), nor is a folder already on the current descent chain
/// (a loop through a link or a bind mount), nor a link to a folder when the
/// options say FolderLinks::ListOnly. A folder that many paths of links lead
/// to is walked once per path, as a link-following walker does. Entries whose attribute word is
/// exactly 16 (plain folders) are never listed; each folder whose entries
/// include one is recorded once for folder-only mode. The engine gives the
/// host's events a turn once per visited folder, once before each descent and
/// once per matching entry, and tests the stop right after each turn; while
/// it waits for a worker's read it gives the host ProcessEventsWhileWaiting()
/// turns, a stop in which ends its wait as well. Once stopped, the walk still
/// looks on in the folder it is in for a sub-folder, which gives the turn
/// before the first descent, but it waits for no worker's read past a short
/// grace: on a slow share that turn may be missing.
class ListingEngine {
public:
  /// `collation`: the order of the sorted lists.
  explicit ListingEngine(EngineHost& host, const platform::CollationLocale& collation = {})
      : host_(host), sortBox_(collation) {}
  ListingEngine(const ListingEngine&) = delete;
  ListingEngine& operator=(const ListingEngine&) = delete;

  /// The walk of one run: resets the state and walks `root` (a folder path
  /// ending with the separator), collecting the entries and the folders.
  /// Runs to the end after a cancel too, with what was collected up to it.
  /// AssembleList() then makes the list.
  ///
  /// When memory runs out, std::bad_alloc leaves it (also from the host's
  /// calls and the sort box); Step() and CurrentFolder() then say where the
  /// walk stood, and the list is to be dropped with Release(). So does
  /// listing::SortFailed where a sorted list's runs cannot go to the
  /// temporary folder or come back from it.
  void Walk(std::string_view root, std::string_view pattern, const ListingOptions& options);

  /// One walk over several targets, for the entries that any of `patterns`
  /// matches (the status line names them all, as typed, separated by a
  /// blank; never empty): each root is walked in turn, in the
  /// order given, into the one list, and its entries are relative to itself
  /// when the names are relative. A sorted list is sorted within each root's
  /// part, so the parts stay in the roots' order; so is a folder-only list.
  /// A cancel stops the walk where it is, and the roots after it are not
  /// walked. Otherwise as Walk() above; `roots` must not be empty.
  void Walk(std::span<const std::string> roots, std::span<const std::string> patterns, const ListingOptions& options);

  /// Makes the list of the walk that Walk() did, leaving it in Entries(): the
  /// recorded folders or the collected entries, sorted when the run's
  /// options sort. Asked after the walk, so that the kind chosen during the
  /// walk takes effect. After a stop a list to be sorted is not made: nothing
  /// is sorted, and what the walk collected stays where it is until the next
  /// Walk() or Release() (Entries() holds none of the last target's part);
  /// another list holds what the walk collected up to the stop. Throws
  /// std::bad_alloc and listing::SortFailed as Walk().
  void AssembleList(ListKind kind);

  /// Where the current (or last) run stands: Walking from Walk() on, Sorting
  /// while AssembleList() sorts, also after either was left by an exception;
  /// Idle once AssembleList() returned.
  EngineStep Step() const { return step_; }
  /// The folder the walk began to read last, ending with the separator;
  /// empty before the first.
  std::string_view CurrentFolder() const;

  /// Frees the list and everything the run collected, the sort box's strings
  /// included; Entries() is empty afterwards. For a run that failed.
  void Release();

  /// True when the stop of the current (or last) run has been requested;
  /// holds until the next Walk().
  bool Cancelled() const { return options_.stop.stop_requested(); }

  /// The run's list, in its final order once AssembleList() has returned;
  /// where the run lets go of the entries it has given out, those after the
  /// last it let go of.
  const StringList& Entries() const { return entries_; }
  /// How many entries of the list were let go before those that Entries()
  /// holds (see LetGoOfEntries()); 0 when the list is held whole.
  std::size_t EntriesLetGo() const { return letGo_; }
  /// For a list given out as the walk makes it (neither sorted nor of the
  /// folders), or as a sorted list (of entries or of folders) is read back
  /// from the sort box (EngineHost::SortedEntriesRead()): hands over every
  /// entry that Entries() holds now, with its
  /// facts where the run reads them (Facts() is empty too), so that the
  /// list is never held whole; asked in one of the host's turns. Entries()
  /// is empty afterwards, and EntriesLetGo() counts them. A reader that
  /// knows the last head it saw by its place (SameStoredText) must keep the
  /// entries handed over until it has read one after them, so that no
  /// other text comes to that place meanwhile.
  [[nodiscard]] GivenEntries LetGoOfEntries();

  /// The facts of each entry of Entries(), at the same index, where the run
  /// read facts (ListingOptions::readsFacts); else empty. An entry's facts
  /// are those of the entry itself as the walk's read of its folder found
  /// it (a link is the link); a folder of a folder list has the facts of
  /// the folder the walk read. They are empty facts for an entry that went
  /// away between its folder's read and its examination. Grows with
  /// Entries() during an unsorted walk.
  const FactsList& Facts() const { return facts_; }

  /// For each target walked, in order, the index in the whole list (those
  /// let go counted) just past its last entry: the list keeps the targets'
  /// parts in the order of the targets. Grows as the walk ends each target
  /// of an unsorted list of entries; whole once AssembleList() has made the
  /// list.
  const std::vector<std::size_t>& TargetEnds() const { return entryEnds_; }

  /// Folders that could not be read, or not read whole, in this run, in walk
  /// order (the root too, should its read fail). Grows during the walk, so a
  /// front end may name each one as it is met.
  const std::vector<UnreadableFolder>& UnreadableFolders() const { return unreadable_; }

  /// How many sub-folders the current (or last) run did not enter only
  /// because their names begin with "." (ListingOptions::entersDotFolders
  /// off): each one it would otherwise have entered, by depth, kind and
  /// excludes; so none without Recurse::Yes.
  std::size_t DotFoldersNotEntered() const { return dotFoldersNotEntered_; }

  /// The files below each recorded folder and their bytes, by the folder's
  /// path as recorded (ending with the separator), where the run counts
  /// them (ListingOptions::countsFolderTotals): every regular file in the
  /// folder and in each folder below, whatever the patterns list, those
  /// below a "." too, not through a link to a folder; a file of several
  /// names once in each tree that holds one, as `du` counts it. Whole once
  /// the walk is over, for a walk that was not stopped; none for a folder
  /// whose walk was stopped.
  const FolderTotalsByPath& Totals() const { return totals_; }
  /// The sort box, empty again once a sorted list has been read back from it.
  const listing::SortBox& SortBox() const { return sortBox_; }

private:
  /// The sub-folders of a folder that the walk will enter, in the order the
  /// folder's read gave them.
  struct SubFolders {
    StringList names;
    std::vector<bool> throughLink;  ///< reached through a symbolic link
    /// Real folders that the walk does not enter, read for the totals alone.
    std::vector<std::string> unentered;
    bool empty() const { return names.empty(); }
  };

  /// `parentAttributes`: the attribute word of the folder's ".." when known.
  /// `depth`: how many levels below the run's root `path` is.
  /// Gives the total of the folder's tree where the run counts totals.
  TreeTotal SearchFolder(const std::string& path, std::size_t depth, std::optional<std::uint32_t> parentAttributes);
  /// Handles every entry of one open folder `path`: gathers into `subFolders`
  /// the sub-folders to enter and collects the entries that match `pattern`.
  /// Returns early, cancelled, when a cancel arrives.
  void ListFolderEntries(listing::WalkedFolder& reader, const std::string& path, std::size_t depth,
                         SubFolders& subFolders);
  /// Gathers the one entry under the reader into `subFolders` when it is a
  /// folder the walk will enter; `depth` is that of the folder read.
  void GatherSubFolder(const listing::WalkedFolder& reader, std::size_t depth, SubFolders& subFolders);
  /// Makes the list the recorded folders, sorted when the run sorts.
  void AssembleFolderList();
  /// Appends the sort box, in its order, to the list and empties the box.
  void ReadBackSortBox();
  /// One of the sort box's turns.
  void SortTurn(const listing::SortProgress& progress);

  EngineHost& host_;
  listing::SortBox sortBox_;
  ListingOptions options_;
  EngineStep step_ = EngineStep::Idle;
  StringList entries_;                    // unsorted walk: filled as found; else assembled at the end
  std::size_t letGo_ = 0;                 // entries of the list let go before entries_
  FactsList facts_;                       // of entries_, where the run reads facts
  StringList recordedFolders_;            // folder-only mode, in walk order
  FactsList recordedFacts_;               // of recordedFolders_, where the run reads facts
  std::size_t rootLength_ = 0;            // bytes of the root text, cut off for relative names
  std::vector<UnreadableFolder> unreadable_;
  std::size_t dotFoldersNotEntered_ = 0;
  bool countsTotals_ = false;                // this run sums the folders' files
  FolderTotalsByPath totals_;                // of the recorded folders
  std::vector<platform::FolderId> descent_;  // folders being walked, root first
  listing::FolderReadAhead* readAhead_ = nullptr;  // the running walk's, while it runs
  WalkRules rules_;                          // which sub-folders this run enters
  std::optional<NameFilter> filter_;         // the run's patterns and excludes
  std::vector<std::size_t> rootEnds_;        // recordedFolders_.size() at the end of each root's walk
  std::vector<std::size_t> entryEnds_;       // entries_.size() at the end of each root's part
  std::string patternText_;                  // the patterns as typed, for the progress
  std::string currentFolder_;                // the folder the walk began to read last
  std::string sortText_;                     // scratch for one entry on its way to the sort box
};

} // namespace trevik::listing

// The listing engine: the pre-order folder walk, the entry collector and the list assembly.
#include "listing/listing_engine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "listing/parallel.h"
#include "listing/read_ahead/folder_read_ahead.h"
#include "listing/sort_box.h"
#include "platform/separator.h"
#include "platform/spill_file.h"
#include "platform/terminal.h"

namespace trevik::listing {

namespace {

// A plain folder, with no further attribute bit: such entries are never listed.
constexpr std::uint32_t kPlainFolder = platform::kAttrDirectory;

bool IsSelfOrParent(std::string_view name) { return name == "." || name == ".."; }

// An entry's facts as the sort box carries them beside its name.
std::string_view CarriedBytes(const platform::EntryFacts& facts) {
  return std::string_view(reinterpret_cast<const char*>(&facts), sizeof facts);
}
platform::EntryFacts FromCarried(std::string_view carried) {
  platform::EntryFacts facts;
  if (carried.size() == sizeof facts) std::memcpy(&facts, carried.data(), sizeof facts);
  return facts;
}

// How many bytes of strings a sorted run holds before it goes to a
// temporary file: the sort box's own bound, or, for tests alone,
// TREVIK_TEST_SORT_RUN_BYTES (a whole number from 1 up), so that a small
// tree needs several runs in both front ends. No user is told of it.
std::size_t SortRunBytes() {
  const char* text = std::getenv("TREVIK_TEST_SORT_RUN_BYTES");
  if (text == nullptr || *text == '\0') return SortBoxStore::kDefaultSpillBytes;
  char* end = nullptr;
  const unsigned long long bytes = std::strtoull(text, &end, 10);
  if (*end != '\0' || bytes == 0) return SortBoxStore::kDefaultSpillBytes;
  return static_cast<std::size_t>(bytes);
}

// Clears a pointer when the scope is left, whichever way.
class ClearOnExit {
public:
  explicit ClearOnExit(listing::FolderReadAhead*& pointer) : pointer_(pointer) {}
  ~ClearOnExit() { pointer_ = nullptr; }
  ClearOnExit(const ClearOnExit&) = delete;
  ClearOnExit& operator=(const ClearOnExit&) = delete;

private:
  listing::FolderReadAhead*& pointer_;
};

} // namespace

void ListingEngine::Walk(std::string_view root, std::string_view pattern, const ListingOptions& options) {
  const std::string roots[] = {std::string(root)};
  const std::string patterns[] = {std::string(pattern)};
  Walk(roots, patterns, options);
}

void ListingEngine::Walk(std::span<const std::string> roots, std::span<const std::string> patterns,
                         const ListingOptions& options) {
  sortBox_.Clear();
  sortBox_.SetSpillBytes(SortRunBytes());
  options_ = options;
  sortBox_.CarryBytes(options_.readsFacts ? sizeof(platform::EntryFacts) : 0);
  // A sort, a run's spill and a reading back take seconds on a large list:
  // they give the host turns, and stop at the run's stop.
  sortBox_.SetTurns(SortTurns{[this](const SortProgress& progress) { SortTurn(progress); }, options_.stop});
  if (options_.sortList) sortBox_.SetSpillFolder(platform::SpillFile::FolderFor(options_.spillBeside));
  recordedFolders_.clear();
  recordedFacts_.clear();
  facts_.clear();
  rootEnds_.clear();
  entryEnds_.clear();
  unreadable_.clear();
  dotFoldersNotEntered_ = 0;
  totals_.clear();
  descent_.clear();
  entries_.clear();
  letGo_ = 0;
  currentFolder_.clear();
  // The status line names every pattern, as the run looks for them all.
  patternText_.clear();
  for (const std::string& pattern : patterns) {
    if (&pattern != &patterns.front()) patternText_.push_back(' ');
    patternText_.append(pattern);
  }
  step_ = EngineStep::Walking;

  filter_.emplace(std::vector<std::string>(patterns.begin(), patterns.end()), options_.excludes);
  // One value for the walk and its read-ahead, which plans by a copy of it.
  rules_ = WalkRules(options_.folderLinks == FolderLinks::Follow, options_.maxDepth, options_.excludes,
                     options_.entersDotFolders);
  const bool descends = options_.recurse == Recurse::Yes && options_.maxDepth.value_or(1) > 0;
  countsTotals_ = options_.countsFolderTotals && descends;
  for (std::size_t index = 0; index < roots.size() && !Cancelled(); ++index) {
    if (index > 0 && options_.sortList) {
      // Each root's part is sorted on its own, before the next one fills the
      // box, so that the parts keep the order of the roots.
      step_ = EngineStep::Sorting;
      host_.Sorting();
      ReadBackSortBox();
      entryEnds_.push_back(letGo_ + entries_.size());
      step_ = EngineStep::Walking;
    }
    rootLength_ = roots[index].size();
    descent_.clear();
    // At most that many folders read at once: as many as there are cores
    // besides the walk's own to begin with, more while the reads wait on the
    // file system. With workers, the walk's thread reads none itself but
    // waits for them, giving its host turns, so that a cancel never waits
    // for a share's answer. One at a time, and for a walk of one folder,
    // the walk reads each folder itself, as it comes to it.
    const unsigned most = options_.readThreads == 0 ? kMostReadsAtOnce : options_.readThreads;
    const unsigned mostWorkers = descends && most > 1 ? most : 0;
    const unsigned workers = std::min(mostWorkers, std::max(2u, MachineThreads()) - 1);
    listing::FolderReadAhead readAhead(workers, rules_, {}, mostWorkers,
                                       options_.readsFacts ? std::optional<NameFilter>(*filter_) : std::nullopt,
                                       countsTotals_);
    readAhead.WhileWaiting([this] { host_.ProcessEventsWhileWaiting(); });
    readAhead_ = &readAhead;
    const ClearOnExit clear(readAhead_);
    // The reads ahead stop the moment the run's stop is requested, on the
    // thread that requests it, which is the walk's own, in one of its turns.
    const std::stop_callback stopReads(options_.stop, [&readAhead] { readAhead.Stop(); });
    SearchFolder(roots[index], 0, std::nullopt);
    rootEnds_.push_back(recordedFolders_.size());
    if (!options_.sortList) entryEnds_.push_back(letGo_ + entries_.size());
  }
}

void ListingEngine::AssembleList(ListKind kind) {
  if (Cancelled() && options_.sortList) {
    // A stopped run writes no list: sorting it would only keep the user
    // waiting for the stop, the longer the more it collected, and so would
    // freeing it piece by piece; the next walk, Release() or the process's
    // end takes it back.
  } else if (kind == ListKind::Folders) {
    AssembleFolderList();
  } else if (options_.sortList) {
    step_ = EngineStep::Sorting;
    host_.Sorting();
    ReadBackSortBox();
    entryEnds_.push_back(letGo_ + entries_.size());
  }
  step_ = EngineStep::Idle;
}

std::string_view ListingEngine::CurrentFolder() const { return currentFolder_; }

GivenEntries ListingEngine::LetGoOfEntries() {
  letGo_ += entries_.size();
  GivenEntries given{std::move(entries_), std::move(facts_)};
  entries_.clear();
  facts_.clear();
  return given;
}

void ListingEngine::Release() {
  // Swapped with empty ones: clear() alone keeps the capacity.
  entries_ = StringList();
  recordedFolders_ = StringList();
  facts_ = FactsList();
  recordedFacts_ = FactsList();
  totals_ = FolderTotalsByPath();
  std::vector<platform::FolderId>().swap(descent_);
  std::string().swap(sortText_);
  sortBox_.Clear();
}

void ListingEngine::AssembleFolderList() {
  // The entries that the walk collected are not part of a folder list.
  entries_.clear();
  facts_.clear();
  entryEnds_.clear();
  if (options_.sortList) {
    // The collected entries go too: the box is the folders' sorter now, one
    // root's folders at a time.
    step_ = EngineStep::Sorting;
    host_.Sorting();
    listing::SortBox& box = sortBox_;
    box.Clear();
    std::size_t from = 0;
    for (const std::size_t end : rootEnds_) {
      try {
        for (std::size_t i = from; i < end; ++i) {
          if (options_.readsFacts)
            box.Add(recordedFolders_[i].Joined(sortText_), CarriedBytes(recordedFacts_[i]));
          else
            box.Add(recordedFolders_[i].Joined(sortText_));
        }
      } catch (const SortStopped&) {
        // Stopped in a spill's turn: no list is made, as after a walk
        // that was stopped.
        box.Clear();
        return;
      }
      from = end;
      ReadBackSortBox();
      if (Cancelled()) return;
      entryEnds_.push_back(letGo_ + entries_.size());
    }
    recordedFolders_.clear();
    recordedFacts_.clear();
    return;
  }
  entries_ = std::move(recordedFolders_);
  recordedFolders_.clear();
  facts_ = std::move(recordedFacts_);
  recordedFacts_.clear();
  entryEnds_ = rootEnds_;
}

namespace {
// How many sorted strings are read back between two looks at whether the
// process was asked to stop.
constexpr std::size_t kItemsPerStopLook = 16384;
// How many sorted entries are read back before the host may take them.
constexpr std::size_t kSortedEntriesTogether = 16384;
} // namespace

void ListingEngine::ReadBackSortBox() {
  listing::SortBox& box = sortBox_;
  const std::size_t count = box.Count();
  // A sort stops where the process was asked to stop, as it gives no turn
  // to take the request; the host takes it now, and a cancel ends the list
  // there. A request that cancels nothing sorts again.
  for (bool sorted = count == 0; !sorted;) {
    try {
      (void)box.Item(0);
      sorted = true;
    } catch (const SortStopped&) {
      host_.ProcessEventsWhileWaiting();
      if (Cancelled()) {
        box.Clear();
        return;
      }
      // A host that takes no interrupt leaves it pending: the sort then
      // runs whole, as it did before interrupts could stop it.
      if (platform::InterruptPending()) box.StopAtInterrupts(false);
    }
  }
  box.StopAtInterrupts(true);
  // The sorted strings are still held while the list is made of them: the
  // list takes the memory that the sort's keys and the walk gave back.
  entries_.TakeBlocksFromHeap();
  // A cancel while the part is read leaves the list without any of it (of
  // what the host let go of, nothing is written after a cancel either).
  const std::size_t partStart = letGo_ + entries_.size();
  const auto dropPart = [this, partStart, &box] {
    const std::size_t keep = partStart > letGo_ ? partStart - letGo_ : 0;
    entries_.truncate(keep);
    facts_.truncate(std::min(keep, facts_.size()));
    box.Clear();
  };
  for (std::size_t index = 0; index < count; ++index) {
    // So is the reading back of a large list, with the same turn.
    if (index % kItemsPerStopLook == 0 && platform::InterruptPending()) {
      host_.ProcessEventsWhileWaiting();
      if (Cancelled()) return dropPart();
    }
    // The host may take what was read back so far, and let go of it, so
    // that the sorted list is never held whole either.
    if (index % kSortedEntriesTogether == 0 && index != 0) {
      host_.SortedEntriesRead();
      if (Cancelled()) return dropPart();
    }
    // Split again at the last separator: sorted entries of one folder mostly
    // follow one another, and then share its path in the list.
    std::string_view item;
    try {
      const SortBox::Carrying got = box.ItemCarrying(index);
      item = got.item;
      if (options_.readsFacts) facts_.push_back(FromCarried(got.carried));
    } catch (const SortStopped&) {
      // Only the run's stop, in one of the reading's turns.
      return dropPart();
    }
    const std::size_t cut = item.rfind(platform::kFolderSeparator);
    const std::size_t headSize = cut == std::string_view::npos ? 0 : cut + 1;
    entries_.push_back(item.substr(0, headSize), item.substr(headSize));
  }
  // A full second copy of the list would otherwise stay in the box until the
  // next run.
  box.Clear();
}

void ListingEngine::SortTurn(const SortProgress& progress) {
  // A run spilled during the walk is not the list's sort: the status line
  // keeps the folder being read.
  if (!progress.spilling) host_.SortProgress(progress.done, progress.total);
  host_.ProcessEventsWhileWaiting();
}

TreeTotal ListingEngine::SearchFolder(const std::string& path, std::size_t depth,
                                      std::optional<std::uint32_t> parentAttributes) {
  TreeTotal tree;
  // Room first, so that running out of memory here leaves the previous
  // folder's text whole for CurrentFolder().
  currentFolder_.reserve(path.size());
  currentFolder_.assign(path);
  host_.Searching(currentFolder_, patternText_);
  host_.ProcessEvents();
  if (Cancelled()) return tree;

  SubFolders subFolders;
  std::uint32_t ownAttributes = 0;
  std::size_t recordedBefore = 0;
  {
    // Scoped so that no descriptor stays open per level of the descent.
    listing::WalkedFolder reader(*readAhead_, path, parentAttributes);
    // A cancel given while the walk waited for the folder's opening: the
    // folder is neither read nor named.
    if (Cancelled()) return tree;
    if (!reader.IsOpen()) {
      unreadable_.push_back(UnreadableFolder{path, reader.Error()});
      return tree;
    }
    descent_.push_back(reader.Id());
    ownAttributes = reader.OwnAttributes();
    recordedBefore = recordedFolders_.size();
    ListFolderEntries(reader, path, depth, subFolders);
    if (countsTotals_ && !Cancelled()) tree = reader.TakeFileTotal();
    if (Cancelled()) {
      // The walk unwinds, but a folder with sub-folders still gives the one
      // turn to events that comes before its first descent; only whether there
      // is one is needed, so the rest of the read stops at the first.
      if (options_.recurse == Recurse::Yes && subFolders.empty()) {
        while (subFolders.empty() && reader.Next()) GatherSubFolder(reader, depth, subFolders);
      }
    } else if (!reader.Error().empty()) {
      // What was read before the failure stands; the folder is named so that
      // the list is not taken for complete.
      unreadable_.push_back(UnreadableFolder{path, reader.Error()});
    }
  }

  if (options_.recurse == Recurse::Yes) {
    std::string child;
    for (std::size_t index = 0; index < subFolders.names.size(); ++index) {
      host_.ProcessEvents();
      if (Cancelled()) break;
      child.assign(path);
      subFolders.names[index].AppendTo(child);
      child.append(platform::kFolderSeparatorText);
      // The ".." of a real sub-folder is this folder; that of a folder reached
      // through a link is wherever the link leads, and is read there.
      TreeTotal below = SearchFolder(
          child, depth + 1, subFolders.throughLink[index] ? std::nullopt : std::optional<std::uint32_t>(ownAttributes));
      // What a link leads to is not below this folder, as du counts it.
      if (!subFolders.throughLink[index]) tree.AddTree(std::move(below));
    }
  }
  descent_.pop_back();
  if (countsTotals_ && !Cancelled()) {
    // The sub-trees the walk leaves out are still below the folder: read for
    // their totals alone, the only reads beyond the walk's.
    std::string child;
    // They end at the run's stop as the walk does, on a share between two
    // requests.
    for (const std::string& name : subFolders.unentered) {
      child.assign(path);
      child.append(name);
      tree.AddTree(ReadTreeTotal(child, nullptr, options_.stop));
    }
    if (recordedFolders_.size() > recordedBefore && !Cancelled()) totals_[path] = tree.total;
  }
  return tree;
}

void ListingEngine::GatherSubFolder(const listing::WalkedFolder& reader, std::size_t depth,
                                    SubFolders& subFolders) {
  // A plain file is ruled out before the stat that the attribute word may
  // cost.
  if (!reader.MayBeFolder()) return;
  const std::string_view name = reader.Name();
  if (!rules_.Enters(name, reader.Attributes(), depth)) {
    const std::uint32_t attributes = reader.Attributes();
    if (countsTotals_ && (attributes & platform::kAttrDirectory) != 0 &&
        (attributes & platform::kAttrSymbolicLink) == 0 && !IsSelfOrParent(name))
      subFolders.unentered.emplace_back(name);
    // Whole sub-trees left out by a rule the user may not know of: counted,
    // so that the front end can say so.
    if (options_.recurse == Recurse::Yes && rules_.LeftOutForItsDot(name, reader.Attributes(), depth))
      ++dotFoldersNotEntered_;
    return;
  }
  const bool throughLink = (reader.Attributes() & platform::kAttrSymbolicLink) != 0;
  // A real folder that loops back (a bind mount) is not read for the totals
  // either: it would never end.
  if (WalkRules::LoopsBack(reader.EntryFolderId(), descent_)) return;
  subFolders.names.push_back(name);
  subFolders.throughLink.push_back(throughLink);
}

void ListingEngine::ListFolderEntries(listing::WalkedFolder& reader, const std::string& path, std::size_t depth,
                                      SubFolders& subFolders) {
  const NameFilter& filter = *filter_;
  const bool listsEverything = filter.ListsEverything();
  const std::string_view head = options_.relativeNames ? std::string_view(path).substr(std::min(rootLength_, path.size()))
                                                      : std::string_view(path);
  bool recorded = false;
  bool headGiven = false;  // the folder's head is the list's last one
  while (reader.Next()) {
    GatherSubFolder(reader, depth, subFolders);
    const std::string_view name = reader.Name();
    if (!listsEverything && !filter.Lists(name)) continue;

    host_.ProcessEvents();
    if (Cancelled()) return;

    if (reader.MayBeFolder() && reader.Attributes() == kPlainFolder) {
      // Recorded once per folder, at the moment its entries are collected, so
      // the recorded folders are in walk order.
      if (!recorded) {
        recordedFolders_.push_back(path);
        if (options_.readsFacts) recordedFacts_.push_back(reader.OwnFacts());
        recorded = true;
      }
      continue;
    }
    // The folder itself and its parent, never entries of it: a read-only or
    // system folder's "." and ".." carry its words and would otherwise be
    // listed like files. They still record the folder above, as before.
    if (IsSelfOrParent(name)) continue;
    if (options_.sortList) {
      sortText_.assign(head);
      sortText_.append(name);
      try {
        if (options_.readsFacts)
          sortBox_.Add(sortText_, CarriedBytes(reader.Facts()));
        else
          sortBox_.Add(sortText_);
      } catch (const SortStopped&) {
        // The run was stopped in one of a spill's turns: the walk ends
        // as at any other cancel.
        return;
      }
      continue;
    }
    if (options_.readsFacts) facts_.push_back(reader.Facts());
    if (headGiven && !entries_.empty()) {
      // Empty again only where the run let go of the entries in the turn
      // above: the head is given anew.
      entries_.push_back_same_head(name);
    } else {
      entries_.push_back(head, name);
      headGiven = true;
    }
  }
}

} // namespace trevik::listing

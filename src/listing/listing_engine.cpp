// The listing engine: the pre-order folder walk, the entry collector and the list assembly.
#include "listing/listing_engine.h"

#include <algorithm>

#include "platform/separator.h"
#include "platform/sort_box.h"
#include "platform/wildcard.h"

namespace trevik::listing {

namespace {

// A plain folder, with no further attribute bit: such entries are never listed.
constexpr std::uint32_t kPlainFolder = platform::kAttrDirectory;

} // namespace

void ListingEngine::MakeList(std::string_view root, std::string_view pattern, const ListingOptions& options) {
  host_.SortBox().Clear();
  options_ = options;
  cancelled_ = false;
  recordedFolders_.clear();
  rootLength_ = root.size();
  unreadable_.clear();
  descent_.clear();
  entries_.clear();
  status_.clear();
  patternText_.assign(pattern);
  step_ = EngineStep::Walking;

  const platform::WildcardPattern compiled(pattern);
  SearchFolder(std::string(root), compiled, std::nullopt);

  // Asked only now: a change the user makes during the walk takes effect.
  if (host_.FolderOnlyChosen()) {
    AssembleFolderList();
  } else if (options_.sortList) {
    step_ = EngineStep::Sorting;
    host_.SetStatus("", kSortingStatus);
    ReadBackSortBox();
  }
  step_ = EngineStep::Idle;
}

std::string_view ListingEngine::CurrentFolder() const {
  // The searching text begins with the folder; only the pattern follows it.
  return std::string_view(status_).substr(0, status_.size() - std::min(status_.size(), patternText_.size()));
}

void ListingEngine::Release() {
  // Swapped with empty ones: clear() alone keeps the capacity.
  entries_ = StringList();
  recordedFolders_ = StringList();
  std::vector<platform::FolderId>().swap(descent_);
  std::string().swap(sortText_);
  host_.SortBox().Clear();
}

void ListingEngine::AssembleFolderList() {
  // The entries that the walk collected are not part of a folder list.
  entries_.clear();
  if (options_.sortList) {
    // The collected entries go too: the box is the folders' sorter now.
    step_ = EngineStep::Sorting;
    host_.SetStatus("", kSortingStatus);
    platform::SortBox& box = host_.SortBox();
    box.Clear();
    for (std::size_t i = 0; i < recordedFolders_.size(); ++i) box.Add(recordedFolders_[i]);
    recordedFolders_.clear();
    ReadBackSortBox();
    return;
  }
  entries_ = std::move(recordedFolders_);
  recordedFolders_.clear();
}

void ListingEngine::ReadBackSortBox() {
  platform::SortBox& box = host_.SortBox();
  entries_.clear();
  const std::size_t count = box.Count();
  for (std::size_t index = 0; index < count; ++index) entries_.push_back(box.Item(index));
  // A full second copy of the list would otherwise stay in the box until the
  // next run.
  box.Clear();
}

void ListingEngine::CancelListing() {
  host_.SetStatus("", "");
  cancelled_ = true;
  host_.SetDefaultPointer();
}

bool ListingEngine::OnDescentChain(const platform::FolderId& id) const {
  return std::find(descent_.begin(), descent_.end(), id) != descent_.end();
}

void ListingEngine::SearchFolder(const std::string& path, const platform::WildcardPattern& pattern,
                                 std::optional<std::uint32_t> parentAttributes) {
  // Room first, so that running out of memory here leaves the previous
  // folder's text whole for CurrentFolder().
  status_.reserve(path.size() + patternText_.size());
  status_.assign(path);
  status_.append(patternText_);
  host_.SetStatus(status_, kSearchingSuffix);
  host_.ProcessEvents();
  if (cancelled_) return;

  SubFolders subFolders;
  std::uint32_t ownAttributes = 0;
  {
    // Scoped so that no descriptor stays open per level of the descent.
    platform::FolderReader reader(path, parentAttributes);
    if (!reader.IsOpen()) {
      unreadable_.push_back(UnreadableFolder{path, reader.Error()});
      return;
    }
    descent_.push_back(reader.Id());
    ownAttributes = reader.OwnAttributes();
    ListFolderEntries(reader, path, pattern, subFolders);
    if (cancelled_) {
      // The walk unwinds, but a folder with sub-folders still gives the one
      // turn to events that comes before its first descent; only whether there
      // is one is needed, so the rest of the read stops at the first.
      if (options_.recurse == Recurse::Yes && subFolders.empty()) {
        while (subFolders.empty() && reader.Next()) GatherSubFolder(reader, subFolders);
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
      if (cancelled_) break;
      child.assign(path);
      child.append(subFolders.names[index]);
      child.append(platform::kFolderSeparatorText);
      // The ".." of a real sub-folder is this folder; that of a folder reached
      // through a link is wherever the link leads, and is read there.
      SearchFolder(child, pattern,
                   subFolders.throughLink[index] ? std::nullopt : std::optional<std::uint32_t>(ownAttributes));
    }
  }
  descent_.pop_back();
}

void ListingEngine::GatherSubFolder(const platform::FolderReader& reader, SubFolders& subFolders) const {
  const std::string_view name = reader.Name();
  // Dot names are never entered: ".", "..", and every hidden folder. A plain
  // file is ruled out without a stat.
  if (name.empty() || name.front() == '.' || !reader.MayBeFolder()) return;
  if ((reader.Attributes() & platform::kAttrDirectory) == 0) return;
  const bool throughLink = (reader.Attributes() & platform::kAttrSymbolicLink) != 0;
  if (throughLink && options_.folderLinks == FolderLinks::ListOnly) return;
  // A folder whose identity cannot be read (it vanished, or it cannot be
  // examined) is entered all the same: its own read then succeeds or records
  // it as unreadable, which is better than leaving it out unnamed.
  const std::optional<platform::FolderId> id = reader.EntryFolderId();
  if (id && OnDescentChain(*id)) return;  // a loop back to a folder being walked
  subFolders.names.push_back(name);
  subFolders.throughLink.push_back(throughLink);
}

void ListingEngine::ListFolderEntries(platform::FolderReader& reader, const std::string& path,
                                      const platform::WildcardPattern& pattern, SubFolders& subFolders) {
  const bool matchesEverything = pattern.MatchesEverything();
  const std::string_view head = options_.relativeNames ? std::string_view(path).substr(std::min(rootLength_, path.size()))
                                                      : std::string_view(path);
  bool recorded = false;
  while (reader.Next()) {
    GatherSubFolder(reader, subFolders);
    const std::string_view name = reader.Name();
    if (!matchesEverything && !pattern.Matches(name)) continue;

    host_.ProcessEvents();
    if (cancelled_) return;

    if (reader.MayBeFolder() && reader.Attributes() == kPlainFolder) {
      // Recorded once per folder, at the moment its entries are collected, so
      // the recorded folders are in walk order.
      if (!recorded) {
        recordedFolders_.push_back(path);
        recorded = true;
      }
      continue;
    }
    if (options_.sortList) {
      sortText_.assign(head);
      sortText_.append(name);
      host_.SortBox().Add(sortText_);
    } else {
      entries_.push_back(head, name);
    }
  }
}

} // namespace trevik::listing

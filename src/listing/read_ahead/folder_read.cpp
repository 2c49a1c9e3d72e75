// Reading one planned folder a chunk at a time: its opening, each entry, the sub-folders it plans, its end.
#include "listing/read_ahead/folder_read.h"

#include <chrono>
#include <string_view>

#include "platform/separator.h"

namespace trevik::listing::read_ahead {

using platform::FolderReader;

namespace {

// A folder's sub-folders are planned together once it is read whole, one
// take of the plan's lock for them all; but where its read has gone on this
// long since it began or since the last planning, each waits on the file
// system (a share's round trip per sub-folder entry examined, a cold disk),
// and those found so far are planned at once, so that the tree's levels are
// read in flight together instead of one after the other. A warm local
// folder is read whole well within this.
constexpr auto kPlanEarlyAfter = std::chrono::microseconds(200);

// Opens the folder. False only for a worker that found no descriptor free;
// the walk waits for one, then takes the failure.
bool Open(Shared& shared, PlannedFolder& folder, Reader who) {
  const std::string_view name =
      std::string_view(folder.path).substr(folder.nameOffset, folder.path.size() - folder.nameOffset - 1);
  const platform::HeldFolder* parent = folder.parentHandle ? folder.parentHandle->folder.get() : nullptr;
  folder.plannedAt = std::chrono::steady_clock::now();
  auto reader = std::make_unique<FolderReader>(folder.path, folder.parentAttributes, parent, name);
  // Out of descriptors, a folder is not unreadable: one is free again as soon
  // as a worker has read its folder, or an output is done with its own.
  for (int tries = 0; !reader->IsOpen() && reader->OutOfDescriptors(); ++tries) {
    if (who == Reader::Worker) return false;
    if (tries == kWalkDescriptorTries) break;
    shared.descriptors.WaitForOne();
    reader = std::make_unique<FolderReader>(folder.path, folder.parentAttributes, parent, name);
  }
  folder.parentHandle.reset();
  folder.opened = reader->IsOpen();
  if (folder.opened) {
    shared.descriptors.Took();
    folder.id = reader->Id();
    folder.ownAttributes = reader->OwnAttributes();
    if (shared.factsOf) folder.ownFacts = reader->OwnFacts();
    folder.chain.push_back(folder.id);
  } else {
    folder.openError = reader->Error();
  }
  folder.reader = std::move(reader);
  folder.openKnown.store(true);
  return true;
}

void CloseReader(Shared& shared, PlannedFolder& folder) {
  if (!folder.reader) return;
  const bool open = folder.reader->IsOpen();
  folder.reader.reset();
  if (open) shared.descriptors.Freed();
}

void WakeWalk(Shared& shared, PlannedFolder& folder) {
  // Paired with the walk's own store of walkWaits before it looks again:
  // one of the two sees the other.
  if (folder.walkWaits.load()) shared.signals.WakeWalk();
}

// Plans the folder's children not yet planned, each opened relative to
// `held` where there is one.
void PlanChildren(Shared& shared, PlannedFolder& folder, const std::shared_ptr<HeldParent>& held) {
  const std::size_t from = folder.planned;
  if (from == folder.children.size()) return;
  folder.planned = folder.children.size();
  if (shared.signals.stopping.load(std::memory_order_relaxed) || folder.release->Released()) return;
  // Set before a worker can take them, under the lock that it takes them by.
  for (std::size_t k = from; k < folder.children.size(); ++k) folder.children[k]->parentHandle = held;
  shared.plan.Add(folder.children, from);
}

// Plans the sub-folders found so far while the read goes on, opened
// relative to a second descriptor of the folder.
void PlanEarly(Shared& shared, PlannedFolder& folder) {
  if (!folder.sharedHeld && folder.reader && shared.MayHold()) {
    if (platform::HeldFolderHandle held = folder.reader->Share()) {
      shared.descriptors.Took();
      folder.sharedHeld = std::make_shared<HeldParent>(std::move(held), shared.descriptors);
    }
  }
  PlanChildren(shared, folder, folder.sharedHeld);
  folder.plannedAt = std::chrono::steady_clock::now();
}

// Adds the sub-folder `name` of `folder` to its children, in walk order.
void AddChild(Shared& shared, PlannedFolder& folder, std::string_view name, std::uint32_t attributes,
              const std::optional<platform::FolderId>& id) {
  std::shared_ptr<PlannedFolder> child = shared.NewFolder();
  child->path = folder.path;
  child->nameOffset = folder.path.size();
  child->expectedId = id;
  child->path.append(name);
  child->path.append(platform::kFolderSeparatorText);
  // The ".." of a real sub-folder is this folder; that of a folder reached
  // through a link is wherever the link leads.
  if ((attributes & platform::kAttrSymbolicLink) == 0) child->parentAttributes = folder.ownAttributes;
  child->release = std::make_shared<Release>();
  child->release->parent = folder.release;
  child->chain = folder.chain;
  child->key.reserve(folder.key.size() + 1);
  child->key = folder.key;
  child->key.push_back(static_cast<std::uint32_t>(folder.children.size()));
  folder.children.push_back(std::move(child));
}

// The entry in hand of a folder, as the chunk keeps it: its name, and for
// one that may be a folder its attribute word, and for one the walk's rules
// enter its identity, planned as a sub-folder unless it loops back.
Entry KeepEntry(Shared& shared, PlannedFolder& folder, FolderReader& reader, ChunkDraft& draft, Reader who) {
  const std::string_view name = reader.Name();
  Entry entry{static_cast<std::uint32_t>(draft.names.size()), static_cast<std::uint32_t>(name.size()), 0, kNoId,
              reader.MayBeFolder()};
  draft.names.append(name);
  if (!entry.mayBeFolder) return entry;
  entry.attributes = reader.Attributes();
  if (!shared.rules.Enters(name, entry.attributes, folder.key.size())) return entry;
  const std::optional<platform::FolderId> id = reader.EntryFolderId();
  if (id) {
    entry.idIndex = static_cast<std::uint32_t>(draft.ids.size());
    draft.ids.push_back(*id);
  }
  if (WalkRules::LoopsBack(id, folder.chain)) return entry;
  AddChild(shared, folder, name, entry.attributes, id);
  if (who == Reader::Worker && std::chrono::steady_clock::now() - folder.plannedAt >= kPlanEarlyAfter)
    PlanEarly(shared, folder);
  return entry;
}

// Whether the walk lists the entry, and so wants its facts: the names its
// filter passes, but for the folder itself, its parent and the plain
// folders, which are never listed.
bool ListsFacts(const NameFilter& filter, const ChunkDraft& draft, const Entry& entry) {
  const std::string_view name(draft.names.data() + entry.nameOffset, entry.nameLength);
  if (name == "." || name == "..") return false;
  if (entry.mayBeFolder && entry.attributes == platform::kAttrDirectory) return false;
  return filter.ListsEverything() || filter.Lists(name);
}

// Whether the entry in hand may be a regular file, which the folder's total
// examines: one the read's type word says is no folder and no link, or one
// whose attribute word (examined already, as it may be a folder) says file.
bool MayBeFile(const Entry& entry) {
  if (!entry.mayBeFolder) return true;
  return (entry.attributes & platform::kAttrRegularFile) != 0 &&
         (entry.attributes & platform::kAttrSymbolicLink) == 0;
}

// Fills `draft` with the folder's next entries; true when the folder's read
// has ended (its last entry, or its failure, is in).
bool FillDraft(Shared& shared, PlannedFolder& folder, ChunkDraft& draft, Reader who) {
  FolderReader& reader = *folder.reader;
  const bool worker = who == Reader::Worker;
  draft.Clear();
  if (!folder.opened) return true;
  while (draft.entries.size() < kEntriesPerChunk) {
    if (worker && shared.StopsReading(folder)) return false;
    if (!reader.Next()) return true;
    // Its one writer is the holder.
    folder.progress.store(folder.progress.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    // The entry's examination would be one more request, which a process
    // that ends waits for: after Stop() nobody reads this folder on, so the
    // entry in hand may go unexamined and unkept.
    if (worker && reader.MayBeFolder() && shared.StopsReading(folder)) return false;
    const Entry entry = KeepEntry(shared, folder, reader, draft, who);
    draft.entries.push_back(entry);
    const bool listsFacts = shared.factsOf && ListsFacts(*shared.factsOf, draft, entry);
    if (shared.countsFiles && MayBeFile(entry)) {
      // One examination for the total and the listed entry's facts both.
      const platform::FileFacts facts = reader.FactsWithIdentity();
      folder.files.AddFile(facts);
      if (shared.factsOf) draft.facts.push_back(listsFacts ? platform::KeptFacts(facts) : platform::EntryFacts{});
    } else if (shared.factsOf) {
      draft.facts.push_back(listsFacts ? reader.Facts() : platform::EntryFacts{});
    }
    // The walk's own read hands over each entry that cost an examination
    // at once: on a share each is a round trip, and between two the walk
    // gives its turn to events, so that a cancel is not kept waiting.
    if (!worker && entry.mayBeFolder) return false;
  }
  return false;
}

// Hands the chunk in `draft` to the walk, after the folder's others.
void Publish(Shared& shared, PlannedFolder& folder, const ChunkDraft& draft) {
  if (draft.entries.empty()) return;
  Chunk* published = Chunk::Make(draft);
  if (folder.counted) shared.store.Stored(published->Bytes(), false);
  if (folder.last == nullptr)
    folder.first.store(published);
  else
    folder.last->next.store(published);
  folder.last = published;
}

// The folder is read to its end: its sub-folders left go to the workers,
// and the walk learns that no more entries come.
void EndRead(Shared& shared, PlannedFolder& folder) {
  FolderReader& reader = *folder.reader;
  if (folder.opened) folder.readError = reader.Error();
  // Kept open for the sub-folders, which then cost one lookup each (unless
  // it is held already for those planned while it was read).
  std::shared_ptr<HeldParent> held;
  if (folder.planned < folder.children.size() && !folder.sharedHeld && folder.opened && folder.readError.empty() &&
      shared.MayHold()) {
    platform::HeldFolderHandle handle = reader.Hold();
    folder.reader.reset();
    if (handle)
      // The reader's descriptor is the held folder's now.
      held = std::make_shared<HeldParent>(std::move(handle), shared.descriptors);
    else
      shared.descriptors.Freed();
  }
  CloseReader(shared, folder);
  // The walk, which wants them only after the folder's last entry, finds
  // the list complete whichever were planned before.
  PlanChildren(shared, folder, held ? held : folder.sharedHeld);
  folder.sharedHeld.reset();
  folder.holder.store(Holder::Done);
  folder.done.store(true);
  WakeWalk(shared, folder);
}

} // namespace

void ReadChunk(Shared& shared, PlannedFolder& folder, ChunkDraft& draft, Reader who) {
  // Only a worker's opening can fail for want of a descriptor, and a worker
  // opens before it reads.
  if (!folder.openKnown.load() && !Open(shared, folder, who)) return;
  const bool ended = FillDraft(shared, folder, draft, who);
  Publish(shared, folder, draft);
  if (ended)
    EndRead(shared, folder);
  else
    WakeWalk(shared, folder);
}

void CloseFolder(Shared& shared, PlannedFolder& folder) { CloseReader(shared, folder); }

} // namespace trevik::listing::read_ahead

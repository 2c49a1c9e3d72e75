// One folder as the walk reads it: taken from a worker's read ahead, or read here and now.
#include "listing/read_ahead/folder_read_ahead.h"

#include "listing/read_ahead/folder_read.h"
#include "listing/read_ahead/shared.h"
#include "listing/read_ahead/walk_frames.h"
#include <utility>

namespace trevik::listing {

using platform::FolderId;
using platform::FolderReader;
using read_ahead::Chunk;
using read_ahead::Entry;
using read_ahead::Holder;
using read_ahead::PlannedFolder;
using read_ahead::WalkFrames;

namespace {

const std::string kNoError;

} // namespace

struct WalkedFolder::Impl {
  read_ahead::Shared* shared = nullptr;
  WalkFrames* frames = nullptr;
  std::optional<FolderReader> direct;  // the folder read here and now, as without workers
  TreeTotal directFiles;               // of the folder read here, where the read counts files

  std::shared_ptr<PlannedFolder> folder;
  bool cut = false;  // given up at a Stop(): no more entries come
  const std::string* error = nullptr;
  Chunk* chunk = nullptr;    // the chunk of the current entry; null before the first
  std::size_t position = 0;  // of the current entry in chunk

  const Entry& Current() const { return chunk->At(position); }
  // The chunk after the current one (the first when there is none yet), or
  // null when there is none yet.
  Chunk* Following() const { return chunk == nullptr ? folder->first.load() : chunk->next.load(); }
  bool TakePlanned(const std::string& path, std::optional<std::uint32_t> parentAttributes);
  bool AwaitOpening(bool& readHere);
  bool ReadsAgain() const;
  void ReadDirect(const std::string& path, std::optional<std::uint32_t> parentAttributes);
  bool NextFromFolder();
  bool AwaitChunk();
  void ThrowIfOutOfMemory() const {
    if (shared->signals.outOfMemory.load()) throw std::bad_alloc();
  }
};

// Waits for a worker to open the planned folder; the walk reads it itself
// where a worker found no descriptor free (`readHere`). False when a Stop()
// ended the wait.
bool WalkedFolder::Impl::AwaitOpening(bool& readHere) {
  // Not read here even when no worker has come to it yet: on a share the
  // opening alone is two round trips, which no turn could cut short. The
  // next worker takes it, whatever the store holds.
  const bool untaken = folder->holder.load() == Holder::Nobody;
  if (untaken) shared->plan.WalkWantsOne();
  const bool came = frames->Wait(
      *folder, [&] { return folder->openKnown.load() || folder->holder.load() == Holder::Parked; },
      WalkFrames::Grace::None);
  if (untaken) shared->plan.WalkWantsNone();
  ThrowIfOutOfMemory();
  if (!came) return false;
  // A worker found no descriptor free to open it with: the walk waits for
  // one itself.
  Holder parked = Holder::Parked;
  readHere = !folder->openKnown.load() && folder->holder.compare_exchange_strong(parked, Holder::Walk);
  if (readHere) read_ahead::ReadChunk(*shared, *folder, frames->draft, read_ahead::Reader::Walk);
  return true;
}

// The worker's opening shows whether it read the folder that the parent's
// read named, at no cost of a request here: one that the name no longer led
// to is read again by the walk, and one that could not be read is tried
// again, for the reason of the moment the walk comes to it. A folder deleted
// after a worker read it is listed as it was read.
bool WalkedFolder::Impl::ReadsAgain() const {
  return !folder->opened || (folder->expectedId && *folder->expectedId != folder->id);
}

// Takes the plan's read of the folder the walk opens; false where the walk
// reads it itself.
bool WalkedFolder::Impl::TakePlanned(const std::string& path, std::optional<std::uint32_t> parentAttributes) {
  folder = frames->Find(path, parentAttributes);
  if (!folder) return false;
  bool readHere = false;
  if (!folder->openKnown.load() && !AwaitOpening(readHere)) {
    cut = true;
    error = &kNoError;
    return true;
  }
  if (!readHere && ReadsAgain()) {
    folder->release->released.store(true);
    folder.reset();
    frames->DropCurrent();
    return false;
  }
  folder->walkIn.store(true);
  error = folder->opened ? &kNoError : &folder->openError;
  return true;
}

void WalkedFolder::Impl::ReadDirect(const std::string& path, std::optional<std::uint32_t> parentAttributes) {
  direct.emplace(path, parentAttributes);
  // The workers' descriptors come free as they finish their folders: the
  // walk waits for one rather than name the folder unreadable.
  for (int tries = 0; shared->pool.Running() > 0 && !direct->IsOpen() && direct->OutOfDescriptors() &&
                      tries < read_ahead::kWalkDescriptorTries;
       ++tries) {
    shared->descriptors.WaitForOne();
    direct.emplace(path, parentAttributes);
  }
}

WalkedFolder::WalkedFolder(FolderReadAhead& readAhead, const std::string& folderPath,
                           std::optional<std::uint32_t> parentAttributes)
    : impl_(std::make_unique<Impl>()) {
  Impl& d = *impl_;
  d.shared = readAhead.shared_.get();
  d.frames = readAhead.frames_.get();
  d.ThrowIfOutOfMemory();
  if (d.shared->pool.Running() > 0 && !d.shared->signals.stopping.load() && d.TakePlanned(folderPath, parentAttributes))
    return;
  d.ReadDirect(folderPath, parentAttributes);
}

WalkedFolder::~WalkedFolder() {
  // Its worker, if it still reads, reads on only for a walk that waits.
  if (impl_->folder) impl_->folder->walkIn.store(false);
}

bool WalkedFolder::IsOpen() const {
  if (impl_->cut) return false;
  return impl_->direct ? impl_->direct->IsOpen() : impl_->folder->opened;
}

const std::string& WalkedFolder::Error() const { return impl_->direct ? impl_->direct->Error() : *impl_->error; }

FolderId WalkedFolder::Id() const {
  if (impl_->cut) return {};
  return impl_->direct ? impl_->direct->Id() : impl_->folder->id;
}

std::uint32_t WalkedFolder::OwnAttributes() const {
  if (impl_->cut) return 0;
  return impl_->direct ? impl_->direct->OwnAttributes() : impl_->folder->ownAttributes;
}

// Waits until the folder has another chunk or its end, reading it here
// where a worker put it down. False when the walk gives it up.
bool WalkedFolder::Impl::AwaitChunk() {
  Holder holder = folder->holder.load();
  if (shared->signals.stopping.load() && (holder == Holder::Walk || holder == Holder::Parked)) {
    // Stopped: what no worker reads any more is not read here either.
    cut = true;
    return false;
  }
  if (holder == Holder::Walk ||
      (holder == Holder::Parked && folder->holder.compare_exchange_strong(holder, Holder::Walk))) {
    // The walk reads it itself: a worker found no descriptor to go on with.
    read_ahead::ReadChunk(*shared, *folder, frames->draft, read_ahead::Reader::Walk);
    return true;
  }
  const bool came = frames->Wait(
      *folder,
      [&] { return Following() != nullptr || folder->done.load() || folder->holder.load() == Holder::Parked; },
      WalkFrames::Grace::AfterStop);
  ThrowIfOutOfMemory();
  if (!came) cut = true;
  return came;
}

bool WalkedFolder::Impl::NextFromFolder() {
  if (chunk != nullptr && position + 1 < chunk->Size()) {
    ++position;
    return true;
  }
  ThrowIfOutOfMemory();
  Chunk* following = Following();
  while (following == nullptr && !folder->done.load()) {
    if (!AwaitChunk()) return false;
    following = Following();
  }
  // The last chunk may have come together with the end.
  if (following == nullptr) following = Following();
  if (following == nullptr) {
    // The end; a read that failed part way says so now.
    if (!folder->readError.empty()) error = &folder->readError;
    return false;
  }
  if (chunk != nullptr) {
    // What the walk has read it does not need again.
    folder->first.store(following);
    if (folder->counted) shared->store.Freed(chunk->Bytes(), false);
    Chunk::Free(chunk);
  }
  chunk = following;
  position = 0;
  return true;
}

bool WalkedFolder::Next() {
  Impl& d = *impl_;
  if (d.direct) {
    if (!d.direct->Next()) return false;
    if (d.shared->countsFiles) {
      const FolderReader& r = *d.direct;
      const std::uint32_t attributes = r.MayBeFolder() ? r.Attributes() : 0;
      if (!r.MayBeFolder() || ((attributes & platform::kAttrRegularFile) != 0 &&
                               (attributes & platform::kAttrSymbolicLink) == 0))
        d.directFiles.AddFile(r.FactsWithIdentity());
    }
    return true;
  }
  if (d.cut || !d.folder->opened) return false;
  return d.NextFromFolder();
}

std::string_view WalkedFolder::Name() const {
  const Impl& d = *impl_;
  if (d.direct) return d.direct->Name();
  if (d.chunk == nullptr) return {};
  return d.chunk->Name(d.Current());
}

bool WalkedFolder::MayBeFolder() const {
  const Impl& d = *impl_;
  if (d.direct) return d.direct->MayBeFolder();
  return d.chunk != nullptr && d.Current().mayBeFolder;
}

std::uint32_t WalkedFolder::Attributes() const {
  const Impl& d = *impl_;
  if (d.direct) return d.direct->Attributes();
  return d.chunk != nullptr ? d.Current().attributes : 0;
}

platform::EntryFacts WalkedFolder::Facts() const {
  const Impl& d = *impl_;
  if (!d.shared->factsOf) return {};
  if (d.direct) return d.direct->Facts();
  if (d.chunk == nullptr) return {};
  return d.chunk->Facts(d.position);
}

platform::EntryFacts WalkedFolder::OwnFacts() const {
  const Impl& d = *impl_;
  if (!d.shared->factsOf || d.cut) return {};
  return d.direct ? d.direct->OwnFacts() : d.folder->ownFacts;
}

TreeTotal WalkedFolder::TakeFileTotal() {
  Impl& d = *impl_;
  if (d.direct) return std::exchange(d.directFiles, TreeTotal{});
  // Complete once the walk has seen the folder's end, which its reader
  // published after the last count.
  if (d.folder == nullptr || d.cut) return {};
  return std::exchange(d.folder->files, TreeTotal{});
}

std::optional<FolderId> WalkedFolder::EntryFolderId() const {
  const Impl& d = *impl_;
  if (d.direct) return d.direct->EntryFolderId();
  if (d.chunk == nullptr || d.Current().idIndex == read_ahead::kNoId) return std::nullopt;
  return d.chunk->Id(d.Current().idIndex);
}

} // namespace trevik::listing

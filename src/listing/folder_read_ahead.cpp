// Folder reads ahead of a walk: a tree of planned folders read by worker threads, taken by the walk in its own order.
#include "listing/folder_read_ahead.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <new>
#include <queue>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/descriptor_limit.h"
#include "platform/separator.h"
#include "platform/address_space.h"
#include "platform/thread_clock.h"

namespace trevik::listing {

using platform::FolderId;
using platform::FolderReader;
using platform::HeldFolder;
using platform::kAttrDirectory;
using platform::kAttrSymbolicLink;
using platform::kFolderSeparator;
using platform::kFolderSeparatorText;

namespace {

// Entries are handed over in chunks: the walk can start on a large folder
// before it is read whole.
constexpr std::size_t kEntriesPerChunk = 512;
constexpr std::uint32_t kNoId = UINT32_MAX;

// Descriptors left to the walk's own reads, the outputs and their folders,
// the terminal and the libraries, whatever the workers do.
constexpr std::size_t kDescriptorsKept = 16;
// How long a read that found no descriptor free waits before it tries
// again, and how often: a worker then leaves the folder to the walk, and the
// walk, after about two seconds, names it unreadable.
constexpr auto kDescriptorWait = std::chrono::milliseconds(5);
constexpr int kWorkerDescriptorTries = 20;
constexpr int kWalkDescriptorTries = 400;
// Every read is measured to begin with, so that the first looks at how much
// the reads wait come after a few dozen reads, and a share gets its workers
// early in the run; each look that finds them not waiting measures half as
// often as before, down to one read in so many (a measure costs a few system
// calls), and one that finds them waiting measures every read again. So many
// measures are taken between two looks.
constexpr unsigned kMostReadsPerSample = 16;
constexpr unsigned kSamplesPerLook = 8;
// Blocked for less than this per folder, a read waits on the workers' own
// locks and the memory manager of a busy machine, not on a file system:
// a share's round trip, a disk's seek, even a virtual disk's read from its
// host's cache (a few hundred microseconds) takes longer.
constexpr double kLeastBlockedPerRead = 150e3;  // nanoseconds
// How often a walk that waits for a worker gives its host a turn: a cancel
// then reaches it within this, however long the file system takes.
constexpr auto kWaitTurnEvery = std::chrono::milliseconds(10);
// After Stop(), the walk still waits for the read of the folder it is in
// (whether the folder has a sub-folder decides whether one more turn comes),
// but only while its worker gives an entry at least this often, and no
// longer than kStopMost in all: a local disk answers however busy the
// machine (under Wine a batch of a folder's entries took over 30 ms), a
// share that holds a request is not waited for, and every request its
// worker still sends is one more that the process's end waits for.
constexpr auto kStopStall = std::chrono::milliseconds(60);
constexpr auto kStopMost = std::chrono::milliseconds(150);
// A folder's sub-folders are planned together once it is read whole, one
// take of the plan's lock for them all; but where its read has gone on this
// long since it began or since the last planning, each waits on the file
// system (a share's round trip per sub-folder entry examined, a cold disk),
// and those found so far are planned at once, so that the tree's levels are
// read in flight together instead of one after the other. A warm local
// folder is read whole well within this.
constexpr auto kPlanEarlyAfter = std::chrono::microseconds(200);

struct Entry {
  std::uint32_t nameOffset;
  std::uint32_t nameLength;
  std::uint32_t attributes;  // 0 unless mayBeFolder
  std::uint32_t idIndex;     // into Chunk::ids, or kNoId
  bool mayBeFolder;
};

// A chunk as it is being filled; one per reading thread, reused, so that its
// growth is paid once. Each worker keeps its own on its stack and the walk
// keeps one in the state: a thread_local would have glibc register its
// destructor when a thread first reads, which aborts the process, instead
// of failing cleanly, when memory has already run out by then.
struct ChunkDraft {
  std::string names;
  std::vector<Entry> entries;
  std::vector<FolderId> ids;
  void Clear() {
    names.clear();
    entries.clear();
    ids.clear();
  }
};

// A published chunk: its folder identities, entries and names in one
// allocation of exactly their size, so that thousands of small folders
// waiting for the walk cost no more than their contents. Never changed
// again but for `next`, which its reader sets once, when it publishes the
// following one.
class Chunk {
public:
  static Chunk* Make(const ChunkDraft& draft) {
    const std::size_t bytes = sizeof(Chunk) + draft.ids.size() * sizeof(FolderId) +
                              draft.entries.size() * sizeof(Entry) + draft.names.size();
    void* memory = ::operator new(bytes);
    auto* chunk = new (memory) Chunk(bytes, draft.entries.size(), draft.ids.size());
    std::copy(draft.ids.begin(), draft.ids.end(), chunk->Ids());
    std::copy(draft.entries.begin(), draft.entries.end(), chunk->Entries());
    std::copy(draft.names.begin(), draft.names.end(), chunk->Names());
    return chunk;
  }
  static void Free(Chunk* chunk) {
    chunk->~Chunk();
    ::operator delete(chunk);
  }

  std::size_t Size() const { return entries_; }
  const Entry& At(std::size_t index) const { return Entries()[index]; }
  std::string_view Name(const Entry& e) const { return std::string_view(Names() + e.nameOffset, e.nameLength); }
  const FolderId& Id(std::uint32_t index) const { return Ids()[index]; }
  std::size_t Bytes() const { return bytes_; }

  std::atomic<Chunk*> next{nullptr};

private:
  Chunk(std::size_t bytes, std::size_t entries, std::size_t ids) : bytes_(bytes), entries_(entries), ids_(ids) {}
  // Laid out after the header, strictest alignment first.
  FolderId* Ids() const { return reinterpret_cast<FolderId*>(const_cast<Chunk*>(this) + 1); }
  Entry* Entries() const { return reinterpret_cast<Entry*>(Ids() + ids_); }
  char* Names() const { return reinterpret_cast<char*>(Entries() + entries_); }

  std::size_t bytes_;
  std::size_t entries_;
  std::size_t ids_;
};
static_assert(sizeof(Chunk) % alignof(FolderId) == 0 && alignof(FolderId) >= alignof(Entry));

// Who has a folder's read.
enum class Holder : std::uint8_t {
  Nobody,  // planned, not begun
  Worker,  // a worker reads it
  Parked,  // begun, and put down by a worker that was stopped
  Walk,    // the walk reads it itself
  Done,    // read to its end
};

// Set when the walk is done with a folder or went past it. A planned folder
// asks its ancestors' too, so that a sub-tree the walk left is not read on.
struct Release {
  std::atomic<bool> released{false};
  std::shared_ptr<Release> parent;
  bool Released() const {
    for (const Release* r = this; r != nullptr; r = r->parent.get())
      if (r->released.load(std::memory_order_relaxed)) return true;
    return false;
  }
};

// A folder kept open for its planned sub-folders, counted among the
// read-ahead's descriptors until the last of them has opened or gone.
struct Held {
  platform::HeldFolderHandle folder;
  FolderReadAhead::State* store = nullptr;
  ~Held();
};

struct Node {
  FolderReadAhead::State* store = nullptr;
  // Fixed when planned.
  std::string path;
  std::size_t nameOffset = 0;  // where its own name begins in `path`
  // The parent's folder, while it is held and this one is not yet open.
  std::shared_ptr<Held> parentHandle;
  // The identity its parent's read gave the entry: the folder read ahead is
  // the one the walk reaches only if its opening shows the same.
  std::optional<FolderId> expectedId;
  std::optional<std::uint32_t> parentAttributes;
  std::shared_ptr<Release> release;
  // Its place in the walk's pre-order: the indices of the sub-folders that
  // lead to it from the root. Comparing keys compares walk order.
  std::vector<std::uint32_t> key;
  // The identities of the folders above it on its descent, and its own once
  // opened; changed by its reader at the opening only.
  std::vector<FolderId> chain;

  std::atomic<Holder> holder{Holder::Nobody};
  // Whoever holds the read has these to itself; they pass from one holder to
  // the next through `holder`.
  std::unique_ptr<FolderReader> reader;
  Chunk* last = nullptr;
  bool counted = false;  // counted among the stored folders
  std::size_t ownBytes = 0;

  // Set by the reader before it publishes `openKnown` (the opening) or
  // `done` (the rest), read by the walk after it has seen them.
  bool opened = false;
  FolderId id;
  std::uint32_t ownAttributes = 0;
  std::string openError;
  std::string readError;
  std::vector<std::shared_ptr<Node>> children;  // the sub-folders the walk is expected to enter, in order
  // The reader's own: how many of the children are planned, since when, and
  // the folder held for those planned while the read goes on.
  std::size_t planned = 0;
  std::chrono::steady_clock::time_point plannedAt;
  std::shared_ptr<Held> sharedHeld;
  std::atomic<bool> openKnown{false};
  std::atomic<Chunk*> first{nullptr};  // the oldest chunk still held
  std::atomic<bool> done{false};
  std::atomic<bool> walkWaits{false};
  // The walk has the folder open: its worker reads on after a Stop(), for
  // the grace the walk may still wait.
  std::atomic<bool> walkIn{false};
  // Entries its reader has read so far: whether the file system answers.
  std::atomic<std::uint32_t> progress{0};

  ~Node();
};

// Orders the plan so that its top is the earliest folder in walk order.
struct LaterInWalk {
  bool operator()(const std::shared_ptr<Node>& a, const std::shared_ptr<Node>& b) const { return a->key > b->key; }
};

} // namespace

struct FolderReadAhead::State : std::enable_shared_from_this<FolderReadAhead::State> {
  SubFolderRule rule;
  ReadAheadBounds bounds;
  unsigned workers = 0;      // started with the read-ahead
  std::atomic<unsigned> mostWorkers{0};  // as many as the reads' waiting may call for

  // The read-ahead's own descriptors (folders being read, and those held for
  // their sub-folders), and how many it may take.
  std::atomic<std::size_t> descriptors{0};
  std::size_t descriptorBudget = std::numeric_limits<std::size_t>::max();
  std::mutex descriptorMutex;
  std::condition_variable descriptorFreed;
  void DescriptorFreed() {
    --descriptors;
    descriptorFreed.notify_all();
  }
  void WaitForDescriptor() {
    std::unique_lock<std::mutex> lock(descriptorMutex);
    descriptorFreed.wait_for(lock, kDescriptorWait);
  }
  // Held only while the workers are sure of a descriptor each for the
  // folders they read.
  bool MayHold() const { return descriptors.load() + mostWorkers + 1 < descriptorBudget; }

  // The time the measured reads took less the time they waited for a core,
  // and the time they ran, since the last look.
  std::atomic<std::uint64_t> ownNanoseconds{0};
  std::atomic<std::uint64_t> runNanoseconds{0};
  std::atomic<unsigned> reads{0};
  std::atomic<unsigned> readsPerSample{1};
  std::atomic<unsigned> samples{0};
  std::atomic<unsigned> blockedSamples{0};  // of those since the last look, blocked long
  std::atomic<unsigned> waitingLooks{0};    // looks in a row that found the reads waiting
  std::atomic<unsigned> threadCount{0};
  void Measured(std::uint64_t own, std::uint64_t ran);
  bool StartWorker();
  std::atomic<bool> stopping{false};
  std::atomic<bool> outOfMemory{false};  // a worker's memory ran out
  // Whether a worker stops reading `node` now.
  bool StopsReading(const Node& node) const {
    return stopping.load(std::memory_order_relaxed) && !node.walkIn.load(std::memory_order_relaxed);
  }
  // The walk's: the turn it gives while it waits, and when Stop() came.
  std::function<void()> waitTurn;
  std::chrono::steady_clock::time_point stoppedAt;
  // The walk waits for a folder that no worker has taken: the next worker
  // takes it, past the store's bounds.
  std::atomic<bool> walkWantsOne{false};
  enum class Grace { None, AfterStop };
  // Waits on the walk's thread until `ready()` holds, giving the turn every
  // kWaitTurnEvery. False when the walk waits no more: at Stop(), or with
  // Grace::AfterStop once the node's read stalls or the grace is over.
  template <typename Ready>
  bool WalkWaits(Node& node, Ready ready, Grace grace);

  // The rule is the walk's, and may use what the walk owns: once the
  // read-ahead is gone, workers that were let go at a cancel ask it no more,
  // and the read-ahead waits only for those asking it at that moment.
  std::atomic<bool> ruleGone{false};
  std::atomic<unsigned> askingRule{0};
  bool Enters(std::string_view name, std::uint32_t attributes, std::size_t depth) {
    if (!rule) return false;
    ++askingRule;
    const bool enters = !ruleGone.load() && rule(name, attributes, depth);
    --askingRule;
    return enters;
  }
  void ForgetRule() {
    ruleGone.store(true);
    while (askingRule.load() != 0) std::this_thread::yield();
  }

  // The lock guards the plan of folders to read and the waits; the walk takes
  // it only to wait or to wake held-back workers.
  std::mutex mutex;
  std::condition_variable workAvailable;     // workers wait here
  std::condition_variable entriesAvailable;  // the walk waits here
  // Planned folders, the earliest in walk order on top: the workers read
  // what the walk will want first, whichever of them planned it.
  std::priority_queue<std::shared_ptr<Node>, std::vector<std::shared_ptr<Node>>, LaterInWalk> plan;
  unsigned idleWorkers = 0;
  std::atomic<bool> workersHeldBack{false};

  std::atomic<std::size_t> storedFolders{0};
  std::atomic<std::size_t> storedBytes{0};
  std::atomic<std::size_t> foldersReadAhead{0};

  // The walk's own: the folders it is in, root first, each with the next of
  // its planned sub-folders to come. A folder read without the store has no
  // node.
  struct Frame {
    std::shared_ptr<Node> node;
    std::string path;
    std::size_t nextChild = 0;
  };
  std::vector<Frame> walkStack;
  bool rootSeen = false;

  std::vector<std::thread> threads;

  // Folders the walk is done with, let go by a worker between two reads:
  // their memory came from the workers' own heaps, and freeing it on the
  // walk's thread cost it a share of its time and waits on their locks. So
  // many at most wait, else the walk lets them go itself.
  std::mutex finishedMutex;
  std::vector<std::shared_ptr<Node>> finished;
  static constexpr std::size_t kMostFinished = 256;
  void Finished(std::shared_ptr<Node> node);
  void LetGoOfFinished();

  bool WithinBounds() const { return storedFolders.load() < bounds.folders && storedBytes.load() < bounds.bytes; }
  // Held-back workers are let go only once the store has drained by a
  // quarter, so that they refill it in one go instead of waking once per
  // folder the walk takes.
  bool BelowLowWater() const {
    return storedFolders.load() <= bounds.folders / 4 * 3 && storedBytes.load() <= bounds.bytes / 4 * 3;
  }
  void Freed(std::size_t bytes, bool folder) {
    storedBytes -= bytes;
    if (folder) --storedFolders;
    if (workersHeldBack.load() && BelowLowWater()) {
      const std::lock_guard<std::mutex> lock(mutex);
      workersHeldBack.store(false);
      workAvailable.notify_all();
    }
  }

  // Opens the node's folder. False only for a worker that found no
  // descriptor free; the walk waits for one, then takes the failure.
  bool Open(Node& node, bool worker);
  void CloseReader(Node& node);
  // Fills `draft` with the folder's next entries; a worker's read also stops
  // when the workers are told to.
  void ReadChunk(Node& node, ChunkDraft& draft, bool worker);
  // Plans the node's children not yet planned, each opened relative to
  // `held` where there is one.
  void PlanChildren(Node& node, const std::shared_ptr<Held>& held);
  void PlanEarly(Node& node);
  ChunkDraft walkDraft;  // the walk's own reads
  void WakeWalk(Node& node);
  void Work();
  void WorkOn(const platform::ThreadClock& clock);
  // Throws std::bad_alloc on the walk's thread when a worker's memory ran out.
  void ThrowIfOutOfMemory() const {
    if (outOfMemory.load()) throw std::bad_alloc();
  }
  void PopFrame();
};

namespace {

Held::~Held() {
  folder.reset();
  store->DescriptorFreed();
}

Node::~Node() {
  if (reader && reader->IsOpen()) store->DescriptorFreed();
  std::size_t bytes = counted ? ownBytes : 0;
  for (Chunk* c = first.load(); c != nullptr;) {
    Chunk* next = c->next.load();
    if (counted) bytes += c->Bytes();
    Chunk::Free(c);
    c = next;
  }
  if (counted) store->Freed(bytes, true);
}

std::size_t OwnBytes(const Node& node) {
  return sizeof(Node) + node.path.capacity() + node.chain.capacity() * sizeof(FolderId) +
         node.key.capacity() * sizeof(std::uint32_t);
}

// True when `path` names a sub-folder of `folder` (both ending with the separator).
bool IsChildPath(std::string_view folder, std::string_view path) {
  if (path.size() <= folder.size() + 1 || path.compare(0, folder.size(), folder) != 0) return false;
  return path.find(kFolderSeparator, folder.size()) == path.size() - 1;
}

} // namespace

void FolderReadAhead::State::WakeWalk(Node& node) {
  // Paired with the walk's own store of walkWaits before it looks again:
  // one of the two sees the other.
  if (node.walkWaits.load()) {
    const std::lock_guard<std::mutex> lock(mutex);
    entriesAvailable.notify_all();
  }
}

template <typename Ready>
bool FolderReadAhead::State::WalkWaits(Node& node, Ready ready, Grace grace) {
  std::uint32_t seen = node.progress.load();
  std::chrono::steady_clock::time_point progressed = std::chrono::steady_clock::now();
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex);
      node.walkWaits.store(true);
      entriesAvailable.wait_for(lock, kWaitTurnEvery, [&] {
        return ready() || outOfMemory.load() || (stopping.load() && grace == Grace::None);
      });
      node.walkWaits.store(false);
      if (ready() || outOfMemory.load()) return true;
      if (stopping.load()) {
        if (grace == Grace::None) return false;
        const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
        if (const std::uint32_t read = node.progress.load(); read != seen) {
          seen = read;
          progressed = now;
        }
        if (now - stoppedAt >= kStopMost || now - std::max(progressed, stoppedAt) >= kStopStall) return false;
      }
    }
    // Outside the lock: a cancel given in the turn stops the read-ahead,
    // which takes it.
    if (waitTurn && !stopping.load()) waitTurn();
  }
}

bool FolderReadAhead::State::Open(Node& node, bool worker) {
  const std::string_view name = std::string_view(node.path).substr(node.nameOffset, node.path.size() - node.nameOffset - 1);
  const HeldFolder* parent = node.parentHandle ? node.parentHandle->folder.get() : nullptr;
  node.plannedAt = std::chrono::steady_clock::now();
  auto reader = std::make_unique<FolderReader>(node.path, node.parentAttributes, parent, name);
  // Out of descriptors, a folder is not unreadable: one is free again as soon
  // as a worker has read its folder, or an output is done with its own.
  for (int tries = 0; !reader->IsOpen() && reader->OutOfDescriptors(); ++tries) {
    if (worker) return false;
    if (tries == kWalkDescriptorTries) break;
    WaitForDescriptor();
    reader = std::make_unique<FolderReader>(node.path, node.parentAttributes, parent, name);
  }
  node.parentHandle.reset();
  node.opened = reader->IsOpen();
  if (node.opened) {
    ++descriptors;
    node.id = reader->Id();
    node.ownAttributes = reader->OwnAttributes();
    node.chain.push_back(node.id);
  } else {
    node.openError = reader->Error();
  }
  node.reader = std::move(reader);
  node.openKnown.store(true);
  return true;
}

void FolderReadAhead::State::CloseReader(Node& node) {
  if (!node.reader) return;
  const bool open = node.reader->IsOpen();
  node.reader.reset();
  if (open) DescriptorFreed();
}

void FolderReadAhead::State::ReadChunk(Node& node, ChunkDraft& draft, bool worker) {
  if (!node.openKnown.load()) {
    // Only a worker's opening can fail for want of a descriptor, and a
    // worker opens before it reads.
    if (!Open(node, worker)) return;
  }
  FolderReader& reader = *node.reader;
  bool ended = !node.opened;
  ChunkDraft* const chunk = &draft;
  chunk->Clear();
  while (!ended && chunk->entries.size() < kEntriesPerChunk) {
    if (worker && StopsReading(node)) break;
    if (!reader.Next()) {
      ended = true;
      break;
    }
    // Its one writer is the holder.
    node.progress.store(node.progress.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    // The entry's examination would be one more request, which a process
    // that ends waits for: after Stop() nobody reads this folder on, so the
    // entry in hand may go unexamined and unkept.
    if (worker && reader.MayBeFolder() && StopsReading(node)) break;
    const std::string_view name = reader.Name();
    Entry entry{static_cast<std::uint32_t>(chunk->names.size()), static_cast<std::uint32_t>(name.size()), 0, kNoId,
                reader.MayBeFolder()};
    chunk->names.append(name);
    if (entry.mayBeFolder) {
      entry.attributes = reader.Attributes();
      if (Enters(name, entry.attributes, node.key.size())) {
        const std::optional<FolderId> id = reader.EntryFolderId();
        if (id) {
          entry.idIndex = static_cast<std::uint32_t>(chunk->ids.size());
          chunk->ids.push_back(*id);
        }
        // The walk's loop rule: a folder already on the descent chain (this
        // one included) is not entered again.
        if (!id || std::find(node.chain.begin(), node.chain.end(), *id) == node.chain.end()) {
          auto child = std::make_shared<Node>();
          child->store = this;
          child->path = node.path;
          child->nameOffset = node.path.size();
          child->expectedId = id;
          child->path.append(name);
          child->path.append(kFolderSeparatorText);
          // The ".." of a real sub-folder is this folder; that of a folder
          // reached through a link is wherever the link leads.
          if ((entry.attributes & kAttrSymbolicLink) == 0) child->parentAttributes = node.ownAttributes;
          child->release = std::make_shared<Release>();
          child->release->parent = node.release;
          child->chain = node.chain;
          child->key.reserve(node.key.size() + 1);
          child->key = node.key;
          child->key.push_back(static_cast<std::uint32_t>(node.children.size()));
          node.children.push_back(std::move(child));
          if (worker && std::chrono::steady_clock::now() - node.plannedAt >= kPlanEarlyAfter) PlanEarly(node);
        }
      }
    }
    chunk->entries.push_back(entry);
    // The walk's own read hands over each entry that cost an examination
    // at once: on a share each is a round trip, and between two the walk
    // gives its turn to events, so that a cancel is not kept waiting.
    if (!worker && entry.mayBeFolder) break;
  }

  if (!chunk->entries.empty()) {
    Chunk* published = Chunk::Make(*chunk);
    if (node.counted) storedBytes += published->Bytes();
    if (node.last == nullptr)
      node.first.store(published);
    else
      node.last->next.store(published);
    node.last = published;
  }
  if (!ended) return WakeWalk(node);

  if (node.opened) node.readError = reader.Error();
  // Kept open for the sub-folders, which then cost one lookup each (unless
  // it is held already for those planned while it was read).
  std::shared_ptr<Held> held;
  if (node.planned < node.children.size() && !node.sharedHeld && node.opened && node.readError.empty() && MayHold()) {
    platform::HeldFolderHandle folder = reader.Hold();
    node.reader.reset();
    if (folder) {
      // The reader's descriptor is the held folder's now.
      held = std::make_shared<Held>();
      held->folder = std::move(folder);
      held->store = this;
    } else {
      DescriptorFreed();
    }
  }
  CloseReader(node);
  // The sub-folders left go to the workers once the folder is read whole:
  // the walk, which wants them only after the folder's last entry, finds the
  // list complete whichever were planned before.
  PlanChildren(node, held ? held : node.sharedHeld);
  node.sharedHeld.reset();
  node.holder.store(Holder::Done);
  node.done.store(true);
  WakeWalk(node);
}

void FolderReadAhead::State::PlanChildren(Node& node, const std::shared_ptr<Held>& held) {
  const std::size_t from = node.planned;
  const std::size_t count = node.children.size() - from;
  if (count == 0) return;
  node.planned = node.children.size();
  if (stopping.load(std::memory_order_relaxed) || node.release->Released()) return;
  // Set before a worker can take them, under the lock that it takes them by.
  for (std::size_t k = from; k < node.children.size(); ++k) node.children[k]->parentHandle = held;
  const std::lock_guard<std::mutex> lock(mutex);
  for (std::size_t k = from; k < node.children.size(); ++k) plan.push(node.children[k]);
  if (!workersHeldBack.load())
    for (std::size_t k = 0; k < std::min(count, static_cast<std::size_t>(idleWorkers)); ++k) workAvailable.notify_one();
}

void FolderReadAhead::State::PlanEarly(Node& node) {
  if (!node.sharedHeld && node.reader && MayHold()) {
    if (platform::HeldFolderHandle folder = node.reader->Share()) {
      ++descriptors;
      node.sharedHeld = std::make_shared<Held>();
      node.sharedHeld->folder = std::move(folder);
      node.sharedHeld->store = this;
    }
  }
  PlanChildren(node, node.sharedHeld);
  node.plannedAt = std::chrono::steady_clock::now();
}

void FolderReadAhead::State::Work() {
  bool clockHolds = false;
  try {
    // The clock's descriptor is one of the read-ahead's own while it lives.
    const platform::ThreadClock clock;
    clockHolds = clock.HoldsDescriptor();
    if (clockHolds) ++descriptors;
    WorkOn(clock);
  } catch (const std::bad_alloc&) {
    // Memory ran out on this thread: every worker stops, and the walk meets
    // the failure at its next folder or chunk, as if it had run out itself.
    outOfMemory.store(true);
    {
      const std::lock_guard<std::mutex> lock(mutex);
      stopping.store(true);
    }
    workAvailable.notify_all();
    const std::lock_guard<std::mutex> lock(mutex);
    entriesAvailable.notify_all();
  }
  if (clockHolds) DescriptorFreed();
}

void FolderReadAhead::State::Finished(std::shared_ptr<Node> node) {
  std::vector<std::shared_ptr<Node>> overflow;
  {
    const std::lock_guard<std::mutex> lock(finishedMutex);
    if (finished.size() < kMostFinished) {
      finished.push_back(std::move(node));
      return;
    }
    overflow.swap(finished);
    finished.reserve(kMostFinished);
  }
  // Let go here, outside the lock: the nodes' accounting may take others.
  overflow.push_back(std::move(node));
}

void FolderReadAhead::State::LetGoOfFinished() {
  std::vector<std::shared_ptr<Node>> batch;
  {
    const std::lock_guard<std::mutex> lock(finishedMutex);
    if (finished.empty()) return;
    batch.swap(finished);
  }
}

void FolderReadAhead::State::WorkOn(const platform::ThreadClock& clock) {
  ChunkDraft draft;
  for (;;) {
    LetGoOfFinished();
    std::shared_ptr<Node> node;
    {
      std::unique_lock<std::mutex> lock(mutex);
      for (;;) {
        if (stopping.load()) return;
        if (!plan.empty() && (WithinBounds() || walkWantsOne.load())) break;
        if (!plan.empty()) workersHeldBack.store(true);
        ++idleWorkers;
        workAvailable.wait(lock);
        --idleWorkers;
      }
      node = plan.top();
      plan.pop();
    }
    if (node->release->Released()) continue;
    Holder expected = Holder::Nobody;
    if (!node->holder.compare_exchange_strong(expected, Holder::Worker)) continue;  // the walk took it
    node->counted = true;
    node->ownBytes = OwnBytes(*node);
    storedBytes += node->ownBytes;
    ++storedFolders;
    const bool sampled = ++reads % readsPerSample.load() == 0 && threadCount.load() < mostWorkers.load();
    const auto wallStart = sampled ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
    const platform::ThreadTimes timesStart = sampled ? clock.Now() : platform::ThreadTimes{};
    int descriptorTries = 0;
    while (!node->done.load(std::memory_order_relaxed)) {
      if (StopsReading(*node)) {
        // A read put down half way is the walk's to go on with, should it
        // still want the rest.
        node->holder.store(Holder::Parked);
        WakeWalk(*node);
        break;
      }
      if (node->release->Released()) {
        // The walk has gone past it: nobody wants the rest, nor its descriptor.
        CloseReader(*node);
        node->holder.store(Holder::Parked);
        break;
      }
      ReadChunk(*node, draft, true);
      if (!node->openKnown.load()) {
        // No descriptor was free: others are, soon, unless they are the
        // walk's or the outputs'; then the walk opens it when it comes to it.
        if (++descriptorTries == kWorkerDescriptorTries) {
          node->holder.store(Holder::Parked);
          WakeWalk(*node);
          break;
        }
        WaitForDescriptor();
      }
    }
    if (node->done.load(std::memory_order_relaxed) && node->holder.load() == Holder::Done) {
      ++foldersReadAhead;
      if (sampled) {
        const platform::ThreadTimes times = clock.Now();
        const auto wall = static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - wallStart).count());
        const std::uint64_t queued = times.waitingForCore - timesStart.waitingForCore;
        Measured(wall > queued ? wall - queued : 0, times.running - timesStart.running);
      }
    }
  }
}

void FolderReadAhead::State::Measured(std::uint64_t own, std::uint64_t ran) {
  ownNanoseconds += own;
  runNanoseconds += ran;
  if (static_cast<double>(own) - static_cast<double>(ran) >= kLeastBlockedPerRead) ++blockedSamples;
  if (++samples % kSamplesPerLook != 0 || threadCount.load() >= mostWorkers.load()) return;
  const double took = static_cast<double>(ownNanoseconds.exchange(0));
  const double worked = std::max(1.0, static_cast<double>(runNanoseconds.exchange(0)));
  const auto quiet = [this] {
    waitingLooks = 0;
    readsPerSample = std::min(kMostReadsPerSample, 2 * readsPerSample.load());
  };
  // Most of the reads must have waited: one that a busy machine held up
  // now and then says nothing of the file system.
  if (blockedSamples.exchange(0) * 4 < kSamplesPerLook * 3) return quiet();
  // A read that keeps its core busy the whole time gains nothing from more
  // threads than cores; one that mostly waits on the file system (a share, a
  // cold disk) leaves its core to others, and as many more reads can be in
  // flight as the waiting is longer than the work. The time spent waiting
  // for a core, on a loaded machine, is no waiting on the file system, and
  // is left out. Below half the time waiting, more threads would not help.
  const double ratio = took / worked;
  if (ratio < 2.0) return quiet();
  readsPerSample = 1;
  // Two looks in a row, and at most four times as many threads at a time: a
  // stretch of stalls on a busy machine starts a few threads at the most,
  // and a share has its workers after three looks.
  if (++waitingLooks < 2) return;
  const double wanted = std::ceil(static_cast<double>(std::max(1u, workers)) * ratio);
  const double grown = 4.0 * std::max(1u, threadCount.load());
  const unsigned target = static_cast<unsigned>(std::min<double>({static_cast<double>(mostWorkers.load()), wanted, grown}));
  const std::lock_guard<std::mutex> lock(mutex);
  while (!stopping.load() && threadCount.load() < target && StartWorker()) {
  }
}

// Called with the lock held. False when the system gives no more threads,
// and then never asked again.
bool FolderReadAhead::State::StartWorker() {
  // Under a limit on the address space, a worker whose stack would take the
  // room the walk's list needs is one too many.
  if (!platform::RoomForAnotherThread()) {
    mostWorkers = static_cast<unsigned>(threads.size());
    return false;
  }
  try {
    // Each worker keeps the state alive, so that one let go at a cancel
    // can end in its own time.
    threads.emplace_back([self = shared_from_this()] { self->Work(); });
    ++threadCount;
    return true;
  } catch (const std::system_error&) {
    // swallowed: the machine would not give another thread; the walk goes
    // on with the workers it has, or reads every folder itself.
    mostWorkers = static_cast<unsigned>(threads.size());
    return false;
  }
}

FolderReadAhead::FolderReadAhead(unsigned workers, SubFolderRule rule, ReadAheadBounds bounds, unsigned mostWorkers)
    : state_(std::make_shared<State>()) {
  State& s = *state_;
  s.rule = std::move(rule);
  s.bounds = bounds;
  s.mostWorkers = std::max(workers, mostWorkers);
  // Each worker reads one folder at a time, and holds folders open for their
  // sub-folders only while every worker still has a descriptor to read with:
  // the rest of the process's descriptors stay the walk's and the outputs'.
  if (s.mostWorkers > 0) {
    if (const std::optional<std::size_t> spare = platform::SpareDescriptors()) {
      s.descriptorBudget = *spare > kDescriptorsKept ? *spare - kDescriptorsKept : 0;
      const auto most = static_cast<unsigned>(std::min<std::size_t>(s.mostWorkers.load(), s.descriptorBudget / 2));
      s.mostWorkers = most;
      workers = std::min(workers, most);
    }
  }
  {
    const std::lock_guard<std::mutex> lock(s.mutex);
    for (unsigned k = 0; k < workers && s.threads.size() < s.mostWorkers.load() && s.StartWorker(); ++k) {
    }
  }
  s.workers = static_cast<unsigned>(s.threads.size());
}

FolderReadAhead::~FolderReadAhead() {
  const bool cancelled = state_->stopping.load();
  {
    const std::lock_guard<std::mutex> lock(state_->mutex);
    state_->stopping.store(true);
    // After a cancel the workers are not waited for: each ends after the
    // request it is in (on a share, one network round trip or two), and the
    // run, or the process, goes on at once. No worker starts another once
    // the workers are stopped.
    if (cancelled)
      for (std::thread& thread : state_->threads) thread.detach();
  }
  state_->workAvailable.notify_all();
  if (cancelled) state_->ForgetRule();
  // What the turn calls is the walk's, and the walk is over.
  state_->waitTurn = nullptr;
  if (!cancelled)
    for (std::thread& thread : state_->threads) thread.join();
  // The nodes go before the rest of the state, which their accounting uses.
  state_->walkStack.clear();
  state_->LetGoOfFinished();
  // Taken under the lock that the workers take it by, and let go outside it,
  // which the nodes' accounting may take.
  decltype(state_->plan) plan;
  {
    const std::lock_guard<std::mutex> lock(state_->mutex);
    std::swap(plan, state_->plan);
  }
}

void FolderReadAhead::Stop() {
  {
    const std::lock_guard<std::mutex> lock(state_->mutex);
    if (!state_->stopping.load()) state_->stoppedAt = std::chrono::steady_clock::now();
    state_->stopping.store(true);
  }
  state_->workAvailable.notify_all();
  // A walk that waits in another way than through its turn is not kept.
  state_->entriesAvailable.notify_all();
}

void FolderReadAhead::WhileWaiting(std::function<void()> turn) { state_->waitTurn = std::move(turn); }

std::size_t FolderReadAhead::FoldersReadAhead() const { return state_->foldersReadAhead.load(); }

void FolderReadAhead::State::PopFrame() {
  Frame& frame = walkStack.back();
  if (frame.node) {
    // Planned sub-folders that the walk did not enter, and all below them,
    // are not read on.
    frame.node->release->released.store(true);
    // Workers held back by a full store wait for the walk's frees, which
    // are not put off then.
    if (threadCount.load() > 0 && !stopping.load() && !workersHeldBack.load()) Finished(std::move(frame.node));
  }
  walkStack.pop_back();
}

// --- WalkedFolder ---

struct WalkedFolder::Impl {
  FolderReadAhead::State* store = nullptr;
  std::optional<FolderReader> direct;  // the folder read here and now, as without workers

  std::shared_ptr<Node> node;
  bool cut = false;  // given up at a Stop(): no more entries come
  const std::string* error = nullptr;
  Chunk* chunk = nullptr;    // the chunk of the current entry; null before the first
  std::size_t position = 0;  // of the current entry in chunk

  const Entry& Current() const { return chunk->At(position); }
  Chunk* Following() const;
  bool NextFromNode();
  std::shared_ptr<Node> Find(FolderReadAhead::State& s, const std::string& path,
                             std::optional<std::uint32_t> parentAttributes);
};

// The store's node for the folder the walk opens, if it has one, with the
// walk's place among the planned folders brought up to it.
std::shared_ptr<Node> WalkedFolder::Impl::Find(FolderReadAhead::State& s, const std::string& path,
                                               std::optional<std::uint32_t> parentAttributes) {
  if (!s.rootSeen) {
    s.rootSeen = true;
    auto root = std::make_shared<Node>();
    root->store = &s;
    root->path = path;
    root->parentAttributes = parentAttributes;
    root->release = std::make_shared<Release>();
    s.walkStack.push_back({root, path, 0});
    // Read by a worker as every other: the walk's thread then waits for it
    // in turns, and a cancel does not wait for the file system's answers.
    {
      const std::lock_guard<std::mutex> lock(s.mutex);
      s.plan.push(root);
    }
    s.workAvailable.notify_one();
    return root;
  }
  // The walk has left every folder that does not hold this one.
  while (!s.walkStack.empty() && !IsChildPath(s.walkStack.back().path, path)) s.PopFrame();
  if (s.walkStack.empty()) return nullptr;
  FolderReadAhead::State::Frame& parent = s.walkStack.back();
  std::shared_ptr<Node> found;
  if (parent.node && parent.node->done.load()) {
    std::vector<std::shared_ptr<Node>>& children = parent.node->children;
    std::size_t k = parent.nextChild;
    while (k < children.size() && children[k]->path != path) ++k;
    if (k < children.size()) {
      // Planned folders that the walk went past are not read on.
      for (std::size_t skipped = parent.nextChild; skipped < k; ++skipped) {
        children[skipped]->release->released.store(true);
        children[skipped].reset();
      }
      found = std::move(children[k]);
      parent.nextChild = k + 1;
      if (found->parentAttributes != parentAttributes) {
        found->release->released.store(true);
        found.reset();
      }
    }
  }
  s.walkStack.push_back({found, path, 0});
  return found;
}

WalkedFolder::WalkedFolder(FolderReadAhead& readAhead, const std::string& folderPath,
                           std::optional<std::uint32_t> parentAttributes)
    : impl_(std::make_unique<Impl>()) {
  FolderReadAhead::State& s = *readAhead.state_;
  Impl& d = *impl_;
  static const std::string kNoError;
  s.ThrowIfOutOfMemory();
  if (s.workers > 0 && !s.stopping.load()) {
    std::shared_ptr<Node> node = d.Find(s, folderPath, parentAttributes);
    if (node) {
      bool here = false;
      if (!node->openKnown.load()) {
        // Not read here even when no worker has come to it yet: on a share
        // the opening alone is two round trips, which no turn could cut
        // short. The next worker takes it, whatever the store holds.
        const bool untaken = node->holder.load() == Holder::Nobody;
        if (untaken) {
          {
            const std::lock_guard<std::mutex> lock(s.mutex);
            s.walkWantsOne.store(true);
          }
          s.workAvailable.notify_one();
        }
        const bool came = s.WalkWaits(
            *node, [&] { return node->openKnown.load() || node->holder.load() == Holder::Parked; },
            FolderReadAhead::State::Grace::None);
        if (untaken) s.walkWantsOne.store(false);
        s.ThrowIfOutOfMemory();
        if (!came) {
          d.cut = true;
          d.error = &kNoError;
          return;
        }
        // A worker found no descriptor free to open it with: the walk waits
        // for one itself.
        Holder parked = Holder::Parked;
        if (!node->openKnown.load()) here = node->holder.compare_exchange_strong(parked, Holder::Walk);
      }
      if (here) {
        s.ReadChunk(*node, s.walkDraft, false);
      } else if (!node->opened || (node->expectedId && *node->expectedId != node->id)) {
        // The worker's opening shows whether it read the folder that the
        // parent's read named, at no cost of a request here: one that the
        // name no longer led to is read again by the walk, and one that could
        // not be read is tried again, for the reason of the moment the walk
        // comes to it. A folder deleted after a worker read it is listed as
        // it was read.
        node->release->released.store(true);
        node.reset();
        s.walkStack.back().node.reset();
      }
    }
    if (node) {
      node->walkIn.store(true);
      d.store = &s;
      d.error = node->opened ? &kNoError : &node->openError;
      d.node = std::move(node);
      return;
    }
  }
  d.direct.emplace(folderPath, parentAttributes);
  // The workers' descriptors come free as they finish their folders: the
  // walk waits for one rather than name the folder unreadable.
  for (int tries = 0; s.workers > 0 && !d.direct->IsOpen() && d.direct->OutOfDescriptors() && tries < kWalkDescriptorTries;
       ++tries) {
    s.WaitForDescriptor();
    d.direct.emplace(folderPath, parentAttributes);
  }
}

WalkedFolder::~WalkedFolder() {
  // Its worker, if it still reads, reads on only for a walk that waits.
  if (impl_->node) impl_->node->walkIn.store(false);
}

bool WalkedFolder::IsOpen() const {
  if (impl_->cut) return false;
  return impl_->direct ? impl_->direct->IsOpen() : impl_->node->opened;
}

const std::string& WalkedFolder::Error() const { return impl_->direct ? impl_->direct->Error() : *impl_->error; }

FolderId WalkedFolder::Id() const {
  if (impl_->cut) return {};
  return impl_->direct ? impl_->direct->Id() : impl_->node->id;
}

std::uint32_t WalkedFolder::OwnAttributes() const {
  if (impl_->cut) return 0;
  return impl_->direct ? impl_->direct->OwnAttributes() : impl_->node->ownAttributes;
}

// The chunk after the current one (the first when there is none yet), or
// null when there is none yet.
Chunk* WalkedFolder::Impl::Following() const {
  return chunk == nullptr ? node->first.load() : chunk->next.load();
}

bool WalkedFolder::Impl::NextFromNode() {
  if (chunk != nullptr && position + 1 < chunk->Size()) {
    ++position;
    return true;
  }
  store->ThrowIfOutOfMemory();
  Chunk* following = Following();
  while (following == nullptr && !node->done.load()) {
    Holder holder = node->holder.load();
    if (store->stopping.load() && (holder == Holder::Walk || holder == Holder::Parked)) {
      // Stopped: what no worker reads any more is not read here either.
      cut = true;
      return false;
    }
    if (holder == Holder::Walk || (holder == Holder::Parked && node->holder.compare_exchange_strong(holder, Holder::Walk))) {
      // The walk reads it itself: a worker found no descriptor to go on with.
      store->ReadChunk(*node, store->walkDraft, false);
    } else {
      const bool came = store->WalkWaits(
          *node,
          [&] { return Following() != nullptr || node->done.load() || node->holder.load() == Holder::Parked; },
          FolderReadAhead::State::Grace::AfterStop);
      store->ThrowIfOutOfMemory();
      if (!came) {
        cut = true;
        return false;
      }
    }
    following = Following();
  }
  // The last chunk may have come together with the end.
  if (following == nullptr) following = Following();
  if (following == nullptr) {
    // The end; a read that failed part way says so now.
    if (!node->readError.empty()) error = &node->readError;
    return false;
  }
  if (chunk != nullptr) {
    // What the walk has read it does not need again.
    node->first.store(following);
    if (node->counted) store->Freed(chunk->Bytes(), false);
    Chunk::Free(chunk);
  }
  chunk = following;
  position = 0;
  return true;
}

bool WalkedFolder::Next() {
  Impl& d = *impl_;
  if (d.direct) return d.direct->Next();
  if (d.cut || !d.node->opened) return false;
  return d.NextFromNode();
}

std::string_view WalkedFolder::Name() const {
  const Impl& d = *impl_;
  if (d.direct) return d.direct->Name();
  if (d.chunk == nullptr) return {};
  const Entry& e = d.Current();
  return d.chunk->Name(e);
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

std::optional<FolderId> WalkedFolder::EntryFolderId() const {
  const Impl& d = *impl_;
  if (d.direct) return d.direct->EntryFolderId();
  if (d.chunk == nullptr || d.Current().idIndex == kNoId) return std::nullopt;
  return d.chunk->Id(d.Current().idIndex);
}

} // namespace trevik::listing

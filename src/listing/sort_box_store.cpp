// The sort box's strings and their stable order by sort keys, made and sorted on every core.
#include "listing/sort_box_store.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstring>
#include <numeric>
#include <optional>
#include <queue>
#include <stdexcept>
#include <thread>

#include "listing/parallel.h"
#include "platform/coarse_clock.h"
#include "platform/large_block.h"
#include "platform/spill_file.h"
#include "platform/terminal.h"

namespace trevik::listing {

namespace {

// Below this many strings a sort is not worth more threads.
constexpr std::size_t kStringsPerThread = 20000;

// Memory handed out from large blocks that never move: growing by doubling
// would copy what is held already and hold both copies at once. The blocks
// come from the system and go back to it when the arena is cleared.
class Arena {
public:
  Arena() = default;
  Arena(Arena&& other) noexcept
      : blocks_(std::move(other.blocks_)), used_(other.used_), capacity_(other.capacity_) {
    other.blocks_.clear();
    other.used_ = other.capacity_ = 0;
  }
  Arena& operator=(Arena&&) = delete;
  Arena(const Arena&) = delete;
  ~Arena() { Clear(); }

  char* Take(std::size_t bytes) {
    if (blocks_.empty() || capacity_ - used_ < bytes) {
      const std::size_t size = std::max(kBlock, bytes);
      // Room first, so that a block is never lost to a failed push.
      if (blocks_.size() == blocks_.capacity()) blocks_.reserve(std::max<std::size_t>(8, blocks_.capacity() * 2));
      blocks_.push_back(Block{static_cast<char*>(platform::AllocateLargeBlock(size)), size});
      capacity_ = size;
      used_ = 0;
    }
    char* at = blocks_.back().begin + used_;
    used_ += bytes;
    return at;
  }
  void Clear() {
    for (const Block& b : blocks_) platform::FreeLargeBlock(b.begin, b.size);
    blocks_.clear();
    blocks_.shrink_to_fit();
    used_ = capacity_ = 0;
  }

private:
  static constexpr std::size_t kBlock = std::size_t{1} << 20;
  struct Block {
    char* begin;
    std::size_t size;
  };
  std::vector<Block> blocks_;
  std::size_t used_ = 0;
  std::size_t capacity_ = 0;
};

// The sort keys of one sort. Keys share a long first stretch when the
// strings do (a list of full paths shares the root's): the key of the first
// string is kept whole as the pattern, and every key as its common length
// with the pattern and the bytes that follow.
class Keys {
public:
  explicit Keys(std::size_t count) : rest_(count), restSize_(count), common_(count) {}
  void SetPattern(const std::vector<std::uint8_t>& key) { pattern_ = key; }
  // Stores the key of string k in `arena`.
  void Store(std::size_t k, const std::vector<std::uint8_t>& key, Arena& arena) {
    const std::size_t most = std::min(key.size(), pattern_.size());
    std::size_t common = 0;
    while (common < most && key[common] == pattern_[common]) ++common;
    const std::size_t rest = key.size() - common;
    char* at = arena.Take(rest);
    if (rest != 0) std::memcpy(at, key.data() + common, rest);
    rest_[k] = reinterpret_cast<const unsigned char*>(at);
    restSize_[k] = static_cast<std::uint32_t>(rest);
    common_[k] = static_cast<std::uint32_t>(common);
  }
  // The whole key of string k, into `out`.
  void Whole(std::size_t k, std::string& out) const {
    out.assign(reinterpret_cast<const char*>(pattern_.data()), common_[k]);
    out.append(reinterpret_cast<const char*>(rest_[k]), restSize_[k]);
  }
  // The lexicographic order of the whole keys of strings a and b.
  bool Less(std::size_t a, std::size_t b) const {
    const std::uint32_t ca = common_[a], cb = common_[b];
    if (ca == cb) {
      // Up to here both are the pattern.
      const std::size_t n = std::min(restSize_[a], restSize_[b]);
      const int order = n == 0 ? 0 : std::memcmp(rest_[a], rest_[b], n);
      return order < 0 || (order == 0 && restSize_[a] < restSize_[b]);
    }
    // Past the shorter common stretch, the key with it differs from the
    // pattern at once, or ends, while the other still follows the pattern.
    if (ca < cb) return restSize_[a] == 0 || rest_[a][0] < pattern_[ca];
    return restSize_[b] != 0 && pattern_[cb] < rest_[b][0];
  }

private:
  std::vector<std::uint8_t> pattern_;
  std::vector<const unsigned char*> rest_;
  std::vector<std::uint32_t> restSize_;
  std::vector<std::uint32_t> common_;
};

// How often each thread of a sort adds its steps to the progress and looks
// whether to stop: so many comparisons, or keys (which cost some hundred
// comparisons each), so that a look costs nothing beside the work.
constexpr unsigned kStepsPerLook = 1u << 12;
constexpr unsigned kKeysPerLook = 1u << 8;
// The turns' interval: as the walk's turns while it waits.
constexpr auto kTurnInterval = std::chrono::milliseconds(10);

// The progress, the stop and the turns of one sort, shared by its threads:
// each adds its steps and looks whether to stop; the thread that sorts, and
// that one alone, also gives the turns when they are due.
class Pace {
public:
  SortTurns turns;

  // A sort (or a spill) of `total` steps begins on the calling thread; its
  // first look gives a turn at once, so that every sort and spill gives one.
  void Begin(std::uint64_t total, bool spilling) {
    caller_ = std::this_thread::get_id();
    done_.store(0, std::memory_order_relaxed);
    total_ = total;
    spilling_ = spilling;
    due_ = true;
  }
  // The next look on the calling thread gives a turn: a new part begins.
  void DueNow() { due_ = true; }
  void Reach(std::uint64_t done) { done_.store(std::min(done, total_), std::memory_order_relaxed); }
  // On any thread of the sort: `steps` more are done.
  void Look(std::uint64_t steps, bool stopsAtInterrupts) {
    done_.fetch_add(steps, std::memory_order_relaxed);
    if (turns.stop.stop_requested() || (stopsAtInterrupts && platform::InterruptPending())) throw SortStopped{};
    if (std::this_thread::get_id() == caller_) TurnIfDue();
  }
  // On the thread that sorts alone.
  void TurnIfDue() {
    if (!turns.turn) return;
    const platform::CoarseClock::time_point now = platform::CoarseClock::now();
    if (!due_ && now - last_ < kTurnInterval) return;
    last_ = now;
    due_ = false;
    turns.turn(SortProgress{std::min(done_.load(std::memory_order_relaxed), total_), total_, spilling_});
    if (turns.stop.stop_requested()) throw SortStopped{};
  }
  // The calling thread's turns while it waits for the sort's other threads.
  std::function<void()> WhileWaiting() {
    if (!turns.turn) return {};
    return [this] { TurnIfDue(); };
  }

private:
  std::thread::id caller_;
  std::atomic<std::uint64_t> done_{0};
  std::uint64_t total_ = 0;
  bool spilling_ = false;
  bool due_ = false;
  platform::CoarseClock::time_point last_{};
};

// The steps a sort counts per key, per comparison's share and per string
// read back: about the comparisons a string takes, so that each part of the
// sort counts about as long as it takes.
std::uint64_t StepsPerString(std::size_t count) {
  return std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::bit_width(count)));
}

// The order of the keys, adding the steps of the thread that owns `steps`
// to the progress every kStepsPerLook comparisons, where it may stop.
struct LessOrStop {
  const Keys* keys;
  unsigned* steps;
  bool stops;
  Pace* pace;
  template <typename Index>
  bool operator()(Index a, Index b) const {
    if (++*steps % kStepsPerLook == 0) pace->Look(kStepsPerLook, stops);
    return keys->Less(a, b);
  }
};

// A stable sort of the indices in `order` by their keys, on `parts` threads:
// each thread sorts its share stably, then neighbouring shares are merged,
// the left one first among equals, until one is left.
template <typename Index>
void StableSortByKeys(const Keys& keys, std::vector<Index>& order, unsigned parts, bool stops, Pace& pace) {
  const std::size_t count = order.size();
  const auto at = [](std::size_t offset) { return static_cast<std::ptrdiff_t>(offset); };
  std::vector<std::size_t> bounds(parts + 1);
  for (unsigned part = 0; part <= parts; ++part) bounds[part] = count * part / parts;
  ForEachRange(
      parts, parts,
      [&](std::size_t begin, std::size_t end, unsigned) {
        unsigned steps = 0;
        for (std::size_t part = begin; part < end; ++part)
          std::stable_sort(order.begin() + at(bounds[part]), order.begin() + at(bounds[part + 1]),
                           LessOrStop{&keys, &steps, stops, &pace});
      },
      pace.WhileWaiting());
  if (bounds.size() <= 2) return;
  std::vector<Index> merged(count);
  while (bounds.size() > 2) {
    const std::size_t shares = bounds.size() - 1;
    const std::size_t pairs = shares / 2;
    ForEachRange(
        pairs, static_cast<unsigned>(pairs),
        [&](std::size_t begin, std::size_t end, unsigned) {
          unsigned steps = 0;
          for (std::size_t pair = begin; pair < end; ++pair)
            std::merge(order.begin() + at(bounds[2 * pair]), order.begin() + at(bounds[2 * pair + 1]),
                       order.begin() + at(bounds[2 * pair + 1]), order.begin() + at(bounds[2 * pair + 2]),
                       merged.begin() + at(bounds[2 * pair]), LessOrStop{&keys, &steps, stops, &pace});
        },
        pace.WhileWaiting());
    // A share left without a partner is carried over as it is.
    if (shares % 2 == 1)
      std::copy(order.begin() + at(bounds[shares - 1]), order.end(), merged.begin() + at(bounds[shares - 1]));
    order.swap(merged);
    std::vector<std::size_t> fewer;
    for (std::size_t b = 0; b < bounds.size(); b += 2) fewer.push_back(bounds[b]);
    if (fewer.back() != count) fewer.push_back(count);
    bounds.swap(fewer);
  }
}

} // namespace

// Where keys come from: one appender on this thread, or one per thread.
struct KeySource {
  const AppendSortKey* one = nullptr;
  const MakeSortKeyAppender* make = nullptr;
};

// One sorted run read back during the merge from its spill file, a batch
// of strings and their keys at a time.
struct Cursor {
  std::size_t run = 0;
  std::uint64_t offset = 0;  // of the next unread byte of the file
  std::size_t left = 0;      // strings not yet taken into a batch
  std::string buffer;
  std::size_t at = 0;  // the first byte of `buffer` not yet taken
  std::vector<std::string> texts;  // the batch; the head is texts[head]
  std::vector<std::vector<std::uint8_t>> keys;
  std::size_t head = 0;
  std::string lastText;  // the string and the key read last, which the next ones follow
  std::string lastKey;
};

// A file's sorted strings are read in pieces of this size, and a batch
// holds about as many bytes of strings.
constexpr std::size_t kReadPiece = std::size_t{256} << 10;
// Strings are written to a spill file in pieces of this size.
constexpr std::size_t kWritePiece = std::size_t{1} << 20;
// A read looks at the pace once per so many strings.
constexpr std::size_t kStringsPerReadLook = 1024;

struct SortBoxStore::Impl {
  // Every string in `chars`, each led by its length (4 bytes, unaligned);
  // `items` points at them in the order added.
  Arena chars;
  std::vector<const char*> items;
  std::vector<std::size_t> order;  // indices into items, sorted; valid when sorted
  bool sorted = true;
  bool stopsAtInterrupts = true;

  // The strings that went to spill files, each file one sorted run of them,
  // in the order added; what is held is the last run.
  struct Run {
    platform::SpillFile file;
    std::size_t count = 0;
  };
  std::vector<Run> runs;
  std::size_t spilled = 0;     // strings in `runs`
  std::size_t heldBytes = 0;   // of the strings held, with their lengths
  std::size_t spillBytes = SortBoxStore::kDefaultSpillBytes;
  std::string spillFailure;    // why spilling stopped; empty while it goes on
  std::string spillFolder;     // chosen by the caller; empty: the temporary folder
  std::string runsFolder;      // where the runs are, once there are any
  Pace pace;                   // of the sort, the spill or the read going on
  std::uint64_t weight = 1;    // the pace's steps per string (StepsPerString())

  // The merge of the runs, made at the first read once there are any.
  struct Merge {
    // Declared, so that Clang 14 sees it constructible inside Impl, before the
    // members' initializers below are parsed.
    Merge() {}
    std::vector<Cursor> cursors;
    std::vector<std::size_t> heap;  // cursors with a head, the least head on top
    std::size_t next = 0;  // the index of the string that the next step gives
    std::string current;   // the string of index next - 1
  };
  std::optional<Merge> merge;

  std::string_view At(std::size_t k) const {
    std::uint32_t size = 0;
    std::memcpy(&size, items[k], sizeof size);
    return std::string_view(items[k] + sizeof size, size);
  }
  // `makeAppender` null: every key by `appendKey` on this thread.
  // `whileKeysHeld`, when given, is called once the order is known, before
  // the keys go.
  void Sort(const AppendSortKey* appendKey, const MakeSortKeyAppender* makeAppender,
            const std::function<void(const Keys&)>* whileKeysHeld = nullptr);
  void Sort(KeySource keys, const std::function<void(const Keys&)>* whileKeysHeld = nullptr) {
    Sort(keys.one, keys.make, whileKeysHeld);
  }
  // Writes the held strings, sorted, and their keys to `file` as one run.
  std::string WriteRun(const Keys& keys, platform::SpillFile& file);

  void Spill(KeySource keys);
  // The read of `index` begins: where a sort or a merge is due, its pace
  // begins too, counting the whole reading.
  void BeginRead(std::size_t index);
  // Before the string at `index` is taken: steps, the stop and a turn.
  void LookWhileReading(std::size_t index) {
    if (index % kStringsPerReadLook == 0 && index != 0) pace.Look(kStringsPerReadLook * weight, false);
  }
  std::string_view Merged(std::size_t index, KeySource keys);
  std::string_view Read(std::size_t index, KeySource keys);
  void StartMerge(KeySource keys);
  // Takes the cursor's next string as its head; false when it has none left.
  bool Advance(Cursor& cursor);
  // Reads the cursor's next batch with its keys; false when none is left.
  bool NextBatch(Cursor& cursor);
  // Sorts the strings held and writes them to a new spill file as one run.
  void SpillHeld(KeySource keys);
  // The head's order: by key, and among equal keys the run added first.
  bool After(std::size_t a, std::size_t b) const {
    const Cursor& x = merge->cursors[a];
    const Cursor& y = merge->cursors[b];
    const std::vector<std::uint8_t>& kx = x.keys[x.head];
    const std::vector<std::uint8_t>& ky = y.keys[y.head];
    if (kx != ky) return ky < kx;
    return y.run < x.run;
  }
};

namespace {

// A whole number as 7 bits a byte, the last byte's high bit clear.
void AppendNumber(std::string& out, std::size_t n) {
  while (n >= 0x80) {
    out.push_back(static_cast<char>((n & 0x7F) | 0x80));
    n >>= 7;
  }
  out.push_back(static_cast<char>(n));
}

// How many bytes `a` and `b` begin with alike.
std::size_t Shared(std::string_view a, std::string_view b) {
  const std::size_t most = std::min(a.size(), b.size());
  std::size_t n = 0;
  while (n < most && a[n] == b[n]) ++n;
  return n;
}

// `text` as a run's file holds it after `previous`: the bytes they share
// counted, then the rest with its length. Sorted neighbours share most of a
// path and most of its key, so a run takes less room than its strings.
void AppendAfter(std::string& out, std::string_view previous, std::string_view text) {
  const std::size_t shared = Shared(previous, text);
  AppendNumber(out, shared);
  AppendNumber(out, text.size() - shared);
  out.append(text.substr(shared));
}

} // namespace

std::string SortBoxStore::Impl::WriteRun(const Keys& keys, platform::SpillFile& file) {
  // Each string and its key, as they follow the string and the key before:
  // the merge reads the keys back instead of making them again, which is
  // most of what a sort costs.
  std::string piece;
  piece.reserve(kWritePiece + 4096);
  std::string previousKey;
  std::string key;
  std::string_view previous;
  for (std::size_t k = 0; k < order.size(); ++k) {
    const std::string_view text = At(order[k]);
    keys.Whole(order[k], key);
    AppendAfter(piece, previous, text);
    AppendAfter(piece, previousKey, key);
    previous = text;
    previousKey.swap(key);
    if (piece.size() >= kWritePiece || k + 1 == order.size()) {
      if (const platform::SystemStatus written = file.Write(piece.data(), piece.size()); !written)
        return written.Error();
      piece.clear();
      // A stop here leaves the strings held and the file, which has no
      // name, goes with it.
      pace.Look(1, false);
    }
  }
  return {};
}

void SortBoxStore::Impl::Spill(KeySource keys) {
  // An interrupt alone does not stop a run sorted while the walk goes on:
  // the walk takes it at its next turn. The run's stop does (pace.turns).
  const bool stops = stopsAtInterrupts;
  stopsAtInterrupts = false;
  weight = StepsPerString(items.size());
  pace.Begin(2 * items.size() * weight + heldBytes / kWritePiece + 1, true);
  try {
    SpillHeld(keys);
  } catch (...) {
    stopsAtInterrupts = stops;
    throw;
  }
  stopsAtInterrupts = stops;
}

void SortBoxStore::Impl::SpillHeld(KeySource keys) {
  const std::string folder = spillFolder.empty() ? platform::SpillFile::TemporaryFolder() : spillFolder;
  platform::SystemResult<platform::SpillFile> file = platform::SpillFile::Create(folder);
  std::string failure = file ? std::string() : file.Error();
  if (file) {
    const std::function<void(const Keys&)> write = [&](const Keys& sortKeys) { failure = WriteRun(sortKeys, *file); };
    Sort(keys, &write);
  }
  if (!failure.empty()) {
    // The strings stay, and no more spills are tried: the caller ends the
    // run, as going on in memory would hide the fault until the list no
    // longer fitted. The file, with no name, goes with `file`.
    spillFailure = folder + ": " + failure;
    throw SortFailed{folder, std::move(failure)};
  }
  if (runs.empty()) runsFolder = folder;
  runs.push_back(Run{std::move(*file), items.size()});
  spilled += items.size();
  chars.Clear();
  items.clear();  // its room is kept for the next run
  order.clear();
  heldBytes = 0;
  sorted = true;
}

bool SortBoxStore::Impl::Advance(Cursor& cursor) {
  if (cursor.head + 1 < cursor.texts.size()) {
    ++cursor.head;
    return true;
  }
  return NextBatch(cursor);
}

bool SortBoxStore::Impl::NextBatch(Cursor& cursor) {
  cursor.texts.clear();
  cursor.head = 0;
  // Makes sure `need` bytes from `at` are in the buffer.
  const auto fill = [this, &cursor](std::size_t need) {
    if (cursor.buffer.size() - cursor.at >= need) return;
    cursor.buffer.erase(0, cursor.at);
    cursor.at = 0;
    while (cursor.buffer.size() < need) {
      const std::size_t had = cursor.buffer.size();
      cursor.buffer.resize(had + std::max(kReadPiece, need - had));
      platform::SystemResult<std::size_t> read =
          runs[cursor.run].file.ReadAt(cursor.offset, cursor.buffer.data() + had, cursor.buffer.size() - had);
      if (!read || *read == 0) {
        cursor.buffer.resize(had);
        throw SortFailed{runsFolder, read ? std::string("a sorted run ended early in its temporary file")
                                          : read.Error()};
      }
      cursor.buffer.resize(had + *read);
      cursor.offset += *read;
    }
  };
  const auto damaged = [this] { return SortFailed{runsFolder, "a sorted run's temporary file is damaged"}; };
  const auto number = [&] {
    std::size_t n = 0;
    for (unsigned shift = 0; shift < 64; shift += 7) {
      fill(1);
      const auto byte = static_cast<unsigned char>(cursor.buffer[cursor.at++]);
      n |= static_cast<std::size_t>(byte & 0x7F) << shift;
      if ((byte & 0x80) == 0) return n;
    }
    throw damaged();
  };
  // The next text of the file, which follows `last`.
  const auto follow = [&](std::string& last) {
    const std::size_t shared = number();
    const std::size_t rest = number();
    if (shared > last.size()) throw damaged();
    fill(rest);
    last.resize(shared);
    last.append(cursor.buffer, cursor.at, rest);
    cursor.at += rest;
  };
  std::size_t bytes = 0;
  std::size_t count = 0;
  while (cursor.left > 0 && bytes < kReadPiece) {
    --cursor.left;
    follow(cursor.lastText);
    follow(cursor.lastKey);
    cursor.texts.push_back(cursor.lastText);
    if (cursor.keys.size() == count) cursor.keys.emplace_back();
    cursor.keys[count].assign(cursor.lastKey.begin(), cursor.lastKey.end());
    ++count;
    bytes += cursor.lastText.size() + cursor.lastKey.size();
  }
  return count != 0;
}

void SortBoxStore::Impl::StartMerge(KeySource keys) {
  // The merge is the sort's last part: it stops as the sort would, also when
  // the last run went to its file and nothing held is left to sort.
  pace.Look(0, stopsAtInterrupts);
  // What is held goes to a file too, so that the merge holds only a batch
  // of each run, and every key comes from the runs' files. A stop in its
  // sort leaves it held, and the next read starts again.
  if (!items.empty()) SpillHeld(keys);
  merge.emplace();
  Merge& m = *merge;
  m.cursors.resize(runs.size());
  for (std::size_t c = 0; c < m.cursors.size(); ++c) {
    m.cursors[c].run = c;
    m.cursors[c].left = runs[c].count;
    if (NextBatch(m.cursors[c])) m.heap.push_back(c);
  }
  std::make_heap(m.heap.begin(), m.heap.end(), [this](std::size_t a, std::size_t b) { return After(a, b); });
}

std::string_view SortBoxStore::Impl::Merged(std::size_t index, KeySource keys) {
  if (!merge) StartMerge(keys);
  Merge& m = *merge;
  if (index + 1 < m.next) throw std::logic_error("a spilled sort box is read in increasing order only");
  const auto after = [this](std::size_t a, std::size_t b) { return After(a, b); };
  // Past the first read, only the run's stop, before anything is taken.
  if (index >= m.next) LookWhileReading(index);
  while (m.next <= index) {
    std::pop_heap(m.heap.begin(), m.heap.end(), after);
    Cursor& least = m.cursors[m.heap.back()];
    m.current.swap(least.texts[least.head]);
    if (Advance(least)) std::push_heap(m.heap.begin(), m.heap.end(), after);
    else m.heap.pop_back();
    ++m.next;
  }
  return m.current;
}

void SortBoxStore::Impl::Sort(const AppendSortKey* appendKey, const MakeSortKeyAppender* makeAppender,
                              const std::function<void(const Keys&)>* whileKeysHeld) {
  const std::size_t count = items.size();
  order.clear();
  if (count == 0) {
    sorted = true;
    return;
  }
  pace.Look(0, stopsAtInterrupts);
  const unsigned sortParts =
      static_cast<unsigned>(std::clamp<std::size_t>(count / kStringsPerThread, 1, MachineThreads()));
  // One appender serves this thread alone.
  const unsigned keyParts = makeAppender == nullptr ? 1u : sortParts;

  Keys keys(count);
  {
    std::vector<std::uint8_t> key;
    if (makeAppender != nullptr)
      (*makeAppender)()(At(0), key);
    else
      (*appendKey)(At(0), key);
    keys.SetPattern(key);
  }
  std::vector<Arena> arenas(keyParts);
  ForEachRange(
      count, keyParts,
      [&](std::size_t begin, std::size_t end, unsigned part) {
        const AppendSortKey own = makeAppender != nullptr ? (*makeAppender)() : AppendSortKey();
        const AppendSortKey& append = makeAppender != nullptr ? own : *appendKey;
        std::vector<std::uint8_t> key;
        for (std::size_t k = begin; k < end; ++k) {
          if ((k - begin) % kKeysPerLook == 0) pace.Look(k == begin ? 0 : kKeysPerLook * weight, stopsAtInterrupts);
          key.clear();
          append(At(k), key);
          keys.Store(k, key, arenas[part]);
        }
      },
      pace.WhileWaiting());

  if (count <= UINT32_MAX) {
    // Half the room for the indices while the keys take theirs; the wider
    // ones are made once the keys are gone.
    std::vector<std::uint32_t> narrow(count);
    std::iota(narrow.begin(), narrow.end(), std::uint32_t{0});
    StableSortByKeys(keys, narrow, sortParts, stopsAtInterrupts, pace);
    if (whileKeysHeld == nullptr) arenas.clear();
    order.assign(narrow.begin(), narrow.end());
  } else {
    order.resize(count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    StableSortByKeys(keys, order, sortParts, stopsAtInterrupts, pace);
  }
  if (whileKeysHeld != nullptr) (*whileKeysHeld)(keys);
  pace.Reach(2 * count * weight);
  // The reading that follows gives its own first turn.
  pace.DueNow();
  sorted = true;
}

SortBoxStore::SortBoxStore() : impl_(std::make_unique<Impl>()) {}

SortBoxStore::~SortBoxStore() = default;

void SortBoxStore::Clear() {
  Impl& d = *impl_;
  d.merge.reset();
  d.runs.clear();  // each file goes with its handle
  d.spilled = 0;
  d.heldBytes = 0;
  d.spillFailure.clear();
  d.chars.Clear();
  d.items.clear();
  d.items.shrink_to_fit();
  d.order.clear();
  d.order.shrink_to_fit();
  d.sorted = true;
  d.stopsAtInterrupts = true;
}

void SortBoxStore::Add(std::string_view item) {
  Impl& d = *impl_;
  if (item.size() >= UINT32_MAX) throw std::length_error("a string of the sort box is 4 GiB or longer");
  const auto size = static_cast<std::uint32_t>(item.size());
  // Room first, so that a failure leaves no string half added.
  if (d.items.size() == d.items.capacity()) d.items.reserve(std::max<std::size_t>(64, d.items.capacity() * 2));
  char* at = d.chars.Take(sizeof size + item.size());
  std::memcpy(at, &size, sizeof size);
  if (!item.empty()) std::memcpy(at + sizeof size, item.data(), item.size());
  d.items.push_back(at);
  d.heldBytes += sizeof size + item.size();
  d.sorted = false;
  d.merge.reset();  // a read after this one merges again, from the start
}

std::size_t SortBoxStore::Count() const { return impl_->spilled + impl_->items.size(); }

bool SortBoxStore::SpillDue() const {
  const Impl& d = *impl_;
  return d.spillFailure.empty() && d.heldBytes >= d.spillBytes;
}

void SortBoxStore::Spill(const AppendSortKey& appendKey) { impl_->Spill(KeySource{&appendKey, nullptr}); }

void SortBoxStore::Spill(const MakeSortKeyAppender& makeAppender) { impl_->Spill(KeySource{nullptr, &makeAppender}); }

std::size_t SortBoxStore::SpilledRuns() const { return impl_->runs.size(); }

const std::string& SortBoxStore::SpillFailure() const { return impl_->spillFailure; }

void SortBoxStore::SetSpillBytes(std::size_t bytes) { impl_->spillBytes = std::max<std::size_t>(bytes, 1); }

void SortBoxStore::SetSpillFolder(std::string folder) { impl_->spillFolder = std::move(folder); }

void SortBoxStore::StopAtInterrupts(bool stops) { impl_->stopsAtInterrupts = stops; }

void SortBoxStore::Impl::BeginRead(std::size_t index) {
  if (index != 0 || (sorted && (runs.empty() || merge))) return;
  const std::size_t count = spilled + items.size();
  weight = StepsPerString(count);
  pace.Begin(2 * items.size() * weight + count * weight, false);
}

std::string_view SortBoxStore::Item(std::size_t index, const AppendSortKey& appendKey) {
  return impl_->Read(index, KeySource{&appendKey, nullptr});
}

std::string_view SortBoxStore::Item(std::size_t index, const MakeSortKeyAppender& makeAppender) {
  return impl_->Read(index, KeySource{nullptr, &makeAppender});
}

std::string_view SortBoxStore::Impl::Read(std::size_t index, KeySource keys) {
  if (index >= spilled + items.size()) return {};
  BeginRead(index);
  if (!runs.empty()) return Merged(index, keys);
  if (!sorted) Sort(keys);
  LookWhileReading(index);
  return At(order[index]);
}

void SortBoxStore::SetTurns(SortTurns turns) { impl_->pace.turns = std::move(turns); }

} // namespace trevik::listing

// A compact list of strings: their characters packed in a few large blocks, a head shared by neighbours kept once.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/large_block.h"

namespace trevik::listing {

/// One string of a StringList, in its two parts: the head it shares with
/// the strings next to it (a folder's path) and its own tail (a name).
struct StringParts {
  std::string_view head;
  std::string_view tail;

  std::size_t size() const { return head.size() + tail.size(); }
  std::string ToString() const {
    std::string s;
    s.reserve(size());
    s.append(head);
    s.append(tail);
    return s;
  }
  void AppendTo(std::string& out) const {
    out.append(head);
    out.append(tail);
  }
  /// The whole string: `tail` itself when there is no head, else the two
  /// parts joined in `scratch`.
  std::string_view Joined(std::string& scratch) const {
    if (head.empty()) return tail;
    scratch.assign(head);
    scratch.append(tail);
    return scratch;
  }
  friend bool operator==(const StringParts& a, std::string_view b) {
    return a.size() == b.size() && b.substr(0, a.head.size()) == a.head && b.substr(a.head.size()) == a.tail;
  }
};

/// True when `a` and `b` are one text in memory, not only equal texts. The
/// strings of a StringList that share a head give that very head, so a
/// reader that works on heads can know one it has seen by this test, which
/// costs no comparison of characters, and do that work once per head.
inline bool SameStoredText(std::string_view a, std::string_view b) {
  return a.data() == b.data() && a.size() == b.size();
}

/// An append-only list of strings, indexed from 0. The characters are packed
/// into blocks that are never moved once written, and a string appended in
/// two parts whose head is one of the last few heads given keeps that head
/// only once: the entries of one folder cost their names and 16 bytes each,
/// not the folder's path again and again (also where a sorted list goes back
/// and forth between a folder and its sub-folders), and growing the list
/// never holds two copies at once.
class StringList {
public:
  StringList() = default;
  // A list moved from is empty, its count included.
  StringList(StringList&& other) noexcept { *this = std::move(other); }
  StringList& operator=(StringList&& other) noexcept {
    if (this == &other) return *this;
    blocks_ = std::move(other.blocks_);
    used_ = std::exchange(other.used_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    strings_ = std::move(other.strings_);
    pages_ = std::move(other.pages_);
    count_ = std::exchange(other.count_, 0);
    heads_ = std::move(other.heads_);
    recent_ = std::exchange(other.recent_, FreshRecent());
    next_ = std::exchange(other.next_, 0);
    lastHead_ = std::exchange(other.lastHead_, kNoHead);
    fromHeap_ = std::exchange(other.fromHeap_, false);
    other.strings_.clear();
    other.pages_.clear();
    other.heads_.clear();
    other.blocks_.clear();
    return *this;
  }

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }

  StringParts operator[](std::size_t index) const {
    const Slot& s = SlotAt(index);
    const std::string_view tail(s.tail, s.tailSize);
    if (s.head == kNoHead) return {std::string_view(), tail};
    const Head& h = heads_[s.head];
    return {std::string_view(h.text, h.size), tail};
  }

  /// Appends one string.
  void push_back(std::string_view text) {
    AddSlot(Slot{Store(text), Size(text), kNoHead});
    lastHead_ = kNoHead;
  }

  /// Appends one string made of two parts, without a temporary; a head equal
  /// to one of the last few given is not stored again.
  void push_back(std::string_view head, std::string_view tail) {
    if (head.empty()) return push_back(tail);
    lastHead_ = HeadIndex(head);
    AddSlot(Slot{Store(tail), Size(tail), lastHead_});
  }

  /// Appends one string made of the head of the last string appended (none
  /// when it had none) and `tail`: the entries of a folder after its first,
  /// without comparing their head again. The list must not be empty.
  void push_back_same_head(std::string_view tail) { AddSlot(Slot{Store(tail), Size(tail), lastHead_}); }

  /// Forgets the strings from `count` on (none when `count` is past the
  /// end), at once: their memory stays with the list until clear(). For a
  /// part of a list that a cancel leaves unfinished.
  void truncate(std::size_t count) {
    if (count >= count_) return;
    count_ = count;
    if (count < kSlotsInFront) {
      strings_.resize(count);
      pages_.clear();
    } else {
      const std::size_t rest = count - kSlotsInFront;
      pages_.resize((rest + kSlotsPerPage - 1) / kSlotsPerPage);
    }
    // The next string appended in two parts looks its head up again.
    lastHead_ = kNoHead;
  }

  void clear() {
    blocks_.clear();
    strings_.clear();
    pages_.clear();
    count_ = 0;
    heads_.clear();
    recent_ = FreshRecent();
    next_ = 0;
    lastHead_ = kNoHead;
    used_ = capacity_ = 0;
    fromHeap_ = false;
  }

  /// Takes the blocks to come from the heap, where memory that others freed
  /// is used again, rather than straight from the system, where they are
  /// quicker to fill: for a list filled while much else is still held, whose
  /// peak counts more than its speed. Until the list is cleared.
  void TakeBlocksFromHeap() { fromHeap_ = true; }

  /// Frees spare capacity of the index (the blocks hold no more than they need).
  void shrink_to_fit() {
    strings_.shrink_to_fit();
    heads_.shrink_to_fit();
  }

  friend bool operator==(const StringList& a, const StringList& b) {
    if (a.size() != b.size()) return false;
    std::string scratch;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!(b[i] == a[i].Joined(scratch))) return false;
    return true;
  }

  /// The strings as a vector, for tests and small lists.
  std::vector<std::string> ToVector() const {
    std::vector<std::string> out;
    out.reserve(size());
    for (std::size_t i = 0; i < size(); ++i) out.push_back((*this)[i].ToString());
    return out;
  }

private:
  // Small lists (the sub-folders of one folder) stay small; large ones grow
  // by blocks of a fixed size.
  static constexpr std::size_t kFirstBlock = 1024;
  static constexpr std::size_t kLargestBlock = std::size_t{1} << 20;
  static constexpr std::uint32_t kNoHead = UINT32_MAX;
  static constexpr std::size_t kRecentHeads = 8;

  struct Slot {
    const char* tail;
    std::uint32_t tailSize;
    std::uint32_t head;  // into heads_, or kNoHead
  };
  // The first slots grow as a vector, which keeps a small list small; past
  // them, slots go into pages of a fixed size, so that a long list never
  // moves its slots, nor holds them twice while it grows.
  static constexpr std::size_t kSlotsInFront = std::size_t{1} << 14;
  static constexpr std::size_t kSlotsPerPage = std::size_t{1} << 14;

  const Slot& SlotAt(std::size_t index) const {
    if (index < kSlotsInFront) return strings_[index];
    const std::size_t rest = index - kSlotsInFront;
    return *std::launder(reinterpret_cast<const Slot*>(pages_[rest / kSlotsPerPage].get()) + rest % kSlotsPerPage);
  }
  void AddSlot(const Slot& slot) {
    if (count_ < kSlotsInFront) {
      strings_.push_back(slot);
    } else {
      const std::size_t rest = count_ - kSlotsInFront;
      if (rest % kSlotsPerPage == 0) pages_.push_back(NewBlock(kSlotsPerPage * sizeof(Slot)));
      new (pages_.back().get() + rest % kSlotsPerPage * sizeof(Slot)) Slot(slot);
    }
    ++count_;
  }

  // Blocks from this size on come straight from the system, all their pages
  // mapped at once: the list fills each from its start, and a fault per page
  // would cost more than the characters.
  static constexpr std::size_t kMappedFrom = std::size_t{256} << 10;
  struct BlockFree {
    std::size_t mapped = 0;  // the size of a block from the system; 0 for one from the heap
    void operator()(char* block) const noexcept {
      if (mapped != 0)
        platform::FreeLargeBlock(block, mapped);
      else
        delete[] block;
    }
  };
  using Block = std::unique_ptr<char[], BlockFree>;
  Block NewBlock(std::size_t bytes) const {
    if (fromHeap_ || bytes < kMappedFrom) return Block(new char[bytes], BlockFree{});
    return Block(static_cast<char*>(platform::AllocateFilledBlock(bytes)), BlockFree{bytes});
  }
  struct Head {
    const char* text;
    std::uint32_t size;
  };

  static std::uint32_t Size(std::string_view text) { return static_cast<std::uint32_t>(text.size()); }

  // The index of `head` among the heads, stored now unless it is one of the
  // recent ones, the latest of which is tried first.
  std::uint32_t HeadIndex(std::string_view head) {
    for (std::size_t k = 0; k < kRecentHeads; ++k) {
      const std::uint32_t index = recent_[(next_ + kRecentHeads - 1 - k) % kRecentHeads];
      if (index < heads_.size() && std::string_view(heads_[index].text, heads_[index].size) == head) return index;
    }
    heads_.push_back(Head{Store(head), Size(head)});
    const auto index = static_cast<std::uint32_t>(heads_.size() - 1);
    recent_[next_] = index;
    next_ = (next_ + 1) % kRecentHeads;
    return index;
  }

  const char* Store(std::string_view text) {
    if (capacity_ - used_ < text.size() || blocks_.empty()) {
      const std::size_t grown = blocks_.empty() ? kFirstBlock : std::min(capacity_ * 2, kLargestBlock);
      capacity_ = std::max(grown, text.size());
      blocks_.push_back(NewBlock(capacity_));
      used_ = 0;
    }
    char* at = blocks_.back().get() + used_;
    if (!text.empty()) std::memcpy(at, text.data(), text.size());
    used_ += text.size();
    return at;
  }

  std::vector<Block> blocks_;
  std::size_t used_ = 0;      // characters used in the last block
  std::size_t capacity_ = 0;  // size of the last block
  std::vector<Slot> strings_;                  // the first kSlotsInFront
  std::vector<Block> pages_;  // the rest, kSlotsPerPage in each
  std::size_t count_ = 0;
  std::vector<Head> heads_;
  std::array<std::uint32_t, kRecentHeads> recent_ = FreshRecent();  // indices into heads_; kNoHead when unused
  std::size_t next_ = 0;                                           // where the next head goes in recent_
  bool fromHeap_ = false;
  std::uint32_t lastHead_ = kNoHead;  // the head of the last string appended

  static std::array<std::uint32_t, kRecentHeads> FreshRecent() {
    std::array<std::uint32_t, kRecentHeads> r{};
    r.fill(kNoHead);
    return r;
  }
};

/// The entries of a list that some test finds, as FindEntries() gives them.
struct EntriesFound {
  std::size_t count = 0;           ///< how many entries the test found
  std::vector<std::string> first;  ///< the first of them, whole, at most as many as asked for
};

/// Each entry of which `holds(text)` is true of its head or of its tail,
/// counted as the entries are shown to it one by one, and the first `named`
/// of them joined, in the order shown. A head that a folder's entries share
/// is tested once for all of them (SameStoredText).
template <class Holds>
class EntryFinder {
public:
  EntryFinder(Holds holds, std::size_t named) : holds_(std::move(holds)), named_(named) {}
  void Look(const StringParts& parts) {
    if (!known_ || !SameStoredText(parts.head, lastHead_)) {
      known_ = true;
      lastHead_ = parts.head;
      lastHeadHolds_ = holds_(parts.head);
    }
    if (!lastHeadHolds_ && !holds_(parts.tail)) return;
    if (++found_.count <= named_) found_.first.emplace_back(parts.Joined(scratch_));
  }
  const EntriesFound& Found() const { return found_; }
  EntriesFound Take() { return std::move(found_); }

private:
  Holds holds_;
  std::size_t named_;
  EntriesFound found_;
  std::string scratch_;
  std::string_view lastHead_;
  bool lastHeadHolds_ = false;
  bool known_ = false;
};

/// Each entry of `entries` of whose head or tail `holds(text)` is true,
/// counted, and the first `named` of them joined, in list order (see
/// EntryFinder).
template <class Holds>
EntriesFound FindEntries(const StringList& entries, Holds holds, std::size_t named) {
  EntryFinder<Holds> finder(std::move(holds), named);
  for (std::size_t index = 0; index < entries.size(); ++index) finder.Look(entries[index]);
  return finder.Take();
}

} // namespace trevik::listing

// A folder's entries as a worker read them, handed to the walk in chunks of one allocation each.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_facts.h"
#include "platform/folder_reader.h"

namespace trevik::listing::read_ahead {

/// Entries are handed over in chunks of at most this many: the walk can
/// start on a large folder before it is read whole.
constexpr std::size_t kEntriesPerChunk = 512;
/// An entry whose folder identity was not taken.
constexpr std::uint32_t kNoId = UINT32_MAX;

/// One entry of a chunk: where its name is, and what the walk may ask of it.
struct Entry {
  std::uint32_t nameOffset;
  std::uint32_t nameLength;
  std::uint32_t attributes;  ///< 0 unless mayBeFolder
  std::uint32_t idIndex;     ///< into the chunk's identities, or kNoId
  bool mayBeFolder;
};

/// A chunk as it is being filled; one per reading thread, reused, so that
/// its growth is paid once. Each worker keeps its own on its stack and the
/// walk keeps one of its own: a thread_local would have glibc register its
/// destructor when a thread first reads, which aborts the process, instead
/// of failing cleanly, when memory has already run out by then.
struct ChunkDraft {
  std::string names;
  std::vector<Entry> entries;
  std::vector<platform::FolderId> ids;
  /// One per entry, in their order, where the read keeps facts; else none.
  std::vector<platform::EntryFacts> facts;
  void Clear() {
    names.clear();
    entries.clear();
    ids.clear();
    facts.clear();
  }
};

/// A published chunk: its folder identities, entries and names in one
/// allocation of exactly their size, so that thousands of small folders
/// waiting for the walk cost no more than their contents. Never changed
/// again but for `next`, which its reader sets once, when it publishes the
/// following one.
class Chunk {
public:
  /// A copy of `draft`; throws std::bad_alloc.
  static Chunk* Make(const ChunkDraft& draft);
  static void Free(Chunk* chunk);

  std::size_t Size() const { return entries_; }
  const Entry& At(std::size_t index) const { return Entries()[index]; }
  std::string_view Name(const Entry& e) const { return std::string_view(Names() + e.nameOffset, e.nameLength); }
  const platform::FolderId& Id(std::uint32_t index) const { return Ids()[index]; }
  /// The facts of the entry at `index`; empty facts where the read kept none.
  platform::EntryFacts Facts(std::size_t index) const {
    return index < facts_ ? FactsArray()[index] : platform::EntryFacts{};
  }
  /// What the chunk takes of memory, its header included.
  std::size_t Bytes() const { return bytes_; }

  std::atomic<Chunk*> next{nullptr};

private:
  Chunk(std::size_t bytes, std::size_t entries, std::size_t ids, std::size_t facts)
      : bytes_(bytes), entries_(entries), ids_(ids), facts_(facts) {}
  // Laid out after the header, strictest alignment first.
  platform::FolderId* Ids() const { return reinterpret_cast<platform::FolderId*>(const_cast<Chunk*>(this) + 1); }
  platform::EntryFacts* FactsArray() const { return reinterpret_cast<platform::EntryFacts*>(Ids() + ids_); }
  Entry* Entries() const { return reinterpret_cast<Entry*>(FactsArray() + facts_); }
  char* Names() const { return reinterpret_cast<char*>(Entries() + entries_); }

  std::size_t bytes_;
  std::size_t entries_;
  std::size_t ids_;
  std::size_t facts_;
};

} // namespace trevik::listing::read_ahead

// A folder's entries read ahead, copied into one allocation per chunk.
#include "listing/read_ahead/chunk.h"

#include <algorithm>
#include <memory>
#include <new>

namespace trevik::listing::read_ahead {

// Packs a draft into one block, header first, then identities, facts, entries and names, and gives
// that block back. Each array starts right where the one before it ends, without padding, so these
// checks must hold for all to be aligned, even when an earlier array is empty.
static_assert(sizeof(Chunk) % alignof(platform::FolderId) == 0 &&
              alignof(platform::FolderId) >= alignof(platform::EntryFacts) &&
              sizeof(platform::FolderId) % alignof(platform::EntryFacts) == 0 &&
              alignof(platform::EntryFacts) >= alignof(Entry) && sizeof(platform::EntryFacts) % alignof(Entry) == 0);

Chunk* Chunk::Make(const ChunkDraft& draft) {
  const std::size_t bytes = sizeof(Chunk) + draft.ids.size() * sizeof(platform::FolderId) +
                            draft.facts.size() * sizeof(platform::EntryFacts) + draft.entries.size() * sizeof(Entry) +
                            draft.names.size();
  void* memory = ::operator new(bytes);
  // The counts go in before any copy, because the array positions are computed from them.
  auto* chunk = new (memory) Chunk(bytes, draft.entries.size(), draft.ids.size(), draft.facts.size());
  std::copy(draft.ids.begin(), draft.ids.end(), chunk->Ids());
  std::uninitialized_copy(draft.facts.begin(), draft.facts.end(), chunk->FactsArray());
  std::copy(draft.entries.begin(), draft.entries.end(), chunk->Entries());
  std::copy(draft.names.begin(), draft.names.end(), chunk->Names());
  return chunk;
}

void Chunk::Free(Chunk* chunk) {
  // Placement new built it, so the destructor is called by hand.
  chunk->~Chunk();
  ::operator delete(chunk);
}

} // namespace trevik::listing::read_ahead

// A folder's entries read ahead, copied into one allocation per chunk.
#include "listing/read_ahead/chunk.h"

#include <algorithm>
#include <new>

namespace trevik::listing::read_ahead {

static_assert(sizeof(Chunk) % alignof(platform::FolderId) == 0 && alignof(platform::FolderId) >= alignof(Entry));

Chunk* Chunk::Make(const ChunkDraft& draft) {
  const std::size_t bytes = sizeof(Chunk) + draft.ids.size() * sizeof(platform::FolderId) +
                            draft.entries.size() * sizeof(Entry) + draft.names.size();
  void* memory = ::operator new(bytes);
  auto* chunk = new (memory) Chunk(bytes, draft.entries.size(), draft.ids.size());
  std::copy(draft.ids.begin(), draft.ids.end(), chunk->Ids());
  std::copy(draft.entries.begin(), draft.entries.end(), chunk->Entries());
  std::copy(draft.names.begin(), draft.names.end(), chunk->Names());
  return chunk;
}

void Chunk::Free(Chunk* chunk) {
  chunk->~Chunk();
  ::operator delete(chunk);
}

} // namespace trevik::listing::read_ahead

// One folder of the read-ahead's plan, and what it gives back when it goes.
#include "listing/read_ahead/planned_folder.h"

#include "platform/separator.h"

namespace trevik::listing::read_ahead {

PlannedFolder::~PlannedFolder() {
  if (reader && reader->IsOpen()) descriptors->Freed();
  std::size_t bytes = counted ? ownBytes : 0;
  for (Chunk* c = first.load(); c != nullptr;) {
    Chunk* next = c->next.load();
    if (counted) bytes += c->Bytes();
    Chunk::Free(c);
    c = next;
  }
  // Freed() may lock the signals' mutex, so the last reference to a counted folder must not go
  // while that lock is held.
  if (counted) store->Freed(bytes, true);
}

std::size_t PlannedFolder::OwnBytes() const {
  return sizeof(PlannedFolder) + path.capacity() + chain.capacity() * sizeof(platform::FolderId) +
         key.capacity() * sizeof(std::uint32_t);
}

void PlannedFolder::CountInStore() {
  counted = true;
  // Kept because `chain` grows at the opening: the destructor must give back exactly what was
  // added here.
  ownBytes = OwnBytes();
  store->Stored(ownBytes, true);
}

bool IsChildPath(std::string_view folder, std::string_view path) {
  if (path.size() <= folder.size() + 1 || path.compare(0, folder.size(), folder) != 0) return false;
  // With "/" as separator and folder "a/", "a/b/" passes (found at 3, the last index), while
  // "a/b/c/" fails (3, not 5).
  return path.find(platform::kFolderSeparator, folder.size()) == path.size() - 1;
}

// The 257th folder to wait takes the other 256 with it, all released on the caller's thread.
void FinishedFolders::Add(std::shared_ptr<PlannedFolder> folder) {
  std::vector<std::shared_ptr<PlannedFolder>> overflow;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (waiting_.size() < kMost) {
      waiting_.push_back(std::move(folder));
      return;
    }
    overflow.swap(waiting_);
    waiting_.reserve(kMost);
  }
  // Let go here, outside the lock: the folders' accounting may take others.
  overflow.push_back(std::move(folder));
}

void FinishedFolders::LetGo() {
  std::vector<std::shared_ptr<PlannedFolder>> batch;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (waiting_.empty()) return;
    // `batch` outlives the lock's scope, so the folders are destroyed after the mutex is released.
    batch.swap(waiting_);
  }
}

} // namespace trevik::listing::read_ahead

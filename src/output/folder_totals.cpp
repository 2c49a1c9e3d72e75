// The folder totals of a table read from disk: one read of each tree, every folder's total kept.
#include "output/folder_totals.h"

#include "output/file_table.h"
#include "platform/separator.h"

namespace trevik::output {

FolderTotal FolderTotals::Of(const std::string& folder) {
  std::string path = folder;
  if (path.size() > 1 && path.back() == platform::kFolderSeparator) path.pop_back();
  if (const auto it = known_.find(path); it != known_.end()) return it->second;
  return listing::ReadTreeTotal(path, &known_).total;
}

FolderTotal TotalOf(const EntryOrigins& origins, const std::string& listed, const std::string& disk,
                    FolderTotals& read) {
  if (origins.totals != nullptr) {
    if (const auto it = origins.totals->find(listed); it != origins.totals->end()) return it->second;
  }
  return read.Of(disk);
}

} // namespace trevik::output

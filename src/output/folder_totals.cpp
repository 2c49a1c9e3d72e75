// The folder totals of the table: one read of each tree, hard links counted once per tree, every folder's total kept.
#include "output/folder_totals.h"

#include <vector>
#include <utility>

#include "platform/file_facts.h"
#include "platform/folder_reader.h"
#include "platform/separator.h"

namespace trevik::output {

namespace {

// A file of several names: its identity and its size.
using SharedFiles = std::map<std::pair<std::uint64_t, std::uint64_t>, std::uint64_t>;

std::string WithoutFinalSeparator(std::string path) {
  if (path.size() > 1 && path.back() == platform::kFolderSeparator) path.pop_back();
  return path;
}

// Reads `path` and below, keeping every folder's total in `known`; gives
// back the files of several names met there, which a folder above, where
// another name of one may be met too, counts once.
SharedFiles ReadTree(const std::string& path, std::map<std::string, FolderTotal>& known) {
  FolderTotal total;
  SharedFiles shared;
  platform::FolderReader reader(path);
  // swallowed: a folder that cannot be read adds nothing; the walk that made
  // the list has named it already.
  if (!reader.IsOpen()) {
    known[path] = total;
    return shared;
  }
  const std::string prefix = path.back() == platform::kFolderSeparator ? path : path + platform::kFolderSeparator;
  std::vector<std::string> folders;
  while (reader.Next()) {
    const std::string_view name = reader.Name();
    if (name == "." || name == "..") continue;
    const std::uint32_t attributes = reader.Attributes();
    if ((attributes & platform::kAttrSymbolicLink) != 0) continue;
    if ((attributes & platform::kAttrDirectory) != 0) {
      folders.push_back(prefix + std::string(name));
      continue;
    }
    if ((attributes & platform::kAttrRegularFile) == 0) continue;
    // Relative to the folder being read: one lookup, not one per component.
    const platform::FileFacts facts = reader.FactsWithIdentity();
    if (facts.kind != platform::EntryKind::File) continue;  // gone since, or not a file after all
    const std::uint64_t size = facts.size.value_or(0);
    if (facts.links > 1 && !shared.emplace(std::pair(facts.device, facts.inode), size).second) continue;
    ++total.files;
    total.bytes += size;
  }
  for (const std::string& folder : folders) {
    const SharedFiles below = ReadTree(folder, known);
    const FolderTotal& inner = known[folder];
    total.files += inner.files;
    total.bytes += inner.bytes;
    // Counted below and here already (another name of it): taken back once.
    for (const auto& [identity, size] : below) {
      if (shared.emplace(identity, size).second) continue;
      --total.files;
      total.bytes -= size;
    }
  }
  known[path] = total;
  return shared;
}

} // namespace

FolderTotal FolderTotals::Of(const std::string& folder) {
  const std::string path = WithoutFinalSeparator(folder);
  if (const auto it = known_.find(path); it != known_.end()) return it->second;
  ReadTree(path, known_);
  return known_[path];
}

} // namespace trevik::output

// The folder totals: a file counted by its facts, trees summed with hard links counted once, and one read of a tree.
#include "listing/folder_totals.h"

#include <vector>

#include "platform/folder_reader.h"
#include "platform/separator.h"

namespace trevik::listing {

void TreeTotal::AddFile(const platform::FileFacts& facts) {
  if (facts.kind != platform::EntryKind::File) return;  // gone since the read, or not a file after all
  const std::uint64_t size = facts.size.value_or(0);
  if (facts.links > 1 && !shared.emplace(std::pair(facts.device, facts.inode), size).second) return;
  ++total.files;
  total.bytes += size;
}

void TreeTotal::AddTree(TreeTotal&& below) {
  total.files += below.total.files;
  total.bytes += below.total.bytes;
  // The larger map is kept and the smaller one gone through, so that a file
  // of several names is not copied once per level on its way up.
  if (below.shared.size() > shared.size()) std::swap(shared, below.shared);
  for (const auto& [identity, size] : below.shared) {
    if (shared.emplace(identity, size).second) continue;
    --total.files;
    total.bytes -= size;
  }
}

TreeTotal ReadTreeTotal(const std::string& path, std::map<std::string, FolderTotal>* known, std::stop_token stop) {
  TreeTotal tree;
  const std::string bare =
      path.size() > 1 && path.back() == platform::kFolderSeparator ? path.substr(0, path.size() - 1) : path;
  platform::FolderReader reader(bare);
  // swallowed: a folder that cannot be read adds nothing; the walk that made
  // the list has named it already.
  if (!reader.IsOpen()) {
    if (known != nullptr) (*known)[bare] = tree.total;
    return tree;
  }
  const std::string prefix = bare.back() == platform::kFolderSeparator ? bare : bare + platform::kFolderSeparator;
  std::vector<std::string> folders;
  while (!stop.stop_requested() && reader.Next()) {
    const std::string_view name = reader.Name();
    if (name == "." || name == "..") continue;
    // The read's type word rules out a folder or a link: the one examination
    // is the file's facts, not its attribute word first.
    if (!reader.MayBeFolder()) {
      tree.AddFile(reader.FactsWithIdentity());
      continue;
    }
    const std::uint32_t attributes = reader.Attributes();
    if ((attributes & platform::kAttrSymbolicLink) != 0) continue;
    if ((attributes & platform::kAttrDirectory) != 0) {
      folders.push_back(prefix + std::string(name));
      continue;
    }
    if ((attributes & platform::kAttrRegularFile) == 0) continue;
    // Relative to the folder being read: one lookup, not one per component.
    tree.AddFile(reader.FactsWithIdentity());
  }
  for (const std::string& folder : folders) {
    if (stop.stop_requested()) break;
    tree.AddTree(ReadTreeTotal(folder, known, stop));
  }
  if (known != nullptr) (*known)[bare] = tree.total;
  return tree;
}

} // namespace trevik::listing

// What the folder list Dir1 shows, read from the file system without a toolkit.
#include "window/folder_list_entries.h"

#include "platform/folder_reader.h"
#include "platform/path_syntax.h"
#include "platform/separator.h"
#include "listing/sort_box.h"

namespace trevik::window {

namespace {

constexpr char kSeparator = platform::kFolderSeparator;

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "\\server\share\": the share's name ends the root, so that nothing above it
// (the server, which is no folder) is offered.
std::size_t ShareRootLength(std::string_view path) {
  const std::size_t serverEnd = path.find(kSeparator, 2);
  if (serverEnd == std::string_view::npos || serverEnd == 2) return 0;
  const std::size_t shareEnd = path.find(kSeparator, serverEnd + 1);
  // "\\server\" and "\\server\\x" name no share.
  if (shareEnd == serverEnd + 1 || serverEnd + 1 == path.size()) return 0;
  return shareEnd == std::string_view::npos ? path.size() : shareEnd + 1;
}

} // namespace

std::size_t RootLength(std::string_view path) {
  if (platform::NativePathSyntax() == platform::PathSyntax::Posix) return !path.empty() && path[0] == kSeparator ? 1 : 0;
  if (path.size() >= 3 && IsLetter(path[0]) && path[1] == ':' && path[2] == kSeparator) return 3;
  if (path.size() >= 2 && path[0] == kSeparator && path[1] == kSeparator) return ShareRootLength(path);
  return 0;
}

std::string OpenedFolderPath(std::string_view folder) {
  const std::size_t root = RootLength(folder);
  if (root == 0) return {};
  std::string path(folder);
  while (path.size() > root && platform::EndsWithSeparator(path)) path.pop_back();
  if (path.size() == root && !platform::EndsWithSeparator(path)) path += kSeparator;
  return path;
}

std::vector<FolderListEntry> FolderListEntries(const std::string& opened, std::string* error) {
  if (error) error->clear();
  std::vector<FolderListEntry> entries;
  const std::size_t root = RootLength(opened);
  if (root == 0) return entries;

  entries.push_back({opened.substr(0, root), opened.substr(0, root), 0, FolderLevel::Ancestor});
  int depth = 0;
  for (std::size_t from = root; from < opened.size();) {
    std::size_t to = opened.find(kSeparator, from);
    if (to == std::string::npos) to = opened.size();
    if (to > from) entries.push_back({opened.substr(0, to), opened.substr(from, to - from), ++depth, FolderLevel::Ancestor});
    from = to + 1;
  }
  entries.back().level = FolderLevel::Opened;

  platform::FolderReader reader(opened);
  if (!reader.IsOpen()) {
    if (error) *error = reader.Error();
    return entries;
  }
  listing::SortBox names;
  while (reader.Next()) {
    const std::string_view name = reader.Name();
    if (name == "." || name == ".." || !reader.MayBeFolder()) continue;
    const std::uint32_t attributes = reader.Attributes();
    if ((attributes & platform::kAttrDirectory) == 0 || (attributes & platform::kAttrHidden) != 0) continue;
    names.Add(name);
  }
  if (error && !reader.Error().empty()) *error = reader.Error();
  std::string prefix = opened;
  if (!platform::EndsWithSeparator(prefix)) prefix += kSeparator;
  for (std::size_t i = 0; i < names.Count(); ++i) {
    const std::string name(names.Item(i));
    entries.push_back({prefix + name, name, depth + 1, FolderLevel::SubFolder});
  }
  return entries;
}

} // namespace trevik::window

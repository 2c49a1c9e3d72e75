// What the folder list Dir1 shows, read from the file system without a toolkit.
#include "window/folder_list_entries.h"

#include "listing/sort_box.h"
#include "platform/folder_reader.h"

namespace trevik::window {

namespace {

constexpr char kSeparator = platform::kFolderSeparator;

} // namespace

std::string OpenedFolderPath(std::string_view folder, base::PathSyntax syntax) {
  const std::size_t root = base::RootLength(folder, syntax);
  if (root == 0) return {};
  std::string path(folder);
  while (path.size() > root && base::EndsWithSeparatorOf(path, syntax)) path.pop_back();
  if (path.size() == root && !base::EndsWithSeparatorOf(path, syntax)) path += base::FolderSeparatorOf(syntax);
  return path;
}

std::vector<FolderListEntry> FolderListEntries(const std::string& opened, std::string* error) {
  if (error) error->clear();
  std::vector<FolderListEntry> entries;
  const std::size_t root = base::RootLength(opened, platform::NativePathSyntax());
  if (root == 0) return entries;

  entries.push_back({opened.substr(0, root), opened.substr(0, root), 0, FolderLevel::Ancestor});
  int depth = 0;
  // For "/home/user" with a root of length 1, from = 1 finds to = 5 and adds "/home" at depth 1;
  // from = 6 finds no separator, so to = 10 adds "/home/user" at depth 2, and from = 11 ends the
  // loop.
  for (std::size_t from = root; from < opened.size();) {
    std::size_t to = opened.find(kSeparator, from);
    if (to == std::string::npos) to = opened.size();
    // An empty part between doubled separators adds no line and no depth.
    if (to > from) entries.push_back({opened.substr(0, to), opened.substr(from, to - from), ++depth, FolderLevel::Ancestor});
    from = to + 1;
  }
  // When the root itself is opened, the loop added nothing and the root's line becomes the opened
  // one.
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
  // An error that ends the reading midway is reported too, but the sub-folders read before it are
  // still listed.
  if (error && !reader.Error().empty()) *error = reader.Error();
  std::string prefix = opened;
  // A root already ends with its separator, so "/" gives "/home" and not "//home".
  if (!platform::EndsWithSeparator(prefix)) prefix += kSeparator;
  for (std::size_t i = 0; i < names.Count(); ++i) {
    const std::string name(names.Item(i));
    // The loop above left depth at the opened folder's level, so the sub-folders all stand one
    // level below it.
    entries.push_back({prefix + name, name, depth + 1, FolderLevel::SubFolder});
  }
  return entries;
}

} // namespace trevik::window

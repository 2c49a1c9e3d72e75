// What dropping items from a file manager onto a path field does: the decision, shared by both windows.
#include "window/folder_drop.h"

#include "platform/path_kind.h"
#include "platform/separator.h"
#include "run/defaults.h"

namespace trevik::window {

bool FolderDrop::TakesDrops(TextBox box) { return box == TextBox::txtTarget || box == TextBox::txtSavePath; }

bool FolderDrop::Accepts(const std::vector<std::string>& items) const {
  // Several items have no one answer, and a file's folder would be a guess.
  return items.size() == 1 && !items.front().empty() && platform::IsFolder(items.front());
}

std::optional<std::string> FolderDrop::FieldText(TextBox box, const std::vector<std::string>& items,
                                                 std::string_view current) const {
  if (!TakesDrops(box) || !Accepts(items)) return std::nullopt;
  std::string folder = items.front();
  if (!platform::EndsWithSeparator(folder)) folder += platform::kFolderSeparator;
  if (box == TextBox::txtTarget) return folder;
  // The user chose a file name already; a drop changes only where it goes.
  const std::size_t cut = current.rfind(platform::kFolderSeparator);
  std::string_view base = cut == std::string_view::npos ? current : current.substr(cut + 1);
  if (base.empty()) base = run::kDefaultBaseName;
  return folder + std::string(base);
}

} // namespace trevik::window

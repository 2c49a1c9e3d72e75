// What dropping items from a file manager onto a path field does: the decision, shared by both windows.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "window/control_id.h"

namespace trevik::window {

/// A drop onto txtTarget or txtSavePath fills the field as the folder picker
/// would: only one folder is taken, files and several items are refused.
class FolderDrop {
public:
  /// True when `box` takes drops at all: txtTarget and txtSavePath.
  static bool TakesDrops(TextBox box);

  /// True when `items` (paths in the names' form, as the file manager gives
  /// them) are one folder: what a drop onto a field that takes drops would
  /// accept. A path that names nothing, or cannot be looked at, is no folder.
  bool Accepts(const std::vector<std::string>& items) const;

  /// The text `box` holds after `items` are dropped on it, its text being
  /// `current`: for txtTarget the folder with its final separator; for
  /// txtSavePath the folder, the separator and the base name that `current`
  /// ends with (the default base name when `current` ends with none).
  /// Nothing, and the field must stay as it is, when the drop is refused:
  /// `box` takes no drops, or `items` are not one folder.
  std::optional<std::string> FieldText(TextBox box, const std::vector<std::string>& items,
                                       std::string_view current) const;
};

} // namespace trevik::window

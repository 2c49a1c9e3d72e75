// The folder picker panel: fills txtTarget or txtSavePath from the drive and folder lists or a special folder.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "window/window_words.h"
#include "window/window_controls.h"

namespace trevik::window {

/// The items of Combo1, in their order in the list.
enum class ComboItem { None, Desktop, WindowsFolder, SystemFolder, Favorites };
/// The captions of the items, indexed by ComboItem.
inline constexpr std::array<std::string_view, 5> kComboItems = {kComboNone, kComboDesktop,
                                                                kComboWindows, kComboSystem,
                                                                kComboFavorites};

/// The field that the picker fills.
enum class PickerField {
  Target,    ///< txtTarget, opened by comFoldaSelect(0)
  SavePath,  ///< txtSavePath, opened by comFoldaSelect(1)
  None,      ///< no field: "決定" only closes the panel
};

/// Where the special folders come from. Each result ends with the separator,
/// or is the separator alone when the system cannot give that folder.
class SpecialFolders {
public:
  virtual ~SpecialFolders() = default;
  virtual std::string Desktop() = 0;
  virtual std::string WindowsFolder() = 0;
  virtual std::string SystemFolder() = 0;
  virtual std::string Favorites() = 0;
};

/// The special folders as the process-wide path helper gives them.
SpecialFolders& PathHelperFolders();

/// The three handlers of the panel and the field it fills.
///
/// The panel is open exactly while the window is kOpenWidth wide. Opening it
/// for a field only widens the window and remembers the field; the lists and
/// Combo1 keep their state. Confirming writes the chosen folder (ending with
/// the separator) into the remembered field, replacing its text, and always
/// closes the panel.
class FolderPicker {
public:
  FolderPicker(WindowControls& controls, SpecialFolders& specialFolders)
      : controls_(controls), specialFolders_(specialFolders) {}

  /// A "入力支援" button: index 0 beside txtTarget, 1 beside txtSavePath;
  /// any other index names no field.
  void FoldaSelectClicked(std::int16_t index);
  /// The "決定" button.
  void PathAddClicked();
  /// Drive1's choice changed: Dir1 opens that drive's root folder. A drive
  /// whose root cannot be opened leaves Dir1 where it was and puts Drive1 back
  /// on the drive of Dir1's folder, without a message.
  void DriveChanged();

  /// Which field "決定" fills; txtTarget until a "入力支援" button is clicked.
  PickerField PickerTarget() const { return pickerTarget_; }

private:
  /// The folder the panel offers now, ending with the separator; nothing
  /// when Combo1 has no item chosen.
  std::optional<std::string> ChosenFolder();

  WindowControls& controls_;
  SpecialFolders& specialFolders_;
  PickerField pickerTarget_ = PickerField::Target;
};

} // namespace trevik::window

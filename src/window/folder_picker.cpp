// The folder picker panel: fills txtTarget or txtSavePath from the drive and folder lists or a special folder.
#include "window/folder_picker.h"

#include <optional>

#include "pathutil/cpath.h"
#include "platform/folder_reader.h"
#include "platform/separator.h"

namespace trevik::window {

namespace {

class HelperFolders final : public SpecialFolders {
public:
  std::string Desktop() override {
    auto& helper = pathutil::PathHelper();
    return helper.GetSpecialFolder(helper.Desktop());
  }
  std::string WindowsFolder() override { return pathutil::PathHelper().GetWindowsDirectory(); }
  std::string SystemFolder() override { return pathutil::PathHelper().GetSystemDirectory(); }
  std::string Favorites() override {
    auto& helper = pathutil::PathHelper();
    return helper.GetSpecialFolder(helper.Favorites());
  }
};

std::optional<TextBox> FieldFor(std::int16_t pickerTarget) {
  switch (pickerTarget) {
    case 0: return TextBox::txtTarget;
    case 1: return TextBox::txtSavePath;
    default: return std::nullopt;
  }
}

} // namespace

SpecialFolders& PathHelperFolders() {
  // Stateless: every call asks the path helper afresh.
  static HelperFolders folders;
  return folders;
}

void FolderPicker::FoldaSelectClicked(std::int16_t index) {
  controls_.SetOuterWidth(kOpenWidth);
  pickerTarget_ = index;
}

void FolderPicker::PathAddClicked() {
  if (const std::optional<TextBox> field = FieldFor(pickerTarget_)) {
    const std::string choice = controls_.ComboText();
    std::optional<std::string> text;
    if (choice == kComboNone) {
      std::string path = controls_.FolderListPath();
      if (!platform::EndsWithSeparator(path)) path += platform::kFolderSeparatorText;
      text = std::move(path);
    } else if (choice == kComboDesktop) {
      text = specialFolders_.Desktop();
    } else if (choice == kComboWindows) {
      text = specialFolders_.WindowsFolder();
    } else if (choice == kComboSystem) {
      text = specialFolders_.SystemFolder();
    } else if (choice == kComboFavorites) {
      text = specialFolders_.Favorites();
    }
    // A choice that is no item (Combo1 accepts no typing, so only a new item
    // without a rule here) changes no field rather than writing a guess.
    if (text) controls_.SetText(*field, *text);
  }
  controls_.SetOuterWidth(kCollapsedWidth);
}

void FolderPicker::DriveChanged() {
  const std::string drive = controls_.ChosenDrive();
  // A drive whose root cannot be read (gone, no medium, no permission) would
  // leave Dir1 on a folder it cannot show; staying where the user was is
  // the least surprising answer, and Drive1 must then agree with Dir1 again.
  if (platform::FolderReader(drive).IsOpen() && controls_.OpenFolderListPath(drive)) return;
  controls_.ChooseDriveOf(controls_.FolderListPath());
}

} // namespace trevik::window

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

std::optional<TextBox> FieldFor(PickerField field) {
  switch (field) {
    case PickerField::Target: return TextBox::txtTarget;
    case PickerField::SavePath: return TextBox::txtSavePath;
    case PickerField::None: return std::nullopt;
  }
  return std::nullopt;
}

} // namespace

SpecialFolders& PathHelperFolders() {
  // Stateless: every call asks the path helper afresh.
  static HelperFolders folders;
  return folders;
}

void FolderPicker::FoldaSelectClicked(std::int16_t index) {
  controls_.SetOuterWidth(kOpenWidth);
  pickerTarget_ = index == 0 ? PickerField::Target : index == 1 ? PickerField::SavePath : PickerField::None;
}

std::optional<std::string> FolderPicker::ChosenFolder() {
  const std::size_t index = controls_.ComboIndex();
  // Combo1 accepts no typing, so an index past the items can only be a list
  // without a choice: that changes no field rather than writing a guess.
  if (index >= kComboItems.size()) return std::nullopt;
  switch (static_cast<ComboItem>(index)) {
    case ComboItem::None: {
      std::string path = controls_.FolderListPath();
      if (!platform::EndsWithSeparator(path)) path += platform::kFolderSeparatorText;
      return path;
    }
    case ComboItem::Desktop: return specialFolders_.Desktop();
    case ComboItem::WindowsFolder: return specialFolders_.WindowsFolder();
    case ComboItem::SystemFolder: return specialFolders_.SystemFolder();
    case ComboItem::Favorites: return specialFolders_.Favorites();
  }
  return std::nullopt;
}

void FolderPicker::PathAddClicked() {
  if (const std::optional<TextBox> field = FieldFor(pickerTarget_)) {
    if (const std::optional<std::string> folder = ChosenFolder()) controls_.SetText(*field, *folder);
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

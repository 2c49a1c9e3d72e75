// Drive1: the root folders of the mounted volumes that hold files.
#include "window/qt/drive_box.h"

#include <QSignalBlocker>

#include "platform/drive_list.h"
#include "window/qt/qt_text.h"

namespace trevik::window::qt {

DriveList::DriveList(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  Refresh();
}

void DriveList::Refresh() {
  const std::string chosen = Chosen();
  std::string whyIncomplete;
  // swallowed: a mount table that cannot be read still gives "/", on which
  // every folder lies; the list then only lacks the shortcuts to the others.
  const std::vector<std::string> roots = platform::DriveRoots(&whyIncomplete);

  const QSignalBlocker quiet(this);
  clear();
  for (const std::string& root : roots)
    addItem(NameToQString(root), ToByteArray(root));
  if (!chosen.empty()) {
    const int index = findData(ToByteArray(chosen));
    // A chosen volume that went away leaves the first one chosen; Dir1 keeps
    // its folder until the user picks a drive.
    setCurrentIndex(index >= 0 ? index : 0);
  }
}

std::vector<std::string> DriveList::Drives() const {
  std::vector<std::string> drives;
  for (int i = 0; i < count(); ++i) drives.push_back(ToStdBytes(itemData(i).toByteArray()));
  return drives;
}

std::string DriveList::Chosen() const {
  if (currentIndex() < 0) return {};
  return ToStdBytes(currentData().toByteArray());
}

bool DriveList::ChooseDriveOf(std::string_view folder) {
  const std::optional<std::string> drive = platform::DriveOf(folder, Drives());
  if (!drive) return false;
  const QSignalBlocker quiet(this);
  setCurrentIndex(findData(ToByteArray(*drive)));
  return true;
}

void DriveList::showPopup() {
  Refresh();
  QComboBox::showPopup();
}

} // namespace trevik::window::qt

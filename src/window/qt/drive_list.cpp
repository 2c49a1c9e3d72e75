// Drive1: the root folders of the mounted volumes that hold files.
#include "window/qt/drive_list.h"

#include <QFile>
#include <QSignalBlocker>
#include <QStorageInfo>
#include <algorithm>

#include "window/drive_roots.h"
#include "window/qt/qt_text.h"

namespace trevik::window::qt {

DriveList::DriveList(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  Refresh();
}

void DriveList::Refresh() {
  const std::string chosen = Chosen();
  std::vector<std::string> roots;
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    if (!volume.isValid() || !volume.isReady()) continue;
    const std::string root = ToStdBytes(QFile::encodeName(volume.rootPath()));
    if (HoldsFiles(ToStdBytes(volume.fileSystemType()), root)) roots.push_back(root);
  }
  // Every folder lies on the tree that starts at the root, even where the
  // mount table does not show it (a chroot or a container): without it the
  // list could be empty and no folder would have a drive.
  roots.emplace_back("/");
  std::sort(roots.begin(), roots.end());
  roots.erase(std::unique(roots.begin(), roots.end()), roots.end());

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
  const std::optional<std::string> drive = DriveOf(folder, Drives());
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

// Drive1: the root folders of the mounted volumes that hold files.
#include "window/qt/drive_list.h"

#include <QFile>
#include <QSignalBlocker>
#include <QStorageInfo>
#include <algorithm>

#include "window/drive_roots.h"

namespace trevik::window::qt {

namespace {

std::string ToBytes(const QByteArray& bytes) { return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())); }

} // namespace

DriveList::DriveList(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  Refresh();
}

void DriveList::Refresh() {
  const std::string chosen = Chosen();
  std::vector<std::string> roots;
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    if (!volume.isValid() || !volume.isReady()) continue;
    const std::string root = ToBytes(QFile::encodeName(volume.rootPath()));
    if (HoldsFiles(ToBytes(volume.fileSystemType()), root)) roots.push_back(root);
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
    addItem(QFile::decodeName(QByteArray(root.data(), static_cast<qsizetype>(root.size()))),
            QByteArray(root.data(), static_cast<qsizetype>(root.size())));
  if (!chosen.empty()) {
    const int index = findData(QByteArray(chosen.data(), static_cast<qsizetype>(chosen.size())));
    // A chosen volume that went away leaves the first one chosen; Dir1 keeps
    // its folder until the user picks a drive.
    setCurrentIndex(index >= 0 ? index : 0);
  }
}

std::vector<std::string> DriveList::Drives() const {
  std::vector<std::string> drives;
  for (int i = 0; i < count(); ++i) drives.push_back(ToBytes(itemData(i).toByteArray()));
  return drives;
}

std::string DriveList::Chosen() const {
  if (currentIndex() < 0) return {};
  return ToBytes(currentData().toByteArray());
}

bool DriveList::ChooseDriveOf(std::string_view folder) {
  const std::optional<std::string> drive = DriveOf(folder, Drives());
  if (!drive) return false;
  const QSignalBlocker quiet(this);
  setCurrentIndex(findData(QByteArray(drive->data(), static_cast<qsizetype>(drive->size()))));
  return true;
}

void DriveList::showPopup() {
  Refresh();
  QComboBox::showPopup();
}

} // namespace trevik::window::qt
